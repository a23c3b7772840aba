// The loader's state and the image it owns.
#include "runner/run/loader/loader_state.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"
#include <cstring>

// Holds the one loader state, which is wiped whenever the image is replaced or forgotten.
LoaderState g_Loader;

namespace {

constexpr uint32_t kLoadSizeMargin = 128;

} // namespace

void Loader_SetImage(uint8_t* bytes, uint32_t size) {
    // The old image is freed first, so bytes must not be the image already held.
    Loader_ForgetImage();
    g_Loader.image = {bytes, size};
    g_Loader.end = bytes + size;
    g_Loader.loadSize = size + kLoadSizeMargin;
}

void Loader_ForgetImage() {
    MM_FREE(g_Loader.image.start);
    // Kept aside because the fresh state would lose the pointer.
    IniFile* ini = g_Loader.optionsIni;
    g_Loader = LoaderState{};
    g_Bytecode = BytecodeTable{};
    g_Loader.optionsIni = ini;
}

bool Loader_GameHasCode() {
    return g_Loader.hasCode || g_CodeLink.codeEntries != nullptr;
}
