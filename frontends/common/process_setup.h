// What both programs set up before anything else: standard streams that
// a closed descriptor cannot hand to an output, and the signals that end a
// run with its files finished.
#pragma once

namespace frontend {

// Fills a closed descriptor 0, 1 or 2 with /dev/null opened the other way
// round, so that no file opened later takes its number and every use of it
// fails as the closed one would have.
void ReserveStandardStreams();

// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM call
// onStop (which may only set a flag); SIGPIPE and SIGXFSZ are ignored, so
// that a reader that went away or a file-size limit fails the write instead.
// The stop signals do not restart a system call they interrupt: a write to
// a reader that stalled, or a wait for a child, returns to be given up.
void CatchStopSignals(void (*onStop)(int));

// Runs main, so that the host running out of memory is told in one line,
// "NAME: out of memory", with outOfMemoryCode (files finished as the stack
// unwinds, where it can), and nothing left uncaught prints the C++
// library's text.
int RunMain(const char* name, int outOfMemoryCode, int (*main)(int, char**), int argc, char** argv);

// How many stop signals have come so far.
unsigned StopSignalsReceived();
// A descriptor that polls readable from the first stop signal on, so that
// a wait on anything else can wait on it too and end at once; -1 before
// CatchStopSignals.
int StopSignalDescriptor();

}  // namespace frontend
