// MODPLAY.COM: modplay's program on DOS.
#include "modplay_program/modplay_program.h"
#include "platform/dos/program.h"

void ProgramMain() { modplay_program::ModplayMain(); }
