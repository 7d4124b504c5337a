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
void CatchStopSignals(void (*onStop)(int));

}  // namespace frontend
