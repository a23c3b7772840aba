// Loading texture test games through the runner's loader.
#include "tests/gfx/texture_game.h"

#include "runner/core/system/code_link.h"
#include "runner/gfx/pages/texture_chunks.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/run/loader/loader_state.h"
#include "tests/support/game_load.h"

// Serialises raw page images low byte first behind a 16-byte header, so 2 x 2 pixels take 32
// bytes, and gives each texture test its own load manager, which starts out synchronous.
std::vector<uint8_t> RawImage(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgba) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : {0x20574152u, width, height, 0u})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
    for (uint32_t pixel : rgba)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(pixel >> (8 * i)));
    return bytes;
}

void TextureGameTest::SetUp() {
    GfxTest::SetUp();
    TextureLoadManager_Create();
    g_TextureLoadManager->async = 0;
    Init();
}

void TextureGameTest::TearDown() {
    // The order matters: textures are released while the game's image and the device still exist,
    // and the manager goes before the base teardown.
    Textures_ResetForLoad();
    TestGame_Unload();
    Loader_ForgetImage();
    delete g_TextureLoadManager;
    g_TextureLoadManager = nullptr;
    GfxTest::TearDown();
}

void TextureGameTest::Load(const datafile::DataFileWriter& file) {
    TestGame_Load(file.Build(), TestGame_FillWithoutCode);
}
