// "@@GetInstance@@" over the targets a script names, in a room of the test game: the first
// instance of all, of an object, of an instance id, and self, other and the global object.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/script_object_functions.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/variables/global_object.h"
#include "runner/run/rooms/game_flow.h"
#include "tests/run/rooms/room_test_fixture.h"

namespace {

constexpr int32_t kLog = 0;
constexpr int32_t kKeep = 1;
constexpr int32_t kGoto = 2;

class GetInstanceTest : public RoomGameTest {
  protected:
    void SetUp() override {
        RoomGameTest::SetUp();
        Load({0});
        Run_InitGame();
    }

    // The built-in's answer for the target, called by its registered name.
    static VVObjectBase* First(double target, VVObjectBase* self = nullptr,
                               VVObjectBase* other = nullptr) {
        int32_t row = -1;
        EXPECT_TRUE(Function_Find("@@GetInstance@@", &row));
        RValue argument{};
        argument.val = target;
        argument.kind = VALUE_REAL;
        RValue* args[] = {&argument};
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        Builtin_Call(self, other, &result, 1, row, args);
        EXPECT_EQ(result.Kind(), VALUE_OBJECT) << target;
        return result.pObj;
    }
};

TEST_F(GetInstanceTest, AnswersTheFirstInstanceEachTargetNames) {
    CInstance* first = Instance_FindById(100001);
    CInstance* kept = Instance_FindById(100002);
    CInstance* third = Instance_FindById(100003);
    ASSERT_TRUE(first && kept && third);
    const std::vector<int32_t> active = ActiveIds();
    ASSERT_FALSE(active.empty());
    const struct {
        double target;
        VVObjectBase* first;
    } cases[] = {
        {-3, Instance_FindById(active[0])},
        {kLog, first},
        {kKeep, kept},
        {kGoto, nullptr},
        {100003, third},
        {100099, nullptr},
        {-4, nullptr},
        {-5, g_GlobalObject},
    };
    for (const auto& c : cases)
        EXPECT_EQ(First(c.target), c.first) << c.target;
    EXPECT_EQ(First(-1, third, kept), third);
    EXPECT_EQ(First(-2, third, kept), kept);
}

} // namespace
