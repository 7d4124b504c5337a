// A DOS program of this system: the start-up (start.S, program_start.cpp)
// starts the runtime and calls ProgramMain; returning from it ends the
// program with exit code 0, as Halt(0) does.
#pragma once

void ProgramMain();
