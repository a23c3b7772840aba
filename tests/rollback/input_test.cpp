// Rollback inputs: definitions and their refusals, the bit layout of keys of every width,
// reading a player's input with its pressed and released edges, the local devices sampled, and
// the mock inputs of a sync test.
#include <cmath>

#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/input/io_frame.h"
#include "runner/input/io_state.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_state.h"
#include "tests/rollback/rollback_fixture.h"

namespace {

// Adds a known keyboard state to the rollback game of the base fixture, with helpers that build
// definitions, feed two frames of raw input bits and read a player's decoded input by label.
class InputTest : public RollbackTest {
  protected:
    void SetUp() override {
        RollbackTest::SetUp();
        IO_Clear();
        // Each key maps to itself, so the number passed to IO_OnKeyDown is the number used in a
        // definition.
        for (int32_t key = 0; key < 256; ++key)
            IO_SetKeyMap(key, key);
        IO_UpdateFrame(); // the first frame takes its keys from the frame state
    }
    void TearDown() override {
        IO_Clear();
        RollbackTest::TearDown();
    }

    // A struct member holding an array of key numbers.
    static void AddKeys(VVObjectBase* s, const char* label, std::initializer_list<double> keys) {
        RValue array{};
        Array_MakeNew(&array);
        int32_t i = 0;
        for (double key : keys) {
            RValue* cell = Array_GetWritableElement(&array, i++);
            cell->val = key;
            cell->flags = 0;
            cell->kind = VALUE_REAL;
        }
        s->AddRValue(label, &array, 0);
        // Only the local hold is released here; the struct's member still has to reach the array
        // when the definition is read.
        RValue_Free(&array);
    }

    // The keys in their stored order, which also fixes their bit positions, so the tests can check
    // the sorting.
    static std::vector<int32_t> Keys() {
        std::vector<int32_t> keys;
        for (const RollbackInputDef& d : g_RollbackInputs.definitions)
            keys.push_back(d.key);
        return keys;
    }

    // Player 0's input of the last frame and of this one, given as bit strings.
    static void Frames(const std::vector<uint8_t>& previous, const std::vector<uint8_t>& current) {
        // Each copy takes the frame bytes in as the current input and moves the former current
        // input to the previous one. Two copies are therefore needed to set both sides of a
        // pressed or released edge.
        Rollback_SetupInputBuffers(1);
        g_RollbackInputs.frame = previous;
        Rollback_CopyFrameInputs();
        g_RollbackInputs.frame = current;
        Rollback_CopyFrameInputs();
    }

