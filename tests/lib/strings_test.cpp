// The string built-ins: text of values and placeholder formatting, access by character and by
// byte, searches, editing, case, trimming, splitting (against Python), joining and iteration.
#include "tests/lib/lib_test_util.h"
#include "tests/support/hex_text.h"
#include "tests/support/python_run.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Recorder is a plain function with no object to write to, so it reports through this global.
// SetUp empties it, and ForeachVisitsTheRange clears it between checked calls so that a comparison
// sees the entries of one call.
std::vector<std::string> g_calls;

// Records its arguments as "(a, b)".
void Recorder(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // Show quotes strings and leaves numbers bare, so an entry such as "('c', 3)" also tells the
    // kinds of the arguments apart. The result slot is left untouched.
    std::string text = "(";
    // The separator goes before each argument but the first, so no trailing comma needs removing,
    // and a call without arguments is recorded as "()".
    for (int32_t i = 0; i < argc; ++i)
        text += (i ? ", " : "") + Show(&args[i]);
    g_calls.push_back(text + ")");
}

class StringsTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        g_calls.clear();
    }
    // A string result's raw text ("<kind>" for other kinds).
    template <typename... T> std::string Raw(const char* name, const T&... values) {
        // Brackets keep a wrong kind from passing by accident: a built-in that returned the number
        // 5 instead of the text "5" gives "<5>" here and fails the comparison.
        const RValue* r = Call(name, values...);
        return r->Kind() == VALUE_STRING ? TextOf(r) : "<" + Show(r) + ">";
    }
};

TEST_F(StringsTest, StringOfValuesAndPlaceholders) {
    EXPECT_EQ(Raw("string", 5), "5");
    // A number with a fraction is written with two decimals, 0.5 as "0.50" and 1/3 as "0.33",
    // while the whole number 5 above has no decimal point.
    EXPECT_EQ(Raw("string", 0.5), "0.50");
    EXPECT_EQ(Raw("string", 1.0 / 3), "0.33");
    EXPECT_EQ(Raw("string", Undefined()), "undefined");
    EXPECT_EQ(Raw("string", Arr(1, "a")), "[ 1,\"a\" ]");
    // Placeholders are filled in when the first argument is a string. For other kinds the further
    // arguments are ignored.
    EXPECT_EQ(Raw("string", 7, "ignored"), "7");
    EXPECT_EQ(Raw("string"), "");
    EXPECT_EQ(Raw("string", "{0} and {1}{0}", "a", "b"), "a and ba");
    // An index with no matching argument stays in the text as it was written, braces included.
    EXPECT_EQ(Raw("string", "{2}", "x"), "{2}");
    // The digits are read as one number: {10} takes the argument at index 10, "ten", and not
    // argument 1 followed by a 0.
    EXPECT_EQ(Raw("string", "{0}{1}{10}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"), "01ten");
    // Braces without a plain index between them are ordinary text, so "{a}" and the unclosed "{"
    // at the end survive while the inner {0} becomes 2.50.
    EXPECT_EQ(Raw("string", "{ {0} }{a}{", 2.5), "{ 2.50 }{a}{");
    EXPECT_EQ(Raw("string", "\xC3\xA9{0}\xE2\x82\xAC", "x"), "\xC3\xA9x\xE2\x82\xAC");
    EXPECT_EQ(TakeError(), "");
    Call("string", Unset());
    EXPECT_EQ(TakeError(), "STRING argument is unset");
}

// An error that ends the writing of an array after the text block has moved leaves the
// builder with the moved block, not the one given back.
TEST_F(StringsTest, AnErrorInsideAnArrayLeavesTheTextBlockSound) {
    Variable_ResetNameTables(0, 0); // the script runtime is up: errors are thrown
    const std::string longText(300, 'x');
    // The order of the elements matters: the 300 characters are written first and make the text
    // block move, and then the unset element raises the error with the array half written.
    Call("string", Arr(longText.c_str(), Unset()));
    EXPECT_EQ(TakeError(), "STRING argument is unset");
    // A second conversion goes through the same builder, so the plain result shows that nothing of
    // the broken-off array is left in it.
    EXPECT_EQ(Raw("string", Arr(1, "a")), "[ 1,\"a\" ]");
}

