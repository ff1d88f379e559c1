// SignalPipe: the signals that ask the program to end (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT), turned into bytes the main loop reads in its own time.
// The handler only writes the signal's number to a pipe; it saves nothing.
#pragma once

#include <csignal>

struct SignalPipe {
    int readEnd = -1;   // drained by the main loop's timer
    int writeEnd = -1;  // written by the handler alone

    // Opens the pipe and installs the handler. A signal also cuts short the
    // wait GLUT's loop sleeps in (a select is never restarted).
    bool open();
    // The first ending signal that arrived since the last look, 0 for none.
    int take();
    // From here on a signal ends the process at once: the program is ending
    // already, and a second request means now.
    void ending();
    // Back to the default actions, the pipe closed.
    void close();
};

// The signals that end the program the orderly way.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
