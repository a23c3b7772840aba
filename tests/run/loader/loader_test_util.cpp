// Helpers of the loader tests.
#include "tests/run/loader/loader_test_util.h"

#include <cstring>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/variables/code_locals.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_passes.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/scripts/code_link_fill.h"
#include "runner/run/startup/options_ini.h"
#include "runner/run/window/error_display.h"

// The caller receives the raw block and nothing in this function keeps track of it. The extra zero
// byte lies outside the size that the load helpers pass on, so the loader sees the length of the
// original bytes.
uint8_t* TestImage_Copy(const std::vector<uint8_t>& bytes) {
    auto* image = static_cast<uint8_t*>(MM_ALLOC(bytes.size() + 1, false));
    // An empty vector may hand out a null data pointer, which memcpy must not be given even for
    // zero bytes. The block still holds the one terminating byte then.
    if (!bytes.empty()) std::memcpy(image, bytes.data(), bytes.size());
    image[bytes.size()] = 0;
    return image;
}

bool TestLoad(const std::vector<uint8_t>& bytes) {
    uint8_t* image = TestImage_Copy(bytes);
    // The header pass runs first and its effects stay in global loader state, so both passes must
    // be given the same image and size.
    Wad_ReadHeaderChunks(image, uint32_t(bytes.size()));
    return Wad_ReadChunks(image, uint32_t(bytes.size()));
}

void TestLoad_Header(const std::vector<uint8_t>& bytes) {
    Wad_ReadHeaderChunks(TestImage_Copy(bytes), uint32_t(bytes.size()));
}

uint32_t TestImage_U32(uint32_t at) {
    uint32_t value;
    std::memcpy(&value, g_Loader.image.start + at, sizeof value);
    return value;
}

std::vector<uint8_t>
TestFile_Raw(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    // The four zeros hold the place of the FORM size, which is known only once the chunks have
    // been appended.
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    for (const auto& [tag, data] : chunks) {
        // Exactly four characters are taken, so a tag must have at least four; further ones are
        // dropped.
        file.insert(file.end(), tag.begin(), tag.begin() + 4);
        const std::vector<uint8_t> size = TestFile_Words({uint32_t(data.size())});
        file.insert(file.end(), size.begin(), size.end());
        file.insert(file.end(), data.begin(), data.end());
    }
    // The size leaves out the tag and size field of FORM itself. One chunk with 4 data bytes makes
    // a file of 8 + 8 + 4 = 20 bytes, and 12 is written here.
    TestFile_PutU32(file, 4, uint32_t(file.size() - 8));
    return file;
}

std::vector<uint8_t> TestFile_Words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes(4 * words.size());
    if (!words.empty()) std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

uint32_t TestFile_ChunkData(const std::vector<uint8_t>& file, const char* tag) {
    // Starts behind the FORM header and steps over each chunk's tag, size field and data: a chunk
    // at 8 with 4 data bytes puts the next at 20. The bound guarantees that tag and size can be
    // read. A found chunk's data starts at 16 or later, so 0 cannot be mistaken for an offset.
    for (uint32_t at = 8; at + 8 <= file.size(); at += 8 + TestFile_U32(file, at + 4))
        if (std::memcmp(file.data() + at, tag, 4) == 0) return at + 8;
    return 0;
}

uint32_t TestFile_U32(const std::vector<uint8_t>& file, uint32_t at) {
    uint32_t value;
    // The offset need not be aligned, hence the memcpy. There is no bounds check: at + 4 must not
    // exceed the file size.
    std::memcpy(&value, file.data() + at, sizeof value);
    return value;
}

void TestFile_PutU32(std::vector<uint8_t>& file, uint32_t at, uint32_t value) {
    std::memcpy(file.data() + at, &value, sizeof value);
}

void TestLoader_Reset() {
    // Scripts, timelines and rooms name texts of the image: they go first.
    Script_Free();
    TimeLine_Free();
    Room_FreeAll();
    Object_Free();
    Code_FreeLinkRecord();
    CodeLink_SetFill(nullptr);
    Header_Reset();
    Variable_FreeNameTables();
    Variable_BuiltIn_Clear();
    CodeLocals_Clear();
    Function_FreeAll();
    g_RunnerSettings.inAWindow = false;
    g_RunnerSettings.steam = false;
    Error_ResetState();
}