TEST_F(StringsTest, StringFormatAndStringExt) {
    // The first number is the width of the part before the decimal point, not of the whole text: 5
    // places, the point and 2 decimals make 8 characters, four of them leading spaces.
    EXPECT_EQ(Raw("string_format", 3.14159, 5, 2), "    3.14");
    EXPECT_EQ(Raw("string_format", 12.7, 4, 0), "  13");
    EXPECT_EQ(Raw("string_format", 1.5, 0, 3), "1.500");
    // A negative number of decimals counts as none. The width is a minimum, so "-2" is not cut
    // down to one character.
    EXPECT_EQ(Raw("string_format", -2.25, 1, -1), "-2");
    EXPECT_EQ(Raw("string_format", "as is", 9, 9), "as is");
    // 1e300 has 301 digits before the point; with the point and two decimals that makes 304
    // characters.
    EXPECT_EQ(Raw("string_format", 1e300, 0, 2).size(), 304u); // longer than 255 bytes
    EXPECT_EQ(Raw("string_ext", "{1}-{0}-{1}", Arr("a", 2)), "2-a-2");
    EXPECT_EQ(Raw("string_ext", "{0}", EmptyArray()), "{0}");
    EXPECT_EQ(TakeError(), "");
    Call("string_ext", 5, Arr(1));
    EXPECT_EQ(TakeError(), "string_ext :: argument 0 is not a string");
    Call("string_ext", "{0}", 5);
    EXPECT_EQ(TakeError(), "string_ext :: argument 1 is not an array");
}

TEST_F(StringsTest, CharactersCodesAndHashNewlines) {
    EXPECT_EQ(Raw("chr", 8364), "\xE2\x82\xAC");
    EXPECT_EQ(Raw("chr", 0x1F600), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Raw("chr", 0), "");
    EXPECT_EQ(Raw("chr", 65.9), "A");
    // The code is reduced to its low byte: 0x141 becomes 0x41, "A". In the same way 256 becomes 0,
    // which gives an empty string.
    EXPECT_EQ(Raw("ansi_char", 0x141), "A");
    // The result is the single byte 0xE9 and not the two-byte UTF-8 form that chr would give for
    // that code.
    EXPECT_EQ(Raw("ansi_char", 0xE9), "\xE9");
    EXPECT_EQ(Raw("ansi_char", 256), "");
    EXPECT_EQ(Number("ord", "\xE2\x82\xAC"), 8364);
    EXPECT_EQ(Number("ord", ""), 0);
    EXPECT_EQ(Number("ord", "abc"), 97);
    // A bare # becomes carriage return and line feed, while a backslash before it is dropped and
    // leaves a literal #.
    EXPECT_EQ(Raw("string_hash_to_newline", "a#b\\#c"), "a\r\nb#c");
    // Of two backslashes before a #, the first stays and the second escapes the #. The # at the
    // very end still becomes a line break.
    EXPECT_EQ(Raw("string_hash_to_newline", "\\\\#\xC3\xA9#"), "\\#\xC3\xA9\r\n");
}

TEST_F(StringsTest, LengthAndAccessByCharacterAndByte) {
    const char* hello = "h\xC3\xA9llo";
    EXPECT_EQ(Number("string_length", hello), 5);
    EXPECT_EQ(Number("string_byte_length", hello), 6);
    EXPECT_EQ(Number("string_length", 123.456), 6); // the text '123.46'
    EXPECT_EQ(Raw("string_char_at", hello, 2), "\xC3\xA9");
    // Reading by character counts from 1, and 0 is taken as the first character. An index past the
    // end gives an empty string instead of the last character.
    EXPECT_EQ(Raw("string_char_at", hello, 0), "h");
    EXPECT_EQ(Raw("string_char_at", hello, 6), "");
    EXPECT_EQ(Raw("string_char_at", "", 1), "");
    // The position just behind the text gives 0, as a terminator would, and positions further out
    // give -1. Below the start the index is raised to the first character.
    EXPECT_EQ(Number("string_ord_at", "abc", 4), 0);
    EXPECT_EQ(Number("string_ord_at", "abc", 5), -1);
    EXPECT_EQ(Number("string_ord_at", "abc", -3), 97);
    EXPECT_EQ(Number("string_ord_at", hello, 2), 0xE9);
    EXPECT_EQ(Number("string_byte_at", hello, 2), 0xC3);
    EXPECT_EQ(Number("string_byte_at", "abc", 0), 97);
    // Unlike string_ord_at, reading a byte past the end falls back to the last byte, here 99 for
    // "c".
    EXPECT_EQ(Number("string_byte_at", "abc", 10), 99);
    EXPECT_EQ(Number("string_byte_at", "", 1), 0);
    // The value is stored as its low byte, so 0x142 writes 0x42, "B".
    EXPECT_EQ(Raw("string_set_byte_at", "abc", 2, 0x142), "aBc");
    EXPECT_EQ(TakeError(), "");
    // Writing does not clamp as reading does: for three bytes the valid positions are 1 to 3, and
    // the nearest positions on both sides are errors.
    for (int index : {0, 4}) {
        Call("string_set_byte_at", "abc", index, 65);
        EXPECT_EQ(TakeError(), "string_set_byte_at : index beyond end of string") << index;
    }
}

