// The parts of the runtime's start-up, each in the file of what it starts.
#pragma once

namespace platform {

void StartHeap();
void StartProgramEnd();

}  // namespace platform
