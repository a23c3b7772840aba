// Integer text in any radix, and the typed constants of the instruction stream.
#include "runner/code/interpreter/immediate_read.h"
#include "runner/core/text/int_to_string.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Checks how integers become text and how typed constants are read from a byte stream. In the
// first test, radix 10 alone writes a minus sign: -1 in radix 16 is the text of its 32 bits, and a
// radix outside 2 to 36 gives empty text. The second test packs constants back to back and reads
// them in order, each read starting where the last one ended.
TEST(IntToString, RadixAndSign) {
    struct Case {
        int32_t n;
        int32_t radix;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, "0"},
        {-42, 10, "-42"},
        {INT_MIN, 10, "-2147483648"},
        {255, 16, "ff"},
        {-1, 16, "ffffffff"},
        {5, 2, "101"},
        {35, 36, "z"},
        {-1, 2, "11111111111111111111111111111111"},
        {7, 1, ""},
        {7, 37, ""},
    };
    for (const Case& c : cases) {
        // The longest text is 32 binary digits and the terminator, 33 characters.
        char buffer[34];
        EXPECT_STREQ(IntToString(c.n, buffer, c.radix), c.text) << c.n << " radix " << c.radix;
    }
}

// Appends the value's bytes as they lie in memory, without padding or alignment.
template <class T> void Put(std::vector<uint8_t>& bytes, T value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

TEST(ImmediateRead, EachTypeReadsItsWidthIntoItsKind) {
    CountedString record{nullptr, 1, 0};
    RValue whole{};
    whole.v32 = 77;
    whole.kind = VALUE_INT32;
    std::vector<uint8_t> bytes;
    Put(bytes, 2.5);
    Put(bytes, 1.25f);
    Put(bytes, int32_t{-3});
    Put(bytes, int64_t{1} << 40);
    Put(bytes, int32_t{1});
    bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&whole),
                 reinterpret_cast<uint8_t*>(&whole) + 16);
    // The stream holds the address of the record, not its text, so the value read must point at
    // this very record.
    Put(bytes, &record);

    struct Step {
        int32_t type;
        size_t width;
        uint32_t kind;
        double number;
    };
    // The rows follow the order of the packing above. A number of 0 in the rows of types 5, 6 and
    // 9 is a filler that is not compared.
    const Step steps[] = {
        {0, 8, VALUE_REAL, 2.5},
        {1, 4, VALUE_REAL, 1.25},
        {2, 4, VALUE_REAL, -3},
        {3, 8, VALUE_REAL, std::ldexp(1.0, 40)},
        {4, 4, VALUE_BOOL, 1},
        {5, 16, VALUE_INT32, 0},
        {6, sizeof(void*), VALUE_STRING, 0},
        {9, 0, VALUE_UNDEFINED, 0},
    };
    // A wrong width in one step would shift the reads after it.
    const uint8_t* at = bytes.data();
    for (const Step& s : steps) {
        RValue v{};
        const uint8_t* next = Immediate_Read(&v, s.type, at);
        EXPECT_EQ(static_cast<size_t>(next - at), s.width) << "type " << s.type;
        EXPECT_EQ(v.Kind(), s.kind) << "type " << s.type;
        if (s.kind == VALUE_REAL || s.kind == VALUE_BOOL) {
            EXPECT_EQ(v.val, s.number) << "type " << s.type;
        }
        if (s.type == 5) {
            EXPECT_EQ(v.v32, 77);
        }
        if (s.type == 6) {
            EXPECT_EQ(v.pRefString, &record);
        }
        at = next;
    }
    // The widths must add up to the whole stream; type 9 takes no bytes.
    EXPECT_EQ(at, bytes.data() + bytes.size());

    // Type 7 consumes nothing and leaves the value as it was.
    RValue untouched{};
    untouched.kind = VALUE_INT32;
    EXPECT_EQ(Immediate_Read(&untouched, 7, at), at);
    EXPECT_EQ(untouched.Kind(), VALUE_INT32);
}

} // namespace
