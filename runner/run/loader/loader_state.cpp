// The loader's state and the image it owns.
#include "runner/run/loader/loader_state.h"

#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"

LoaderState g_Loader;

namespace {

constexpr uint32_t kLoadSizeMargin = 128;

} // namespace

const char* Wad_StringAt(uint32_t index) {
    if (index >= g_Loader.stringCount) return nullptr;
    uint32_t offset;
    std::memcpy(&offset, g_Loader.stringOffsets + 4 * uint64_t(index), sizeof offset);
    // The offset is the record's: its u32 length, then the text.
    return offset ? reinterpret_cast<const char*>(g_Loader.image.start + offset + 4) : nullptr;
}

void Loader_SetImage(uint8_t* bytes, uint32_t size) {
    Loader_ForgetImage();
    g_Loader.image = {bytes, size};
    g_Loader.end = bytes + size;
    g_Loader.loadSize = size + kLoadSizeMargin;
}

void Loader_ForgetImage() {
    MM_FREE(g_Loader.image.start);
    IniFile* ini = g_Loader.optionsIni;
    g_Loader = LoaderState{};
    g_Loader.optionsIni = ini;
}

bool Loader_GameHasCode() {
    return g_Loader.hasCode || g_CodeLink.codeEntries != nullptr;
}
