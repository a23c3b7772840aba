// The entry points of the two passes: a load error is reported and ends the process.
#include "runner/run/loader/game_load.h"

#include "runner/core/system/console.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_passes.h"

void Wad_LoadHeaderChunks(uint8_t* image, uint32_t size) {
    try {
        Wad_ReadHeaderChunks(image, size);
    } catch (const CLoadError& error) {
        Load_Exit(error);
    }
}

bool LoadGameData() {
    DebugConsole->Output("LoadGameData()\n");
    return WadFile_ProcessChunks(g_Loader.image.start, g_Loader.image.size);
}

bool WadFile_ProcessChunks(uint8_t* image, uint32_t size) {
    try {
        return Wad_ReadChunks(image, size);
    } catch (const CLoadError& error) {
        Load_Exit(error);
    }
}
