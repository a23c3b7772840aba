// Test games with animation curves.
#include "tests/sequence/curve_game.h"

#include "runner/core/gc/gc_thread.h"
#include "runner/core/variables/variable_access.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "runner/sequence/anim_curve_manager.h"
#include "tests/support/game_load.h"

datafile::CurveChannelRecord CurveGame_Channel(int32_t type, int32_t iterations,
                                               std::vector<std::pair<float, float>> points,
                                               const std::string& name) {
    // The handles keep the record's defaults; a caller that wants others sets them on the result,
    // as the load test does for its arc channel.
    datafile::CurveChannelRecord channel;
    channel.name = name;
    channel.type = type;
    channel.iterations = iterations;
    for (auto [x, y] : points) {
        datafile::CurvePointRecord p;
        p.x = x;
        p.value = y;
        channel.points.push_back(p);
    }
    return channel;
}

void CurveGame_AddGameCurves(datafile::DataFileWriter& writer) {
    struct Row {
        const char* name;
        int32_t type;
        std::vector<std::pair<float, float>> points;
    };
    // The order of the rows is the order of the indices, so ac_ambient_blue is 0 and ac_item_bob
    // 7, provided the writer held no curves before.
    const Row rows[] = {
        {"ac_ambient_blue",
         0,
         {{0, 0.30f}, {0.35f, 0.40f}, {0.7f, 0.30f}, {0.85f, 0.25f}, {1, 0.30f}}},
        {"ac_ambient_green",
         0,
         {{0, 0.20f}, {0.35f, 0.40f}, {0.7f, 0.20f}, {0.85f, 0.12f}, {1, 0.20f}}},
        {"ac_ambient_red",
         0,
         {{0, 0.25f}, {0.35f, 0.40f}, {0.7f, 0.25f}, {0.85f, 0.10f}, {1, 0.25f}}},
        {"ac_daylight", 0, {{0, 0.1f}, {0.35f, 0.6f}, {0.65f, 0.1f}, {0.7f, 0}, {1, 0}}},
        {"ac_ui_ease", 1, {{0, 0}, {0.5f, 0.8f}, {1, 1}}},
        {"ac_golem_jump", 1, {{0, 0}, {0.5f, 1}, {1, 0}}},
        {"ac_foliage_sway", 1, {{0, 0}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}, {1, 0}}},
        {"ac_item_bob", 1, {{0, 0}, {0.5f, 1}, {1, 0}}},
    };
    for (const Row& row : rows) {
        datafile::AnimCurveRecord curve;
        curve.name = row.name;
        curve.channels.push_back(CurveGame_Channel(row.type, 16, row.points));
        writer.AddAnimCurve(std::move(curve));
    }
}

// The curve table is cleared even when no game was loaded. GC_Shutdown sits under the same check
// as Unload because Unload resets m_loaded, and a second check would skip it. LibTest's own
// clean-up comes last.
void CurveGameTest::TearDown() {
    AnimCurveManager_Clear();
    if (m_loaded) {
        Unload();
        // The global object and the prototypes go as at the runner's shut-down.
        GC_Shutdown();
    }
    LibTest::TearDown();
}

void CurveGameTest::Unload() {
    // Load and LoadError call this each time, the first of them with nothing loaded.
    if (!m_loaded) return;
    TestGame_Unload();
    Loader_ForgetImage();
    m_loaded = false;
}

void CurveGameTest::Load(const datafile::DataFileWriter& writer) {
    Unload();
    // Set before the load, so that a load failing half-way is still unloaded by the next one or by
    // TearDown.
    m_loaded = true;
    // ASSERT_TRUE leaves Load but not the calling test, which goes on after the recorded failure.
    ASSERT_TRUE(TestGame_Load(writer.Build(), TestGame_FillWithoutCode));
}

std::string CurveGameTest::LoadError(const std::vector<uint8_t>& file) {
    Unload();
    m_loaded = true;
    // CLoadError becomes text; an exception of another type passes on to the test framework.
    try {
        TestGame_Load(file, TestGame_FillWithoutCode);
    } catch (const CLoadError& e) {
        return e.what();
    }
    return "(loaded)";
}

std::unique_ptr<TV> CurveGameTest::Read(VVObjectBase* object, const char* name, int32_t index) {
    auto out = std::make_unique<TV>();
    try {
        // When the read throws, the caller still gets its TV, and the error's message is in
        // thrownError. A name without an id is given one first.
        Variable_GetFromObject(object, Variable_GetIdOrAdd(name), index, &out->v, false, false);
    } catch (VVLFCException& e) {
        thrownError = ScriptError_Member(&e.value, "message");
    }
    return out;
}

void CurveGameTest::Write(VVObjectBase* object, const char* name, const TV& value, int32_t index) {
    try {
        Variable_SetOnObject(object, Variable_GetIdOrAdd(name), index, &value.v);
    } catch (VVLFCException& e) {
        thrownError = ScriptError_Member(&e.value, "message");
    }
}

VVObjectBase* CurveGameTest::ChannelOf(int32_t curve, int32_t channel) {
    const RValue* made = Call("animcurve_get_channel", curve, channel);
    // pObj may be read only when the kind is VALUE_OBJECT.
    return made->Kind() == VALUE_OBJECT ? made->pObj : nullptr;
}