    double Read(const char* label, int32_t player = 0, bool syncTest = false) {
        // The result is decoded anew for each label. An unknown label reads as NaN, which equals
        // nothing and fails the comparison.
        Rollback_GetInput(&result, player, syncTest);
        return Member(label);
    }
};

TEST_F(InputTest, KeysAreSortedAndTheFirstHeldKeyOfALabelWins) {
    VVObjectBase* definition = NumberStruct({{"jump", 32}});
    AddKeys(definition, "left", {37, 65});
    AddKeys(definition, "right", {39, 68});
    ASSERT_EQ(Call("rollback_define_input", {Struct(definition)}), "");
    // Labels play no part in the order. The five keys take one bit each, 32 at bit 0 up to 68 at
    // bit 4, so one byte is enough.
    EXPECT_EQ(Keys(), (std::vector<int32_t>{32, 37, 39, 65, 68}));
    EXPECT_EQ(g_RollbackInputs.inputSize, 1);
    EXPECT_NE(TakeConsole().find("Pushing 'jump' with keycode '32' to input definition, size "),
              std::string::npos);
    // Bit 3 is key 65, the second key of "left".
    Frames({0}, {1u << 3});
    EXPECT_EQ(Read("left"), 1);
    // The bit was clear in the previous frame, so this also counts as pressed.
    EXPECT_EQ(Read("left_pressed"), 1);
    EXPECT_EQ(Read("right"), 0);
    EXPECT_EQ(Read("jump"), 0);
    // Held last frame, released now.
    Frames({1u << 0}, {0});
    EXPECT_EQ(Read("jump"), 0);
    EXPECT_EQ(Read("jump_pressed"), 0);
    EXPECT_EQ(Read("jump_released"), 1);
    EXPECT_EQ(Call("rollback_define_input", {Num(3)}), ""); // not a struct: ignored
    // The ignored call leaves the earlier five keys in place.
    EXPECT_EQ(Keys().size(), 5u);
}

TEST_F(InputTest, MalformedDefinitionsAreRefused) {
    // Two labels may not share a key, even though one label may have several.
    VVObjectBase* twice = NumberStruct({{"a", 65}, {"b", 65}});
    EXPECT_EQ(Call("rollback_define_input", {Struct(twice)}),
              "Input definition contains constant 65 twice which is not allowed.");
    VVObjectBase* text = NumberStruct({});
    text->AddString("fire", "x", 0);
    EXPECT_EQ(Call("rollback_define_input", {Struct(text)}),
              "Input definition with label fire is not a real value or array of reals.");
    VVObjectBase* empty = NumberStruct({});
    EXPECT_EQ(Call("rollback_define_input", {Struct(empty)}), "Empty input definition.");
    VVObjectBase* wide = NumberStruct({});
    // 64 + 28 + 36 pointer and axis bits and 113 keys: one bit over a player's 30 bytes.
    AddKeys(wide, "pointer", {40960, 40961, 40962, 40963, 32785, 32786, 32787, 32788});
    // Keys 1000 to 1112 add 113 bits to the 128 above. With one key fewer the definition would
    // need exactly 240 bits, the limit.
    for (int32_t key = 1000; key < 1113; ++key)
        wide->AddReal(("k" + std::to_string(key)).c_str(), key, 0);
    EXPECT_EQ(Call("rollback_define_input", {Struct(wide)}),
              "Input definition needs 241 bits but a player's input holds at most 240.");
    // None of the refused definitions left anything behind, not even the keys read before the
    // fault was found.
    EXPECT_TRUE(g_RollbackInputs.definitions.empty());
    EXPECT_EQ(Call("rollback_define_mock_input", {Num(1), Struct(NumberStruct({}))}),
              "Empty mock input definition for player_id 1.");
    EXPECT_EQ(Call("rollback_define_mock_input", {Num(1), Struct(text)}),
              "Mock definition contains non-real value.");
}

TEST_F(InputTest, WideKeysStoreTheirValueHighestBitFirst) {
    // One axis (9 bits) and one key (1 bit): two bytes.
    ASSERT_EQ(Call("rollback_define_input", {Struct(NumberStruct({{"aim", 32785}, {"go", 32}}))}),
              "");
    EXPECT_EQ(g_RollbackInputs.inputSize, 2);
    // Key 32 sorts first and takes bit 0, so the axis starts at bit 1 and ends at bit 9, in the
    // second byte.
    EXPECT_EQ(Keys(), (std::vector<int32_t>{32, 32785}));
    const struct {
        uint32_t encoded;
        // An axis is stored as 0 to 500 with its centre at 250, so it reads as (encoded - 250) /
        // 250: 500 gives 1 and 0 gives -1.
        double read;
    } kAxis[] = {{250, 0.0}, {500, 1.0}, {0, -1.0}};
    for (const auto& c : kAxis) {
        std::vector<uint8_t> bits(2, 0);
        RollbackBits_Write(bits.data(), 1, 9, c.encoded);
        Frames({0, 0}, bits);
        EXPECT_DOUBLE_EQ(Read("aim"), c.read) << c.encoded;
    }
    // 500 is 111110100 from position 1: its highest bit at the lowest position.
    std::vector<uint8_t> bits(2, 0);
    RollbackBits_Write(bits.data(), 1, 9, 500);
    // The nine digits go to positions 1 to 9. Positions 1 to 5 and 7 are set, and the two zeros at
    // the end fall into the second byte.
    EXPECT_EQ(bits[0], 0b10111110);
    EXPECT_EQ(bits[1], 0b00000000);
    // Written over the same nine bits, 1 has its only set digit at position 9, which is bit 1 of
    // the second byte. The first byte going back to 0 shows that a write also clears old bits.
    RollbackBits_Write(bits.data(), 1, 9, 1);
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[1], 0b00000010);
    // The new definition replaces the old one, so this 8-bit key starts at position 0. It has no
    // negative side and reads as encoded / 250, here 125 / 250 = 0.5.
    ASSERT_EQ(Call("rollback_define_input", {Struct(NumberStruct({{"brake", 32775}}))}), "");
    std::vector<uint8_t> trigger(1, 0);
    RollbackBits_Write(trigger.data(), 0, 8, 125);
    Frames({0}, trigger);
    EXPECT_DOUBLE_EQ(Read("brake"), 0.5);
    EXPECT_EQ(Rollback_KeyWidth(40962), 14);
    EXPECT_EQ(Rollback_KeyWidth(40960), 32);
}

