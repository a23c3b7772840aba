// The script table and the extension packages filled from lists of names.
#include "function_tables_double.h"

#include <cstring>
#include <memory>

#include "runner/code/compiled/script_table.h"
#include "runner/code/extensions/extension_records.h"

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

void TestExtensions_Set(const std::vector<std::string>& names) {
    Extension_FreeAll();
    auto package = std::make_unique<CExtensionPackage>();
    auto file = std::make_unique<CExtensionFile>();
    for (size_t i = 0; i < names.size(); ++i) {
        auto function = std::make_unique<CExtensionFunction>();
        function->name = names[i];
        function->id = static_cast<int32_t>(i);
        file->functions.push_back(std::move(function));
    }
    package->files.push_back(std::move(file));
    g_Extensions.packages.push_back(std::move(package));
}
