// Writes the seed corpus of the rollback fuzz target: frames of its game as the listener saves
// them (with and without the table, compressed), the instance block alone, back-end events with
// preferences encoded from script values, and inputs of both definitions.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/code/settings/runner_settings.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/rollback/rollback_backend.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_prefs.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/rollback_world.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool Save(const std::string& folder, const char* name, uint8_t mode, const Bytes& rest) {
    Bytes bytes{mode};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return Fuzz_SaveSeed(folder, name, bytes.data(), bytes.size());
}

// Copies the number in the machine's own byte order, so the bytes depend on where the seeds are
// made.
void Append32(Bytes& bytes, int32_t value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + 4);
}

// An event record: the type's offset from the first kind, three numbers, the data.
Bytes Event(int32_t type, int32_t a, int32_t b, const Bytes& data) {
    // ROLLBACK_EVENT_CONNECTED itself gives 0, and the offset has to fit one byte. The head takes
    // 1 + 3 * 4 = 13 bytes; the data follows without a length of its own.
    Bytes bytes{uint8_t(type - ROLLBACK_EVENT_CONNECTED)};
    Append32(bytes, a);
    Append32(bytes, b);
    Append32(bytes, 0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

Bytes Prefs() {
    RValue value{};
    VVObjectBase* s = Struct_CreateValue(&value);
    s->AddReal("volume", 0.5, 0);
    s->AddString("name", "player", 0);
    RValue inner{};
    Struct_CreateValue(&inner)->AddReal("x", 3, 0);
    s->AddRValue("inner", &inner, 0);
    RValue_Free(&inner);
    RollbackPrefsRecord record;
    Rollback_EncodePrefs(&value, &record);
    // value is freed before record is read, so the record must hold its own bytes and not point
    // into the struct.
    RValue_Free(&value);
    return Bytes(record.data, record.data + record.size);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_rollback_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    Fuzz_Start(false);
    g_RunnerSettings.headless = true;
    if (!RollbackWorld_Start()) {
        std::fprintf(stderr, "the rollback fuzz game does not start\n");
        return 1;
    }
    const RollbackFrame frame = RollbackWorld_SaveFrame();
    // The table's length, low byte first: 300 would be stored as 0x2C, 0x01. Two bytes hold
    // lengths up to 65535. The state needs no length, as it runs to the end of the input.
    Bytes withTable{uint8_t(frame.table.size()), uint8_t(frame.table.size() >> 8)};
    withTable.insert(withTable.end(), frame.table.begin(), frame.table.end());
    withTable.insert(withTable.end(), frame.state.begin(), frame.state.end());
    bool ok = Save(folder, "frame_with_table", 0, withTable);
    ok = Save(folder, "frame", 1, frame.state) && ok;
    uint8_t* packed = nullptr;
    int32_t packedSize = 0;
    // The listener hands out packed, so the bytes are copied into the seed before the buffer goes
    // back through the listener's Free. When compression fails, no such seed is written and ok
    // keeps its value.
    if (Rollback_Listener()->CompressState(frame.state.data(), int32_t(frame.state.size()), &packed,
                                           &packedSize)) {
        ok = Save(folder, "compressed", 2, Bytes(packed, packed + packedSize)) && ok;
        Rollback_Listener()->Free(packed);
    }
    // The instance block follows the frame number and the room.
    ok = Save(folder, "instances", 3, Bytes(frame.state.begin() + 12, frame.state.end())) && ok;
    // The same bytes as the "frame" seed; only the mode byte differs.
    ok = Save(folder, "summary", 4, frame.state) && ok;
    const Bytes prefs = Prefs();
    // The second number is the size of the data that follows, so it is taken from prefs and stays
    // right when the preferences change.
    ok = Save(folder, "event_prefs", 5,
              Event(ROLLBACK_EVENT_PREFS, 1, int32_t(prefs.size()), prefs)) &&
         ok;
    const std::string chat = "hello";
    ok = Save(folder, "event_chat", 5,
              Event(ROLLBACK_EVENT_CHAT, 0, 1, Bytes(chat.begin(), chat.end()))) &&
         ok;
    ok = Save(folder, "event_connected", 5, Event(ROLLBACK_EVENT_CONNECTED, 1, 0, {})) && ok;
    ok =
        Save(folder, "event_synchronizing", 5, Event(ROLLBACK_EVENT_SYNCHRONIZING, 1, 1, {})) && ok;
    ok = Save(folder, "input_default", 6, Bytes{0, 0x05, 0x0A, 0x0F, 0x00, 0xFF, 0x01}) && ok;
    Bytes rich{3};
    // The product wraps at 256: i = 7 gives 259, stored as 3. As 37 is odd, the 64 bytes are all
    // different.
    for (int i = 0; i < 64; ++i)
        rich.push_back(uint8_t(i * 37));
    ok = Save(folder, "input_rich", 6, rich) && ok;
    // Failed writes only clear ok, so once the world has started they still lead to this call.
    RollbackWorld_End();
    return ok ? 0 : 1;
}
