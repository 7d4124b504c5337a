// The two ways to run the show on the virtual PC.
#pragma once
#include "frontends/brontile/options.h"

// Headless, on the purely emulated clock; returns the exit code.
int RunHeadless(const ShowOptions& options);

// In a window with sound, in real time; returns the exit code, or -1 when no
// window could be opened (the caller then runs headless).
int RunWindow(const ShowOptions& options);
