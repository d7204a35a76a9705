// zonedeck-chaos-soak: the whole program against a misbehaving demo house for many user
// actions; prints its figures and, with --check, fails when a target is missed.
//
//   zonedeck-chaos-soak [--actions N] [--seed S] [--warmup N] [--check] [--strict]
//                       [--max-stall-ms MS] [--max-busy-ms MS] [--max-rss-growth-mb MB]
//                       [--max-fd-growth N] [--quiet]
//
// --strict also fails on the known faults the soak counts apart (see SoakReport).
//
// Exit status: 0 done (and with --check every target met), 1 a target missed, 2 bad
// arguments, 3 the program could not start. A crash prints what the soak was doing and the
// seed before the process dies.

#include "bench/soak/ChaosSoak.h"

#include <QApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Copies of the options for the crash note. They are set before installCrashNote, so a signal
// handler or sanitizer death callback can print them without reaching main's locals.
std::uint64_t seedForCrash = 0;
int actionsForCrash = 0;

// Formats into a fixed stack buffer and writes it with write() to the stderr descriptor, not
// through stdio, so the note is not left in a buffer when the process dies.
void writeCrashNote() {
    char note[512];
    const int n =
        std::snprintf(note, sizeof note,
                      "zonedeck-chaos-soak: CRASH during %s; seed %llu (rerun: "
                      "zonedeck-chaos-soak --seed %llu --actions %d)\n",
                      zd::soak::currentActivity(), static_cast<unsigned long long>(seedForCrash),
                      static_cast<unsigned long long>(seedForCrash), actionsForCrash);
    if (n > 0) {
        (void)!write(STDERR_FILENO, note, static_cast<std::size_t>(std::min<int>(n, sizeof note)));
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Restores the default action and raises the signal again, so after the note the process still
// dies of the same signal, with the status that signal gives.
void onFatalSignal(int signal) {
    writeCrashNote();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

// Under AddressSanitizer these signals are left to the sanitizer, and its death callback adds the
// note after the sanitizer's report.
void installCrashNote() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reports the crash itself; the note follows its report.
    __sanitizer_set_death_callback(writeCrashNote);
#else
    for (const int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        std::signal(s, onFatalSignal);
    }
#endif
}

// Prints the problem and the usage to stderr, then exits with status 2, the documented status for
// bad arguments.
[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr,
                 "zonedeck-chaos-soak: %s\n"
                 "usage: zonedeck-chaos-soak [--actions N] [--seed S] [--warmup N] [--check] "
                 "[--strict]\n"
                 "                           [--max-stall-ms MS] [--max-busy-ms MS] "
                 "[--max-rss-growth-mb MB] [--max-fd-growth N] [--quiet]\n",
                 problem);
    std::exit(2);
}

// KiB to MB by dividing by 1024. The value is signed, so a shrink shows as negative growth.
double mb(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    zd::soak::SoakOptions options;
    // A fresh seed for each run unless --seed is given. It is printed before the run starts, so
    // any run can be repeated.
    options.seed = std::random_device{}();
    bool check = false;
    bool quiet = false;
    bool strict = false; // known faults of the program count as missed targets too
    // Defaults for --check. The stall limit of 50 ms and the growth limit of 5 MB are checked, and
    // a busy limit of 0 means not checked. An fd growth of 0 is still checked, allowing no change
    // at all.
    double maxStallMs = 50;
    double maxGrowthMb = 5;
    double maxBusyMs = 0;
    int maxFdGrowth = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument as this option's value and advances i, so the loop skips it.
        // A missing value exits through usage.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage(("missing value after " + a).c_str());
            }
            return argv[++i];
        };
        try {
            if (a == "--actions") {
                options.actions = std::stoi(value());
            } else if (a == "--seed") {
                options.seed = std::stoull(value());
            } else if (a == "--warmup") {
                options.warmupActions = std::stoi(value());
            } else if (a == "--max-stall-ms") {
                maxStallMs = std::stod(value());
            } else if (a == "--max-busy-ms") {
                maxBusyMs = std::stod(value());
            } else if (a == "--max-rss-growth-mb") {
                maxGrowthMb = std::stod(value());
            } else if (a == "--max-fd-growth") {
                maxFdGrowth = std::stoi(value());
            } else if (a == "--check") {
                check = true;
            } else if (a == "--strict") {
                strict = true;
            } else if (a == "--quiet") {
                quiet = true;
            } else {
                usage(("unknown argument " + a).c_str());
            }
        } catch (const std::logic_error&) {
            usage(("bad value for " + a).c_str());
        }
    }
    // Checked after parsing, so --actions 0 or a negative count is rejected whatever its position.
    // The warm-up count is not checked here.
    if (options.actions < 1) {
        usage("--actions must be at least 1");
    }
    // The platform plugin is chosen when QApplication is constructed, so this must come before it.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Set before the handlers are installed and before the run, so a crash anywhere in the run
    // reports this seed and count.
    seedForCrash = options.seed;
    actionsForCrash = options.actions;
    installCrashNote();
    std::printf("zonedeck-chaos-soak: seed %llu, %d actions\n",
                static_cast<unsigned long long>(options.seed), options.actions);
    // Flushed so that the seed line is out even if the process later dies with stdout still
    // buffered.
    std::fflush(stdout);
    // With --quiet, options.progress stays empty.
    if (!quiet) {
        options.progress = [](const std::string& line) {
            std::printf("  %s\n", line.c_str());
            std::fflush(stdout);
        };
    }

    QApplication app(argc, argv);
    zd::soak::SoakReport r;
    // An exception escaping the run gives exit status 3, the documented status for a program that
    // could not start.
    try {
        r = zd::soak::runChaosSoak(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zonedeck-chaos-soak: %s\n", e.what());
        return 3;
    }

    std::printf("seed %llu: %d actions after %d of warm-up, %.0f s\n",
                static_cast<unsigned long long>(r.seed), r.actions, r.warmupActions, r.seconds);
    std::printf("actions:");
    for (const auto& [kind, n] : r.performed) {
        std::printf(" %s %d;", kind.c_str(), n);
    }
    std::printf(" (%d redirected, %d clicks landed on what covered their target)\n", r.redirected,
                r.landedElsewhere);
    std::printf("fault switches:");
    int switches = 0;
    for (const auto& [knob, n] : r.faultSwitches) {
        std::printf(" %s %d;", knob.c_str(), n);
        switches += n;
    }
    std::printf(" (%d)\n", switches);
    // The crash count is printed as 0 outright, because a crash ends the process in the handler
    // before this line is reached.
    std::printf("crashes 0, exceptions escaping an action %d, errors the window reported %d, "
                "Qt criticals %d, Qt warnings %d\n",
                r.exceptionCount, r.reportedErrorCount, r.qtCriticals, r.qtWarnings);
    for (const std::string& e : r.exceptions) {
        std::printf("  exception: %s\n", e.c_str());
    }
    for (const std::string& e : r.reportedErrors) {
        std::printf("  reported: %s\n", e.c_str());
    }
    for (const auto& [text, n] : r.messages) {
        std::printf("  %dx %s\n", n, text.c_str());
    }
    // End minus start, both taken after warm-up, in MB.
    const double growth = mb(r.rssEndKiB - r.rssStartKiB);
    std::printf("resident memory: %.1f MB after warm-up, %.1f MB at the end, growth %+.1f MB "
                "(before free memory was handed back: %.1f and %.1f MB; heap in use: %.1f and "
                "%.1f MB)\n",
                mb(r.rssStartKiB), mb(r.rssEndKiB), growth, mb(r.rssUntrimmedKiB[0]),
                mb(r.rssUntrimmedKiB[1]), mb(r.heapInUseKiB[0]), mb(r.heapInUseKiB[1]));
    std::printf("open file descriptors: %d after warm-up, %d at the end\n", r.fdStart, r.fdEnd);
    // The target lists are compared and printed only when they differ. set_difference needs both
    // lists sorted, and the two passes give the closed and the newly opened targets.
    if (r.fdStartTargets != r.fdEndTargets) {
        std::vector<std::string> gone;
        std::vector<std::string> added;
        std::set_difference(r.fdStartTargets.begin(), r.fdStartTargets.end(),
                            r.fdEndTargets.begin(), r.fdEndTargets.end(), std::back_inserter(gone));
        std::set_difference(r.fdEndTargets.begin(), r.fdEndTargets.end(), r.fdStartTargets.begin(),
                            r.fdStartTargets.end(), std::back_inserter(added));
        for (const std::string& t : gone) {
            std::printf("  closed since warm-up: %s\n", t.c_str());
        }
        for (const std::string& t : added) {
            std::printf("  opened since warm-up: %s\n", t.c_str());
        }
        for (const std::string& t : r.fdStartDetail) {
            std::printf("  after warm-up: %s\n", t.c_str());
        }
        for (const std::string& t : r.fdEndDetail) {
            std::printf("  at the end: %s\n", t.c_str());
        }
    }
    std::printf("longest UI stall: %.1f ms of its own (%.1f ms wall, %.1f ms on a CPU) during: "
                "%s\n",
                r.longestOwn.ownMs, r.longestOwn.wallMs, r.longestOwn.cpuMs,
                r.longestOwn.during.c_str());
    std::printf("longest work without a beat: %.1f ms on a CPU (%.1f ms wall) during: %s\n",
                r.longestBusy.cpuMs, r.longestBusy.wallMs, r.longestBusy.during.c_str());
    std::printf("longest gap on the wall clock: %.1f ms (%.1f ms of its own) during: %s; gaps "
                "over 50 ms of their own: %d\n",
                r.longestWall.wallMs, r.longestWall.ownMs, r.longestWall.during.c_str(),
                r.ownGapsOver50);
    std::printf("request lines: %ld checked, %ld not a catalogue form byte for byte\n",
                r.linesChecked, r.linesBad);
    for (const auto& [form, n] : r.linesByForm) {
        std::printf("  %s %ld\n", form.c_str(), n);
    }
    // Printed only when such requests were counted; it does not fail --check unless --strict is
    // given.
    if (r.linesEmptyMemberId > 0) {
        std::printf("  known fault: %ld context requests with an empty member id (sent after a "
                    "new search; tests/player/SoakFindingsTest.cpp)\n",
                    r.linesEmptyMemberId);
    }
    for (const std::string& l : r.badLines) {
        std::printf("  BAD %s\n", l.c_str());
    }
    std::printf("after the chaos, faults off: %s (%s)\n", r.roadAfter ? "works" : "BROKEN",
                r.roadAfterNote.c_str());

    // Without --check the figures are only printed, and the exit status is 0 whatever they show.
    if (!check) {
        return 0;
    }
    std::string missed;
    // Appends each failed target as its own line, so every miss is reported, not just the first.
    const auto need = [&missed](bool ok, const std::string& what) {
        if (!ok) {
            missed += "\n  " + what;
        }
    };
    need(r.exceptionCount == 0, "an exception escaped an action");
    need(r.reportedErrorCount == 0, "the window reported errors");
    need(r.qtCriticals == 0, "Qt reported critical errors");
    // The two bounds together allow a change of at most maxFdGrowth either way. With 0, the start
    // and end counts must be equal; with 2, a start of 10 allows an end of 8 to 12.
    need(r.fdEnd - r.fdStart <= maxFdGrowth && r.fdEnd >= r.fdStart - maxFdGrowth,
         "open file descriptors changed by more than " + std::to_string(maxFdGrowth));
    // Also fails when no request line was checked, so a run that sent nothing cannot pass.
    need(r.linesBad == 0 && r.linesChecked > 0, "a request line is not a catalogue form");
    need(r.roadAfter, "the road does not work after the chaos");
    need(!strict || r.linesEmptyMemberId == 0, "context requests with an empty member id");
    // A limit of 0 or less turns this check off, and the same holds for the busy and stall limits
    // below. For example, --max-stall-ms 0 accepts any stall.
    if (maxGrowthMb > 0) {
        need(growth <= maxGrowthMb,
             "resident memory grew by more than " + std::to_string(maxGrowthMb) + " MB");
    }
    if (maxBusyMs > 0) {
        need(r.longestBusy.cpuMs <= maxBusyMs,
             "the UI thread worked for more than " + std::to_string(maxBusyMs) + " ms on end");
    }
    if (maxStallMs > 0) {
        need(r.longestOwn.ownMs <= maxStallMs,
             "the UI stalled for more than " + std::to_string(maxStallMs) + " ms");
    }
    // Exit status 1, printed with the seed so the failing run can be repeated.
    if (!missed.empty()) {
        std::printf("TARGETS MISSED (seed %llu):%s\n", static_cast<unsigned long long>(r.seed),
                    missed.c_str());
        return 1;
    }
    std::printf("every target met\n");
    return 0;
}
