// A DOS program of this system: the start-up (dos/start.S) prepares the
// runtime and calls ProgramMain; returning from it ends the program with
// exit code 0, as Halt(0) does.
#pragma once

void ProgramMain();
