// I/O ports: one IN or OUT instruction each.
#include "platform/ports.h"

namespace platform {

uint8_t In8(uint16_t port) {
  uint8_t value;
  // The constraint allows a constant port up to 255 or DX, the two forms IN accepts; volatile
  // keeps the read even when its value is unused.
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void Out8(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

uint16_t In16(uint16_t port) {
  uint16_t value;
  asm volatile("inw %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void Out16(uint16_t port, uint16_t value) { asm volatile("outw %0, %w1" : : "a"(value), "Nd"(port)); }

}  // namespace platform
