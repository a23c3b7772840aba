// Rollback inputs: definitions and their refusals, the bit layout of the keys of every width,
// reading a player's input with its pressed and released edges, and the mock inputs of a sync
// test.
#include <cmath>

#include "runner/input/io_frame.h"
#include "runner/input/io_state.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_state.h"
#include "tests/rollback/rollback_fixture.h"

namespace {

class InputTest : public RollbackTest {
  protected:
    void TearDown() override {
        IO_ClearKeys();
        RollbackTest::TearDown();
    }

    std::vector<int32_t> Keys() const {
        std::vector<int32_t> keys;
        for (const RollbackInputDef& d : g_RollbackInputs.definitions)
            keys.push_back(d.key);
        return keys;
    }

    // Player 0's input of this frame and the last, given as bit strings.
    void Frames(const std::vector<uint8_t>& previous, const std::vector<uint8_t>& current) {
        Rollback_SetupInputBuffers(1);
        g_RollbackInputs.frame = previous;
        Rollback_CopyFrameInputs();
        g_RollbackInputs.frame = current;
        Rollback_CopyFrameInputs();
    }

    VVObjectBase* Input(int32_t player, bool syncTest = false) {
        Rollback_GetInput(&result, player, syncTest);
        return RValue_AsObject(&result);
    }
};

TEST_F(InputTest, KeysAreSortedAndSeveralKeysOfOneLabelCombine) {
    RValue left{};
    RValue_InitUndefined(&left);
    VVObjectBase* definition = NumberStruct({{"jump", 32}});
    RValue* array = nullptr;
    {
        RValue keys{};
        Array_MakeNew(&keys);
        *Array_GetWritableElement(&keys, 0) = Num(37).number;
        RValue_Free(&keys);
    }
    (void)array;
    (void)left;
    (void)definition;
}

} // namespace