TEST_F(StringsTest, SearchesTable) {
    // Positions count characters from 1, and 0 means not found. In "h\xC3\xA9llo" the first "l" is
    // therefore at 3, although it is the fourth byte. The backward searches look from the start
    // position towards the front, so the last "a" of "aXa" seen from 2 is at 1. string_count lets
    // matches overlap: "aa" occurs in "aaaa" at 1, 2 and 3.
    const struct {
        const char* name;
        const char* sub;
        const char* text;
        // The marker must be a value no row tests as a real start; -1 and 0 are already in use.
        int start; // -99: no start argument
        double expected;
    } cases[] = {
        {"string_pos", "", "abc", -99, 1},
        {"string_pos", "c", "abc", -99, 3},
        {"string_pos", "l", "h\xC3\xA9llo", -99, 3},
        {"string_pos", "x", "abc", -99, 0},
        {"string_pos", "abcd", "abc", -99, 0},
        {"string_pos_ext", "a", "aXa", 2, 3},
        {"string_pos_ext", "a", "aXa", 0, 1},
        {"string_pos_ext", "a", "aXa", -1, 0},
        {"string_pos_ext", "", "abc", 10, 4},
        {"string_pos_ext", "c", "abc", 10, 0},
        {"string_last_pos", "a", "aXa", -99, 3},
        {"string_last_pos", "", "abc", -99, 3},
        {"string_last_pos", "a", "", -99, 0},
        {"string_last_pos", "\xC3\xA9", "\xC3\xA9x\xC3\xA9y", -99, 3},
        {"string_last_pos_ext", "c", "abc", 10, 3},
        {"string_last_pos_ext", "c", "abc", 0, 0},
        {"string_last_pos_ext", "a", "aXa", 2, 1},
        {"string_last_pos_ext", "", "abc", 10, 4},
        {"string_count", "aa", "aaaa", -99, 3},
        {"string_count", "", "abc", -99, 3},
        {"string_count", "\xC3\xA9",
         "\xC3\xA9"
         "a\xC3\xA9",
         -99, 2},
        {"string_count", "abcd", "abc", -99, 0},
    };
    for (const auto& c : cases) {
        // The _ext functions take the start as a third argument, so a row with the marker must be
        // called with two arguments, not with -99 passed along.
        double got =
            c.start == -99 ? Number(c.name, c.sub, c.text) : Number(c.name, c.sub, c.text, c.start);
        EXPECT_EQ(got, c.expected) << c.name << "('" << c.sub << "', '" << c.text << "')";
    }
    EXPECT_EQ(Text("string_starts_with", "abc", "ab"), "true");
    EXPECT_EQ(Text("string_starts_with", "abc", "abcd"), "false");
    EXPECT_EQ(Text("string_starts_with", "abc", ""), "true");
    EXPECT_EQ(Text("string_ends_with", "abc", "bc"), "true");
    EXPECT_EQ(Text("string_ends_with", "abc", "ab"), "false");
    EXPECT_EQ(Text("string_ends_with", "c", "abc"), "false");
}