TEST_F(InputTest, TheDefaultDefinitionAndTheLocalKeyboard) {
    Rollback_DefineDefaultInput();
    EXPECT_EQ(Keys(), (std::vector<int32_t>{32, 37, 38, 39, 40, 65, 67, 68, 83, 87, 88, 90}));
    // Twelve keys of one bit each need two bytes.
    EXPECT_EQ(g_RollbackInputs.inputSize, 2);
    Rollback_SetupInputBuffers(1);
    // The key event shows in the sampled input only after the frame update, so the update must
    // come before the encoding.
    IO_OnKeyDown(68, 0, false);
    IO_UpdateFrame();
    const std::vector<uint8_t>& local = Rollback_EncodeLocalInput();
    // Key 68 is the eighth in the sorted list, so it sets bit 7 of the first byte.
    EXPECT_EQ(local, (std::vector<uint8_t>{1u << 7, 0}));
    EXPECT_EQ(Read("d", 0), 0); // nothing synchronized yet
    // The built-in checks that the game has started, while Read goes past that check by calling
    // Rollback_GetInput directly.
    EXPECT_EQ(Call("rollback_get_input", {Num(0)}),
              "Do not read player input before the game has started. Call to "
              "rollback_get_input().");
}

TEST_F(InputTest, AMockDefinitionReadsTheLocalKeysOnlyInASyncTest) {
    ASSERT_EQ(Call("rollback_define_mock_input", {Num(1), Struct(NumberStruct({{"jump", 87}}))}),
              "");
    EXPECT_NE(TakeConsole().find("Pushing 'jump' with keycode '87' to mock input definition for "
                                 "player_id 1.\n"),
              std::string::npos);
    ASSERT_EQ(Call("rollback_define_input", {Struct(NumberStruct({{"jump", 32}}))}), "");
    Rollback_SetupInputBuffers(2);
    IO_OnKeyDown(87, 0, false);
    IO_UpdateFrame();
    // Player 1 has a mock definition, so in a sync test its jump follows the local key 87 and not
    // the synchronized bytes, which are still zero.
    EXPECT_EQ(Read("jump", 1, true), 1);
    EXPECT_EQ(Read("jump_pressed", 1, true), 1);
    EXPECT_EQ(Read("jump", 1, false), 0);
    // Player 0 has no mock definition and reads its synchronized input even in a sync test.
    EXPECT_EQ(Read("jump", 0, true), 0);
    // Clearing the buffers also drops the mock definitions, but the real definition stays.
    Rollback_ClearInputBuffers();
    EXPECT_TRUE(g_RollbackInputs.mock.empty());
    EXPECT_EQ(g_RollbackInputs.definitions.size(), 1u);
}

} // namespace
