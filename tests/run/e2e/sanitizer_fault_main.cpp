// A child that commits the fault its argument names ("leak", "overflow", or "tls_leak" with the
// library of dynamic_tls_module.cpp) and exits with 1, the code a failing game exits with: under
// the sanitizers its report must win.
#include <dlfcn.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char* volatile g_block = nullptr;
volatile int g_largest = INT_MAX;

// 40-byte blocks come one after another, 64 bytes apart; they stay reachable.
constexpr size_t kSlotsBytes = 5 * sizeof(void*);
constexpr uintptr_t kPage = 4096;
void* g_steps[kPage / 64];

// The library's dynamic TLS block, made where the next 40-byte block goes: taken 16 bytes into a
// page. It holds a block of 4321 bytes that is reached through it alone, and a block of 64 bytes
// is lost.
void TlsLeak(const char* library) {
    void* handle = dlopen(library, RTLD_NOW);
    auto slots = handle ? reinterpret_cast<void** (*)()>(dlsym(handle, "TlsSlots")) : nullptr;
    if (!slots) {
        std::printf("no %s\n", library);
        return;
    }
    for (void*& step : g_steps) {
        step = std::malloc(kSlotsBytes);
        if ((uintptr_t(step) + 64) % kPage == 16) break;
    }
    void** block = slots();
    std::printf("dynamic TLS block %zu bytes into its page\n", size_t(uintptr_t(block) % kPage));
    block[0] = std::malloc(4321);
    g_block = static_cast<char*>(std::malloc(64));
    g_block = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const char* fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "leak") == 0) {
        g_block = static_cast<char*>(std::malloc(64));
        g_block = nullptr;
    } else if (std::strcmp(fault, "overflow") == 0) {
        g_largest = g_largest + 1;
    } else if (std::strcmp(fault, "tls_leak") == 0 && argc > 2) {
        TlsLeak(argv[2]);
    }
    std::fflush(stdout);
    return 1;
}
