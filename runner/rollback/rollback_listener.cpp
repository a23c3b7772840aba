// The listener's state operations: save, load, log, compare and the blocks the ring keeps.
#include "runner/rollback/rollback_listener.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/core/system/console.h"
#include "runner/core/util/random.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/rollback/game_state.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_state.h"
#include "runner/rollback/state_curves.h"
#include "runner/run/frame/frame.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"

namespace {

// Turns the running game into byte blocks and back for the session's back ends, and lets them
// print, compare and simulate. SaveState writes the frame number, room, game state, last inputs
// and random state, and LoadState must read them in that same order. A separate packed table
// carries the instance ids. Blocks handed out come from Allocate and are given back through Free.
Rollback::LFSessionListener g_listener;

uint8_t* CopyBlock(Rollback::LFSessionListener& listener, const std::vector<uint8_t>& bytes) {
    uint8_t* block = listener.Allocate(bytes.size());
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

} // namespace

Rollback::LFSessionListener* Rollback_Listener() {
    return &g_listener;
}

namespace Rollback {

bool LFSessionListener::SaveState(uint8_t** state, int32_t* size, uint8_t** table,
                                  int32_t* tableSize) {
    CStateWriter out;
    out.U64(uint64_t(g_Rollback.currentFrame));
    out.S32(g_CurrentRoomIndex);
    const std::vector<int32_t> ids = Rollback_SaveGameState(out);
    const std::vector<uint8_t>& inputs = g_RollbackInputs.lastFrame;
    // The inputs are written without a length, so LoadState relies on lastFrame having the same
    // size as when the state was saved.
    out.Bytes(inputs.data(), inputs.size());
    RandomState random{};
    // Captures the active generator, not g_Rollback.randomState. Rollback_Frame makes the game's
    // generator active before it polls or simulates.
    Random_SaveState(&random);
    out.Bytes(&random, sizeof random);
    *state = CopyBlock(*this, out.bytes);
    *size = int32_t(out.Size());
    const std::vector<uint8_t> packed = Rollback_PackTable(ids);
    *table = CopyBlock(*this, packed);
    *tableSize = int32_t(packed.size());
    return true;
}

bool LFSessionListener::LoadState(const uint8_t* state, int32_t size, const uint8_t* table,
                                  int32_t tableSize) {
    CStateReader in(state, size_t(size));
    const int64_t frame = int64_t(in.U64());
    const int32_t room = in.S32();
    // A frame in a room the game does not have is refused whole: the game stays as it was.
    if (!table && room != g_CurrentRoomIndex && !Room_Exists(room)) return false;
    g_Rollback.currentFrame = frame;
    // The step stamp follows the frame number here just as it does in Rollback_SyncOnFrame, so the
    // two agree after going back.
    Run_SetStepStamp(frame);
    // Without an id table the state cannot be matched to existing instances, so the right room is
    // entered and its managed instances are cleared before loading.
    if (!table) {
        // Every managed instance, and what it holds, is made anew; leaving a room that does not
        // persist ends its instances too.
        if (room != g_CurrentRoomIndex) {
            if (Run_CurrentRoom && !Run_CurrentRoom->persistent)
                Rollback_ForgetHeldCurves(Run_CurrentRoom);
            Run_SwitchRoom(room);
        }
        if (Run_CurrentRoom) {
            // Runs before the instances are destroyed, while what they hold can still be found
            // through the room.
            Rollback_ForgetHeldCurves(Run_CurrentRoom);
            Run_CurrentRoom->DestroyManagedInstances();
        }
    }
    const std::vector<int32_t> ids = Rollback_UnpackTable(table, tableSize);
    Rollback_LoadGameState(in, table ? &ids : nullptr);
    std::vector<uint8_t>& inputs = g_RollbackInputs.lastFrame;
    in.Bytes(inputs.data(), inputs.size());
    RandomState random{};
    if (in.Bytes(&random, sizeof random)) Random_RestoreState(&random);
    return true;
}

bool LFSessionListener::LogState(const char*, const uint8_t* state, int32_t size) {
    RunnerConsole->Output("--------------------------\n");
    Rollback_StateSummary(state, size);
    RunnerConsole->Output("\n");
    std::string line;
    for (int32_t i = 0; i < size; ++i) {
        // Holds two hex digits, a space and the terminator.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", state[i]);
        line += hex;
        // Bytes are collected into rows of 32, and the last byte flushes a short row. With size
        // 40, i = 31 prints a full row with a newline and i = 39 prints the remaining 8 bytes
        // without one.
        if ((i + 1) % 32 != 0 && i + 1 < size) continue;
        if ((i + 1) % 32 == 0) line += "\n";
        RunnerConsole->Output("%s", line.c_str());
        line.clear();
    }
    RunnerConsole->Output("\n--------------------------\n");
    return false;
}

bool LFSessionListener::CompareStates(const uint8_t* a, int32_t sizeA, const uint8_t* b,
                                      int32_t sizeB) {
    // The outcome is printed; the return value is true for equal and different states alike.
    Rollback_StateDiff(a, sizeA, b, sizeB, false);
    return true;
}

uint8_t* LFSessionListener::Allocate(size_t size) {
    // malloc(0) may return null, so an empty block asks for one byte and null is left to mean
    // failure.
    return static_cast<uint8_t*>(std::malloc(size ? size : 1));
}

void LFSessionListener::Free(uint8_t* block) {
    std::free(block);
}

bool LFSessionListener::AdvanceFrame() {
    return Rollback_SyncOnFrame();
}

bool LFSessionListener::IsReady() {
    if (g_Rollback.gameRunning) return true;
    // Each player needs a record and an avatar sprite larger than 1 x 1. With no player objects
    // the loop is skipped and the answer is true.
    for (const auto& [player, instance] : g_Rollback.playerObjects) {
        auto info = g_Rollback.playerInfo.find(player);
        if (info == g_Rollback.playerInfo.end()) return false;
        CSprite* sprite = Sprite_Get(info->second.avatarSprite);
        if (!sprite || (sprite->width == 1 && sprite->height == 1)) return false;
    }
    return true;
}

} // namespace Rollback
