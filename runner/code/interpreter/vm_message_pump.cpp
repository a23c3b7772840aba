// The interpreter's message pump, handed in by the runner at start-up.
#include "runner/code/interpreter/vm_message_pump.h"

#include <cstdio>
#include <cstdlib>

namespace {

void (*g_pump)() = nullptr;

} // namespace

void VM_SetMessagePump(void (*pump)()) {
    g_pump = pump;
}

void VM_PumpMessages() {
    if (!g_pump) {
        std::fprintf(stderr, "no message pump is set for the interpreter\n");
        std::abort();
    }
    g_pump();
}
