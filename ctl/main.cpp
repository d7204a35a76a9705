// zonedeck-ctl: the players of the house from scripts, cron jobs and home automation.

#include "ctl/CtlMain.h"

int main(int argc, char** argv) {
    return zd::ctl::ctlMain(argc, argv);
}
