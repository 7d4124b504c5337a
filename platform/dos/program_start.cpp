/*
 * Gives the start-up code an unmangled entry that passes ProgramMain to the runtime.
 */
#include "platform/dos/program.h"
#include "platform/runtime.h"

extern "C" void brontile_start() { platform::RunProgram(ProgramMain); }
