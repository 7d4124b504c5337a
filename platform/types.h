// Fixed-width integer types for the system's code, without any host header.
#pragma once

typedef unsigned char uint8_t;
typedef signed char int8_t;
typedef unsigned short uint16_t;
typedef short int16_t;
typedef unsigned int uint32_t;
typedef int int32_t;

static_assert(sizeof(uint16_t) == 2 && sizeof(uint32_t) == 4, "platform integer widths");
