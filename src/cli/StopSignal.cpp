/*
 * While a StopSignal exists, SIGINT, SIGTERM and, where defined, SIGBREAK store their number in a
 * flag instead of ending the process. requested and name only read that flag. The constructor
 * clears the flag and saves the earlier handlers, and the destructor puts them back.
 */
#include "cli/StopSignal.h"

#include <csignal>

namespace quillory::cli {

namespace {

// A sig_atomic_t is the kind of variable a handler may write. Zero means no signal has arrived.
volatile std::sig_atomic_t stopRequested = 0; // the signal's number

extern "C" void onStopSignal(int signal) {
    stopRequested = signal;
}

using Handler = void (*)(int);
Handler previousInt = SIG_DFL;
Handler previousTerm = SIG_DFL;
#ifdef SIGBREAK // Windows: Ctrl-Break in the console; Windows sends no SIGTERM
Handler previousBreak = SIG_DFL;
#endif

} // namespace

StopSignal::StopSignal() {
    stopRequested = 0;
    previousInt = std::signal(SIGINT, onStopSignal);
    previousTerm = std::signal(SIGTERM, onStopSignal);
#ifdef SIGBREAK
    previousBreak = std::signal(SIGBREAK, onStopSignal);
#endif
}

StopSignal::~StopSignal() {
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
#ifdef SIGBREAK
    std::signal(SIGBREAK, previousBreak);
#endif
}

bool StopSignal::requested() const {
    return stopRequested != 0;
}

const char* StopSignal::name() const {
    switch (stopRequested) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
#ifdef SIGBREAK
    case SIGBREAK:
        return "Ctrl-Break";
#endif
    default:
        // Reached when the flag is zero, so no signal has asked yet.
        return "";
    }
}

} // namespace quillory::cli
