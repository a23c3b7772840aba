// WideToNarrow keeps the low byte of each UTF-16 code unit and ends with a zero.
#include "runner/core/util/wide_to_narrow.h"

#include "runner/core/memory/memory_manager.h"

#include <gtest/gtest.h>

#include <string>

TEST(WideToNarrow, LowBytesAndTerminator) {
    struct Case {
        const char16_t* wide;
        std::string narrow;
    } cases[] = {
        {u"", std::string()},
        {u"Hello", "Hello"},
        {u"caf\u00e9", "caf\xe9"},
        {u"\u0141\u20AC\U0001F600", std::string("\x41\xAC\x3D\x00", 4)},
    };
    for (const Case& c : cases) {
        // Counts UTF-16 code units, not characters: U+1F600 is the pair D83D DE00, which narrows
        // to 3D 00. That zero is data, so the length has to come from the wide text; strlen on the
        // result would give 3 instead of 4.
        size_t length = std::char_traits<char16_t>::length(c.wide);
        char* narrow = WideToNarrow(c.wide);
        ASSERT_NE(narrow, nullptr);
        EXPECT_EQ(std::string(narrow, length), c.narrow);
        EXPECT_EQ(narrow[length], '\0');
        MM_FREE(narrow);
    }
    EXPECT_EQ(WideToNarrow(nullptr), nullptr);
}
