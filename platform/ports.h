// I/O port access. Every access is one bus cycle of the machine: devices see
// it at the moment it is made.
#pragma once
#include "platform/types.h"

namespace platform {

uint8_t In8(uint16_t port);
void Out8(uint16_t port, uint8_t value);
uint16_t In16(uint16_t port);
void Out16(uint16_t port, uint16_t value);

}  // namespace platform
