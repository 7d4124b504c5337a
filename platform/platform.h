// Everything the system's code may call.
#pragma once
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/far_memory.h"
#include "platform/ports.h"
#include "platform/runtime.h"
#include "platform/types.h"
