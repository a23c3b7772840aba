// The runner's side of the session: the listener the back ends call to save, load, log and
// compare states, simulate a frame and report events; and the rollback frame that replaces the
// normal frame while a session exists.
#pragma once

#include <cstdint>

#include "runner/rollback/rollback_backend.h"

struct RunFrameState;
struct RValue;
class CLayer;

namespace Rollback {

class LFSessionListener : public SessionListener {
  public:
    bool SaveState(uint8_t** state, int32_t* size, uint8_t** table, int32_t* tableSize) override;
    bool CompressState(const uint8_t* data, int32_t size, uint8_t** out, int32_t* outSize) override;
    bool LoadState(const uint8_t* state, int32_t size, const uint8_t* table,
                   int32_t tableSize) override;
    bool DecompressState(const uint8_t* data, int32_t size, uint8_t** out,
                         int32_t* outSize) override;
    bool LogState(const char* fileName, const uint8_t* state, int32_t size) override;
    bool CompareStates(const uint8_t* a, int32_t sizeA, const uint8_t* b, int32_t sizeB) override;
    uint8_t* Allocate(size_t size) override;
    void Free(uint8_t* block) override;
    bool AdvanceFrame() override;
    bool OnEvent(const RollbackEventRecord& record) override;
    bool IsReady() override;
};

} // namespace Rollback

// The one listener of the run.
Rollback::LFSessionListener* Rollback_Listener();

// The frame override.
void Rollback_Frame(RunFrameState* state);
// Simulates one frame of the rollback game; false when nothing was simulated.
bool Rollback_SyncOnFrame();
// Runs Other event 77 or 78 on every instance, with the event id and param set first.
void Rollback_PostEvent(int32_t subtype, int64_t id, RValue* param);
// A new struct of the start event's members.
void Rollback_StartParam(RValue* out, bool firstStart, bool lateJoin);

// The layer players are created on; reports the error and gives null when the room lacks it.
CLayer* Rollback_PlayerLayer();
void Rollback_CreatePlayerObjects();
void Rollback_CreatePlayerObject(CLayer* layer, int32_t player);
// The player-info struct rollback_get_info answers.
void Rollback_PlayerInfoStruct(RValue* out, int32_t player);
// Prints a saved state.
void Rollback_StateSummary(const uint8_t* state, int32_t size);
// Prints where two saved states differ.
void Rollback_StateDiff(const uint8_t* a, int32_t sizeA, const uint8_t* b, int32_t sizeB,
                        bool verbose);
