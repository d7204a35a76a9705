#pragma once

// zonedeck-ctl's entry step, callable from main() and from tests.

namespace zd::ctl {

// Parses the command line, sets up the profile (the real network, or the demo house with
// --demo), runs the command and prints. Returns the exit status.
int ctlMain(int argc, char** argv);

} // namespace zd::ctl
