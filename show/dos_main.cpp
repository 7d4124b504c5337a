// BRONTILE.COM: the show.
#include "platform/dos/program.h"
#include "show/show.h"

void ProgramMain() { ShowMain(); }
