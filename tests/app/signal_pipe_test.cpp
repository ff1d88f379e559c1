// The signals that end the program become a byte for the main loop, and nothing more, until an
// end is under way: then, or at a second signal, the process ends at once with 128 + the
// signal's number. Each case runs in a child process of its own (a death test).
#include "app/signal_pipe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

const char* name(int signal) { return sigabbrev_np(signal); }

// Opens the pipe, raises the signal, and exits with what the pipe held (0 for nothing).
[[noreturn]] void raiseOnceAndTake(int signal) {
    SignalPipe pipe;
    if (!pipe.open()) std::_Exit(90);
    raise(signal);
    const int taken = pipe.take();
    std::_Exit(taken == signal && pipe.take() == 0 ? 0 : 91);
}

[[noreturn]] void raiseTwice(int signal) {
    SignalPipe pipe;
    pipe.open();
    raise(signal);
    raise(signal);
    std::_Exit(0);  // not reached: the second ends the process
}

[[noreturn]] void raiseWhileEnding(int signal) {
    SignalPipe pipe;
    pipe.open();
    pipe.ending();
    raise(signal);
    std::_Exit(0);
}

// The wait GLUT's loop sleeps in (a select on the X connection) returns at the signal.
[[noreturn]] void sleepAndBeWoken() {
    SignalPipe pipe;
    pipe.open();
    alarm(1);  // the signal comes from outside, while the wait sleeps
    struct sigaction action {};
    action.sa_handler = [](int) { kill(getpid(), SIGTERM); };
    sigaction(SIGALRM, &action, nullptr);
    timeval tenSeconds{10, 0};
    const int woke = select(0, nullptr, nullptr, nullptr, &tenSeconds);
    std::_Exit(woke == -1 && errno == EINTR && pipe.take() == SIGTERM ? 0 : 92);
}

}  // namespace

TEST(SignalPipeDeathTest, EachEndingSignalBecomesAByteAndTheProcessCarriesOn) {
    for (int signal : kEndingSignals)
        EXPECT_EXIT(raiseOnceAndTake(signal), testing::ExitedWithCode(0), "") << name(signal);
}

TEST(SignalPipeDeathTest, ASecondSignalOrOneWhileEndingEndsAtOnceWithItsStatus) {
    for (int signal : kEndingSignals) {
        EXPECT_EXIT(raiseTwice(signal), testing::ExitedWithCode(128 + signal), "") << name(signal) << " twice";
        EXPECT_EXIT(raiseWhileEnding(signal), testing::ExitedWithCode(128 + signal), "") << name(signal) << " while ending";
    }
}

TEST(SignalPipeDeathTest, ASignalCutsTheLoopsSleepShort) {
    EXPECT_EXIT(sleepAndBeWoken(), testing::ExitedWithCode(0), "");
}
