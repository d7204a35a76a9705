// zonedeck-project: download and upload projects from the command line.

#include "projectserver/tool/ProjectTool.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        exe = std::filesystem::absolute(argv[0], ec);
    }
    return zd::projecttool::run({argv + 1, argv + argc}, std::cout, std::cerr, exe.parent_path());
}
