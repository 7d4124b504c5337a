// The two ways to run the show on the virtual PC.
#pragma once
#include <atomic>

#include "frontends/brontile/options.h"

// Set when the user interrupts brontile (SIGINT, SIGTERM): the show then ends
// as after a Ctrl-C, with the player stopped and exit code 255.
extern std::atomic<bool> interrupted;

// Headless, on the purely emulated clock; returns the exit code.
int RunHeadless(const ShowOptions& options);

// In a window with sound, in real time; returns the exit code, or -1 when no
// window could be opened (the caller then runs headless).
int RunWindow(const ShowOptions& options);
