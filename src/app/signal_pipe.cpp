#include "app/signal_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The handler has no data of its own: these are the pipe's write end and
// whether an end is already under way, both written before it is installed.
volatile sig_atomic_t handlerWriteEnd = -1;
volatile sig_atomic_t endUnderWay = 0;

// Only async-signal-safe calls: a second signal, or one that comes while
// the program ends, ends it with the conventional status at once.
void onEndingSignal(int signal) {
    if (endUnderWay || handlerWriteEnd < 0) _exit(128 + signal);
    endUnderWay = 1;
    int savedErrno = errno;
    unsigned char number = static_cast<unsigned char>(signal);
    ssize_t written = write(handlerWriteEnd, &number, 1);
    (void)written;  // a full pipe already holds a request to end
    errno = savedErrno;
}

}  // namespace

bool SignalPipe::open() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    readEnd = ends[0];
    writeEnd = ends[1];
    handlerWriteEnd = writeEnd;
    endUnderWay = 0;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);  // one handler at a time
    action.sa_flags = 0;
    for (int signal : kEndingSignals) sigaction(signal, &action, nullptr);
    return true;
}

int SignalPipe::take() {
    if (readEnd < 0) return 0;
    int first = 0;
    unsigned char number;
    while (read(readEnd, &number, 1) == 1)
        if (first == 0) first = number;
    return first;
}

void SignalPipe::ending() { endUnderWay = 1; }

void SignalPipe::close() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals) sigaction(signal, &action, nullptr);
    handlerWriteEnd = -1;
    endUnderWay = 0;
    if (readEnd >= 0) ::close(readEnd);
    if (writeEnd >= 0) ::close(writeEnd);
    readEnd = writeEnd = -1;
}
