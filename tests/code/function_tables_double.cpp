// The script table filled from a list of names, and a link-time stand-in for the extension
// look-up: names the test puts in, found by their position.
#include "function_tables_double.h"

#include <cstring>

#include "runner/code/extension_functions.h"
#include "runner/run/script_table.h"

std::vector<std::string> g_TestExtensionNames;

namespace {

// Script names point into the image, so it lives until the next call.
std::vector<uint8_t> g_image;

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

} // namespace

void TestScripts_Set(const std::vector<std::string>& names) {
    // The image: 8 bytes of padding, an 8-byte entry per script (name offset, code index -1),
    // then the names; the chunk: the count and the entry offsets.
    std::vector<uint8_t>& image = g_image;
    image.assign(8 + 8 * names.size(), 0);
    std::vector<uint8_t> chunk(4 + 4 * names.size());
    PutU32(chunk, 0, static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t entry = 8 + 8 * i;
        PutU32(chunk, 4 + 4 * i, static_cast<uint32_t>(entry));
        PutU32(image, entry, static_cast<uint32_t>(image.size()));
        PutU32(image, entry + 4, 0xFFFFFFFFu);
        image.insert(image.end(), names[i].begin(), names[i].end());
        image.push_back(0);
    }
    Script_Load(chunk.data(), static_cast<uint32_t>(chunk.size()), image.data(),
                static_cast<uint32_t>(image.size()));
}

int32_t Extension_FindFunctionIndex(const char* name) {
    for (size_t i = 0; i < g_TestExtensionNames.size(); ++i)
        if (g_TestExtensionNames[i] == name) return static_cast<int32_t>(i);
    return -1;
}
