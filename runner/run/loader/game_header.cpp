// Reading the game header. Offsets are from the start of the chunk data; fields after the
// first 72 bytes exist from the bytecode versions noted.
#include "runner/run/loader/game_header.h"

#include <cstring>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/files/game_paths.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/loader/wad_chunk.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/startup/init_lfc_functions.h"

GameHeaderState g_GameHeader;

namespace {

constexpr uint32_t kIdentityAt = 20;
// The game speed follows the room order and 40 unused bytes.
constexpr uint32_t kGameSpeedAfterRooms = 172;

std::string Text(const CWadChunk& chunk, uint32_t at) {
    const char* text = chunk.String(chunk.U32(at));
    return text ? text : "";
}

// Width, height and option flags (version 8 and later); -inawindow clears full screen.
void ReadWindow(const CWadChunk& chunk) {
    g_GameHeader.windowWidth = chunk.I32(60);
    g_GameHeader.windowHeight = chunk.I32(64);
    g_GameHeader.optionFlags = chunk.U32(68);
    if (g_RunnerSettings.inAWindow) g_GameHeader.optionFlags &= ~HEADER_OPTION_FULLSCREEN;
}

} // namespace

void Header_Read(const CWadChunk& chunk) {
    DebugConsole->Output("Get Header Information\n");
    GameHeaderState& h = g_GameHeader;
    h.debug = chunk.U8(0) != 0;
    const char* config = chunk.String(chunk.U32(8));
    h.configName = config ? config : "Default";
    h.gameName = Text(chunk, 40);
    Runner_SetGameName(h.gameName.c_str());
    h.gameId = chunk.U32(20);
    const uint32_t flags = chunk.U32(68);
    if (flags & HEADER_OPTION_STEAM) g_RunnerSettings.steam = true;
    h.extensionFlag = (flags & HEADER_OPTION_EXTENSION_FLAG) != 0;

    h.bytecodeVersion = chunk.U8(1);
    if (h.bytecodeVersion >= 10) h.displayName = Text(chunk, 100);
    h.featureMask = h.bytecodeVersion >= 12 ? chunk.U64(112) : ~uint64_t(0);
    if (h.bytecodeVersion >= 8) {
        ReadWindow(chunk);
        h.windowChangeWidth = h.windowWidth;
        h.windowChangeHeight = h.windowHeight;
    }
    h.newCodeLayout = h.bytecodeVersion >= 15;
    Variable_SetLegacyNaming(!h.newCodeLayout);

    // A file may hold more than one header chunk; the built-ins are registered once.
    if (Builtin_Count() > 0) return;
    DebugConsole->Output("InitLFCFunctions\n");
    InitLFCFunctions();
}

void GEN8_Load(const CWadChunk& chunk) {
    GameHeaderState& h = g_GameHeader;
    h.header = chunk.Data();
    h.bytecodeVersion = chunk.U8(1);
    chunk.NeedTable(kIdentityAt, 1, sizeof h.identity, "the identity block");
    std::memcpy(h.identity, chunk.Data() + kIdentityAt, sizeof h.identity);
    h.lastObjectId = chunk.U32(12);
    h.lastTileId = chunk.U32(16);
    InstanceIdCounter = static_cast<int32_t>(h.lastObjectId);
    g_LastTileId = static_cast<int32_t>(h.lastTileId);
    if (h.bytecodeVersion >= 8) ReadWindow(chunk);

    Room_LoadOrder(chunk, h.bytecodeVersion);
    h.roomOrder = Room_Order();
    if (h.bytecodeVersion >= 14) {
        h.gameSpeed = chunk.F32(kGameSpeedAfterRooms + 4 * uint64_t(h.roomOrder.size()));
        g_FrameClock.SetFPS(h.gameSpeed);
    }
}

void Header_Reset() {
    g_GameHeader = GameHeaderState{};
    Variable_SetLegacyNaming(false);
}
