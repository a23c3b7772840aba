// Fuzz target of the loader: both passes over arbitrary bytes must end in a load or a load
// error, never a crash or a read outside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/code/builtin_registry.h"
#include "runner/core/code_locals.h"
#include "runner/core/console.h"
#include "runner/core/memory_manager.h"
#include "runner/core/variable_names.h"
#include "runner/run/game_header.h"
#include "runner/run/game_load.h"
#include "runner/run/load_error.h"
#include "runner/run/wad_passes.h"

namespace {

DummyConsole g_silent;

// The functions the seed files call, so that their function chunks bind.
bool Setup() {
    RunnerConsole = &g_silent;
    StartupConsole = &g_silent;
    DebugConsole = &g_silent;
    for (const char* name : {"abs", "show_message", "draw_text"})
        Function_Add(name, nullptr, 1, false);
    return true;
}

// Both passes over a copy of the bytes, then everything the load changed is put back.
void Load(const uint8_t* data, size_t size, bool fixFormSize) {
    auto* image = static_cast<uint8_t*>(MM_ALLOC(size + 1, false));
    if (size) std::memcpy(image, data, size);
    image[size] = 0;
    if (fixFormSize) {
        const uint32_t formSize = uint32_t(size - 8);
        std::memcpy(image + 4, &formSize, sizeof formSize);
    }
    try {
        Wad_ReadHeaderChunks(image, uint32_t(size));
        Wad_ReadChunks(image, uint32_t(size));
    } catch (const CLoadError&) {
    }
    Code_FreeLinkRecord();
    Header_Reset();
    Variable_FreeNameTables();
    CodeLocals_Clear();
}

} // namespace

// The memory manager calls malloc under its lock; a report made inside that call (libFuzzer's
// malloc limit, ASan's size check) would allocate again and wait on the lock for ever. So an
// oversized request fails instead, and the failure is reported once the lock is free.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static char noMallocLimit[] = "-malloc_limit_mb=1048576";
    args.insert(args.begin() + 1, noMallocLimit);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

// Each input runs as it is and, so that mutations of length reach the chunks, once more with
// its container size made to match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size > UINT32_MAX) return 0;
    Load(data, size, false);
    if (size >= 8) Load(data, size, true);
    return 0;
}