TEST_F(StringsTest, EditingTable) {
    // A negative start counts from the end, and a negative count for string_delete runs backwards
    // from the start, which is itself included. Deleting -2 from position 3 of "abcdef" removes
    // "c" and "b" and leaves "adef"; -10 from position -2 removes "e" and the four before it and
    // leaves "f". For string_copy a negative count gives an empty string.
    const struct {
        const char* name;
        const char* a;
        const char* b;
        double i, k;
        const char* expected;
    } cases[] = {
        {"string_copy", "abcdef", nullptr, 3, 2, "cd"},
        {"string_copy", "abcdef", nullptr, 3, -1, ""},
        {"string_copy", "abcdef", nullptr, 10, 2, ""},
        {"string_copy", "abcdef", nullptr, 0, 2, "ab"},
        {"string_copy", "h\xC3\xA9llo", nullptr, 2, 2, "\xC3\xA9l"},
        {"string_delete", "abcdef", nullptr, 3, 2, "abef"},
        {"string_delete", "abcdef", nullptr, -1, 1, "abcde"},
        {"string_delete", "abcdef", nullptr, 3, -2, "adef"},
        {"string_delete", "abcdef", nullptr, 10, 1, "abcdef"},
        {"string_delete", "abcdef", nullptr, 0, 1, "bcdef"},
        {"string_delete", "abcdef", nullptr, -2, -10, "f"},
        {"string_delete", "h\xC3\xA9llo", nullptr, 2, 1, "hllo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Raw(c.name, c.a, c.i, c.k), c.expected) << c.name << " " << c.i << " " << c.k;
    EXPECT_EQ(Raw("string_insert", "X", "abc", 10), "abcX");
    EXPECT_EQ(Raw("string_insert", "X", "abc", 0), "Xabc");
    // The literal is split because a hex escape takes in as many hex digits as follow: written
    // together, \xA9bc would be read as one oversized character.
    EXPECT_EQ(Raw("string_insert", "X",
                  "\xC3\xA9"
                  "bc",
                  2),
              "\xC3\xA9Xbc");
    // Matches are replaced from left to right without overlapping: two pairs become "b" and the
    // odd "a" is left over. string_count would find four matches here.
    EXPECT_EQ(Raw("string_replace_all", "aaaaa", "aa", "b"), "bba");
    EXPECT_EQ(Raw("string_replace", "aaaaa", "aa", "b"), "baaa");
    EXPECT_EQ(Raw("string_replace", "abc", "", "x"), "abc");
    EXPECT_EQ(Raw("string_replace_all", "a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(Raw("string_replace_all", "abc", "abcd", "x"), "abc");
    EXPECT_EQ(Raw("string_repeat", "ab", 3), "ababab");
    EXPECT_EQ(Raw("string_repeat", "ab", 0), "");
    EXPECT_EQ(Raw("string_repeat", "ab", -2), "");
    EXPECT_EQ(Raw("string_digits", "a1\xC3\xA9"
                                   "2 3"),
              "123");
    // The accented letter is dropped too; the filter keeps ASCII letters.
    EXPECT_EQ(Raw("string_letters", "a1\xC3\xA9"
                                    "2b"),
              "ab");
    EXPECT_EQ(Raw("string_lettersdigits", "a1\xC3\xA9_2b"), "a12b");
}

TEST_F(StringsTest, CaseMappingMatchesPythonOnTheBasicPlane) {
    EXPECT_EQ(Raw("string_lower", "\xC3\x80\xC3\x89"), "\xC3\xA0\xC3\xA9"); // ÀÉ -> àé
    EXPECT_EQ(Raw("string_upper", "stra\xC3\x9F"
                                  "e"),
              "STRA\xC3\x9F"
              "E");                                                         // ß has no 1:1 upper
    EXPECT_EQ(Raw("string_lower", "\xF0\x90\x90\x80"), "\xF0\x90\x90\x80"); // above U+FFFF
    EXPECT_EQ(Raw("string_upper", "\xE2\x84\xAA"), "\xE2\x84\xAA");         // Kelvin is upper
    EXPECT_EQ(Raw("string_lower", "\xE2\x84\xAA"), "k");                    // 3 bytes to 1

    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/utf8_reference.py", {"case"}, &output, &error))
        << error;
    std::istringstream lines(output);
    std::string text, lower, upper;
    // The script prints three hex fields: the text, its lower case and its upper case. Hex holds
    // no spaces, so each >> takes one whole field even where the text itself contains blanks or
    // line breaks.
    ASSERT_TRUE(lines >> text >> lower >> upper);
    std::string plain = FromHex(text);
    // EXPECT_TRUE around == does not print its operands, so a mismatch does not dump both texts
    // into the log.
    EXPECT_TRUE(Raw("string_lower", plain.c_str()) == FromHex(lower));
    EXPECT_TRUE(Raw("string_upper", plain.c_str()) == FromHex(upper));
}

TEST_F(StringsTest, TrimmingWhitespaceAndStringSets) {
    // Whitespace goes beyond ASCII: the three bytes at the end are the ideographic space U+3000,
    // and the no-break space U+00A0 is trimmed further down.
    EXPECT_EQ(Raw("string_trim", " \th\xC3\xA9llo\xE3\x80\x80"), "h\xC3\xA9llo");
    EXPECT_EQ(Raw("string_trim_start", "  a b  "), "a b  ");
    EXPECT_EQ(Raw("string_trim_end", "  a b  "), "  a b");
    EXPECT_EQ(Raw("string_trim", " \n\xC2\xA0 "), "");
    // A given array replaces the whitespace set, and its strings are stripped repeatedly in
    // whatever order they occur, so "xx" goes from the front and "xy" from the back.
    EXPECT_EQ(Raw("string_trim", "xxabcxy", Arr("x", "y")), "abc");
    EXPECT_EQ(Raw("string_trim_start", "xyxabc", Arr("xy", "x")), "abc");
    EXPECT_EQ(Raw("string_trim_end", "abcxyx", Arr("x", "y")), "abc");
    EXPECT_EQ(Raw("string_trim", "aab", Arr("", "a")), "b"); // an empty element never matches
    EXPECT_EQ(Raw("string_trim", "aaa", Arr("a")), "");
    EXPECT_EQ(TakeError(), "");
    // The messages are compared whole, so spacing counts: the string_trim_start row has no space
    // before its colons.
    const struct {
        const char* name;
        const char* error;
    } rows[] = {
        {"string_trim", "string_trim :: function expects either 1 or 2 arguments"},
        {"string_trim_start", "string_trim_start:: function expects either 1 or 2 arguments"},
        {"string_trim_end", "string_trim_end :: function expects either 1 or 2 arguments"},
    };
    for (const auto& row : rows) {
        Call(row.name, "a", Arr("a"), 3);
        EXPECT_EQ(TakeError(), row.error);
        Call(row.name);
        EXPECT_EQ(TakeError(), row.error);
        // One element that is not a string is enough to have the whole array refused.
        Call(row.name, "a", Arr("a", 1));
        EXPECT_EQ(TakeError(),
                  std::string(row.name) + " :: argument1 should be an array of strings");
        Call(row.name, "a", "a");
        EXPECT_EQ(TakeError(), std::string(row.name) + " :: argument 1 is not an array");
    }
}

TEST_F(StringsTest, SplitWorkedValues) {
    EXPECT_EQ(Text("string_split", "a,,b", ","), "['a', '', 'b']");
    EXPECT_EQ(Text("string_split", "a,,b", ",", true), "['a', 'b']");
    // The last argument limits the number of splits, not of pieces: one split gives two pieces,
    // and the second keeps its delimiter.
    EXPECT_EQ(Text("string_split", "a,,b", ",", false, 1), "['a', ',b']");
    // A dropped empty piece still uses up a split. The first comma is the one split allowed, its
    // empty piece is removed, and the remaining "," stays whole.
    EXPECT_EQ(Text("string_split", ",,", ",", true, 1), "[',']");
    EXPECT_EQ(Text("string_split", "abc", ""), "['abc']");
    EXPECT_EQ(Text("string_split", 123, ""), "[123]"); // the argument itself
    EXPECT_EQ(Text("string_split", "a,b", ",", false, 0), "['a,b']");
    EXPECT_EQ(Text("string_split", "", ","), "['']");
    EXPECT_EQ(Text("string_split", "", ",", true), "[]");
    EXPECT_EQ(Text("string_split_ext", "a, b;c", Arr("", ", ", ";")), "['a', 'b', 'c']");
    // At the same position the delimiter listed first wins, not the longest. ";" is found twice,
    // which leaves an empty piece between the two.
    EXPECT_EQ(Text("string_split_ext", "a;;b", Arr(";", ";;")), "['a', '', 'b']");
    EXPECT_EQ(Text("string_split_ext", "a;b", Arr("")), "['a;b']");
    EXPECT_EQ(Text("string_split_ext", "a1b2c", Arr(1, 2), false, 1), "['a', 'b2c']");
    EXPECT_EQ(TakeError(), "");
    Call("string_split_ext", "a", ",");
    EXPECT_EQ(TakeError(), "string_split_ext :: argument 1 is not an array");

    // New arrays carry the current owner stamp.
    g_ArrayOwnerStamp = 77;
    const RValue* pieces = Call("string_split", "a b", " ");
    // The stamp was changed just before the call, so 77 can come only from the global's value at
    // that moment.
    EXPECT_EQ(pieces->pRefArray->ownerStamp, 77);
}

TEST_F(StringsTest, SplitMatchesPython) {
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/split_reference.py", {}, &output, &error)) << error;
    std::istringstream lines(output);
    std::string line;
    int cases = 0;
    // Reading by line gives each case its own stream, so a line with too few fields cannot borrow
    // from the next case.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string text, delimiter, piece;
        int remove = 0, count = 0;
        double most = 0;
        fields >> text >> delimiter >> remove >> most >> count;
        // The expected text is built in the form that Text gives for an array, so one string
        // comparison covers both the number and the content of the pieces. A count of 0 leaves
        // "[]".
        std::string expected = "[";
        for (int i = 0; i < count && fields >> piece; ++i)
            expected += (i ? ", '" : "'") + FromHex(piece) + "'";
        expected += "]";
        std::string t = FromHex(text), d = FromHex(delimiter);
        EXPECT_EQ(Text("string_split", t.c_str(), d.c_str(), Bool(remove != 0), most), expected)
            << line;
        ++cases;
    }
    // Without this count an empty output from the script would skip the loop and let the test pass
    // with nothing compared.
    EXPECT_EQ(cases, 300);
}

TEST_F(StringsTest, JoinAndConcat) {
    EXPECT_EQ(Raw("string_join", "-", 1, 2, 3), "1-2-3");
    EXPECT_EQ(Raw("string_join", "-"), "");
    EXPECT_EQ(Raw("string_join", ", ", "a"), "a");
    EXPECT_EQ(Raw("string_join_ext", "-", Arr("a", "b", "c"), 1), "b-c");
    // Offset -1 is the last element, and a negative length walks towards the front, so the pieces
    // are joined in reverse order.
    EXPECT_EQ(Raw("string_join_ext", "-", Arr("a", "b", "c"), -1, -2), "c-b");
    EXPECT_EQ(Raw("string_join_ext", "-", EmptyArray()), "");
    EXPECT_EQ(Raw("string_concat", "a", 1, "b", 0.5), "a1b0.50");
    EXPECT_EQ(Raw("string_concat_ext", Arr("a", "b", "c"), -1, -2), "cb");
    EXPECT_EQ(Raw("string_concat_ext", Arr("a", "b", "c"), 5, -2), "cb"); // starts at the last
    EXPECT_EQ(Raw("string_concat_ext", Arr("a", "b", "c"), 1, 100), "bc");
    EXPECT_EQ(Raw("string_concat_ext", EmptyArray(), 0, -3), "");
    EXPECT_EQ(TakeError(), "");
    Call("string_concat");
    EXPECT_EQ(TakeError(), "string_concat :: needs at least 1 argument to operate on");
    Call("string_concat_ext", 5);
    // The error names string_build_ext and not the called function. The argument number does
    // follow the caller: the array is argument 0 here and argument 1 of string_join_ext, behind
    // the separator.
    EXPECT_EQ(TakeError(), "string_build_ext :: argument 0 is not an array");
    Call("string_join_ext", "-", 5);
    EXPECT_EQ(TakeError(), "string_build_ext :: argument 1 is not an array");
}

TEST_F(StringsTest, ForeachVisitsTheRange) {
    // The returned value stands for the registered function and is what the script side would pass
    // as a callback.
    TV recorder = AddFunction("test_recorder", Recorder);
    // A start of 3 and a length of -2 visit "c" and then "b". The callback receives the character
    // and its position from 1.
    Call("string_foreach", "abc", recorder, 3, -2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"('c', 3)", "('b', 2)"}));
    g_calls.clear();
    Call("string_foreach", "a\xC3\xA9", recorder);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"('a', 1)", "('\xC3\xA9', 2)"}));
    g_calls.clear();
    // A length reaching beyond the front stops at the first character.
    Call("string_foreach", "abc", recorder, -1, -10);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"('c', 3)", "('b', 2)", "('a', 1)"}));
    g_calls.clear();
    Call("string_foreach", "abc", recorder, 10, -1); // a start past the end begins at the last
    EXPECT_EQ(g_calls, (std::vector<std::string>{"('c', 3)"}));
    g_calls.clear();
    Call("string_foreach", "abc", recorder, 0, 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"('a', 1)", "('b', 2)"}));
    EXPECT_EQ(Call("string_foreach", "abc", recorder)->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(TakeError(), "");
    Call("string_foreach", "abc", "not a function");
    EXPECT_EQ(TakeError(), "string_foreach :: argument 1 is neither a method or a function");
}

} // namespace
