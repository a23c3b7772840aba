// Fuzz target of the rollback session's readers, on a running game whose managed instances
// hold shared structs, arrays, references, a method and a curve. The first byte picks the
// reader: a whole frame loaded with its instance-id table (the rest: a 16-bit table size, the
// table, the state) or without one, a compressed frame inflated and loaded, instances read
// apart from the room, the printed summary and comparison of a state, an event of the back end
// (preferences included: the rest is the type, three numbers and the data), and a player's
// input decoded with either definition. After each input every instance of the room is made
// managed and the game's first frame is loaded again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/code/errors/script_exception.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/debug/debugger_link.h"
#include "runner/rollback/game_state.h"
#include "runner/rollback/rollback_backend.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_state.h"
#include "runner/run/rooms/room.h"
#include "runner/run/window/error_display.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/rollback_world.h"

namespace {

enum Mode {
    LOAD_WITH_TABLE,
    LOAD_WITHOUT_TABLE,
    LOAD_COMPRESSED,
    READ_DETACHED,
    SUMMARY,
    EVENT,
    INPUT,
    MODE_COUNT
};

RollbackFrame g_start;

bool Setup() {
    Fuzz_Start(false);
    Fuzz_StopOnAllocationFailures();
    g_RunnerSettings.headless = true;
    if (!RollbackWorld_Start()) std::abort();
    Fuzz_AtExit(RollbackWorld_End);
    // A script error of a reader has no script to go to; it is only recorded.
    g_ErrorSwallow = true;
    g_start = RollbackWorld_SaveFrame();
    return true;
}

void Load(const uint8_t* state, size_t size, const uint8_t* table, size_t tableSize) {
    Rollback_Listener()->LoadState(state, int32_t(size), table, int32_t(tableSize));
}

void LoadCompressed(const uint8_t* data, size_t size) {
    Rollback::LFSessionListener* listener = Rollback_Listener();
    uint8_t* state = nullptr;
    int32_t stateSize = 0;
    if (!listener->DecompressState(data, int32_t(size), &state, &stateSize)) return;
    Load(state, size_t(stateSize), g_start.table.data(), g_start.table.size());
    listener->Free(state);
}

void ReadDetached(const uint8_t* data, size_t size) {
    CStateReader in(data, size);
    std::vector<CInstance*> instances;
    Rollback_ReadInstancesDetached(in, &instances);
    Rollback_DeleteDetached(instances);
}

int32_t S32(const uint8_t* data, size_t size, size_t at) {
    int32_t value = 0;
    if (at + 4 <= size) std::memcpy(&value, data + at, 4);
    return value;
}

// The back end's event records: the type counts from the first event kind.
void Event(const uint8_t* data, size_t size) {
    RollbackEventRecord record;
    record.type = ROLLBACK_EVENT_CONNECTED + (size ? data[0] % 17 : 0);
    record.a = S32(data, size, 1);
    record.b = S32(data, size, 5);
    record.c = S32(data, size, 9);
    if (size > 13)
        std::memcpy(record.data, data + 13, std::min<size_t>(size - 13, ROLLBACK_EVENT_DATA));
    Rollback_Listener()->OnEvent(record);
    Rollback_ResetState();
}

void Input(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const size_t bytes = size_t(RollbackWorld_DefineInput(data[0] & 1));
    size_t at = 1;
    for (int32_t player = 0; player < 2; ++player)
        for (std::vector<uint8_t>* buffer : {&g_RollbackInputs.current[size_t(player)],
                                             &g_RollbackInputs.previous[size_t(player)]}) {
            buffer->assign(bytes, 0);
            const size_t n = std::min(bytes, size > at ? size - at : 0);
            if (n) std::memcpy(buffer->data(), data + at, n);
            at += n;
        }
    for (int32_t player = 0; player < 2; ++player) {
        RValue result{};
        Rollback_GetInput(&result, player, (data[0] & 2) != 0);
        RValue_Free(&result);
    }
    RollbackWorld_DefineInput(0);
}

// Back to the game's first frame. Every instance of the room is one of the game's managed ones,
// but a state may clear the flag, which would keep its instance out of the frame's load and in
// the room for good. The messages of the room changes go, as a debugger link would take them.
void PutBack() {
    if (Run_CurrentRoom)
        for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom)
            i->SetManaged(true);
    RollbackWorld_LoadFrame({g_start.state, {}});
    Debug_QueuedMessages().clear();
    Debug_MessagesOverflowed() = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size == 0 || size > INT32_MAX) return 0;
    const uint8_t* rest = data + 1;
    const size_t left = size - 1;
    try {
        switch (data[0] % MODE_COUNT) {
        case LOAD_WITH_TABLE: {
            const size_t tableSize =
                left >= 2 ? std::min<size_t>(rest[0] | rest[1] << 8, left - 2) : 0;
            const uint8_t* table = left >= 2 ? rest + 2 : rest;
            Load(table + tableSize, left - std::min(left, 2 + tableSize), table, tableSize);
            break;
        }
        case LOAD_WITHOUT_TABLE:
            Load(rest, left, nullptr, 0);
            break;
        case LOAD_COMPRESSED:
            LoadCompressed(rest, left);
            break;
        case READ_DETACHED:
            ReadDetached(rest, left);
            break;
        case SUMMARY:
            Rollback_StateSummary(rest, int32_t(left));
            Rollback_StateDiff(rest, int32_t(left), g_start.state.data(),
                               int32_t(g_start.state.size()), true);
            break;
        case EVENT:
            Event(rest, left);
            break;
        default:
            Input(rest, left);
            break;
        }
    } catch (VVLFCException& error) {
        Fuzz_CheckAllocation(error);
    }
    Error_ResetState();
    PutBack();
    Fuzz_Collect();
    return 0;
}
