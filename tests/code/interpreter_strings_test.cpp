// Typed string operands of the interpreter, with strings pushed from the data file's string
// table: add and multiply beside numbers and strings, the six typed comparisons of strings and of
// a string against a number, and conversions of a string to every type; each program runs in the
// fast loop and in the debug loop.
#include "runner/core/values/rvalue.h"
#include "tests/code/interpreter_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace interpreter_tests;

constexpr uint32_t kAny = 0xFFFFFF;

struct Typed {
    const char* code;     // ends with one value on the stack, returned
    const char* expected; // the result as text, or the error's message
    uint32_t kind;        // the result's kind, kAny for an error
};

class TypedStrings : public InterpreterTest {
  protected:
    void Check(const Typed* cases, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const Typed& c = cases[i];
            SCOPED_TRACE(c.code);
            Load(std::string(".code main\n") + c.code + "\nret.v\n");
            for (const bool debugLoop : {false, true}) {
                SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
                const std::string error = RunRowIn(debugLoop, 0);
                EXPECT_EQ(error.empty() ? ResultText() : error, c.expected);
                if (c.kind != kAny && error.empty()) {
                    EXPECT_EQ(result.Kind(), c.kind);
                }
            }
        }
    }
};

TEST_F(TypedStrings, AddJoinsStringsAndAddsAStringReadForItsNumberPartner) {
    const Typed cases[] = {
        // (.s, .s) and string variables: the left text, then the right
        {"push.s \"ab\"\npush.s \"cd\"\nadd.s.s\nconv.s.v", "abcd", VALUE_STRING},
        {"push.s \"ab\"\nconv.s.v\npush.s \"cd\"\nconv.s.v\nadd.v.v", "abcd", VALUE_STRING},
        {"push.s \"ab\"\npush.s \"cd\"\nadd.s.s\npush.s \"abcd\"\nset.s.s eq\nconv.b.v", "true",
         VALUE_BOOL},
        // (.d, .s): the parsed real truncated to an integer, added to the left
        {"push.d 1.5\npush.s \"2.9\"\nadd.s.d\nconv.d.v", "3.5", VALUE_REAL},
        {"push.d 1.5\nconv.d.v\npush.s \"2.9\"\nconv.s.v\nadd.v.v", "3.5", VALUE_REAL},
        {"push.d 1\npush.s \"x\"\nadd.s.d\nconv.d.v", "unable to convert string \"x\" to float",
         kAny},
        // (.i, .s): the low 32 bits of the integer text plus the left, wrapping
        {"push.i 5\npush.s \"0x10\"\nadd.s.i\nconv.i.v", "21", VALUE_REAL},
        {"push.i 2147483647\npush.s \"1\"\nadd.s.i\nconv.i.v", "-2147483648", VALUE_REAL},
        {"push.i 1\npush.s \"4294967297\"\nadd.s.i\nconv.i.v", "2", VALUE_REAL},
        {"push.i 1\npush.s \"x\"\nadd.s.i\nconv.i.v", "unable to convert string \"x\" to int64",
         kAny},
        // (.l, .s): an int64
        {"push.l 5\npush.s \"0b101\"\nadd.s.l\nconv.l.v", "10", VALUE_INT64},
        {"push.l 5\nconv.l.v\npush.s \"7\"\nconv.s.v\nadd.v.v", "12", VALUE_INT64},
        // a string left of a number, or a bool beside a string
        {"push.s \"1\"\npush.d 1\nadd.d.s\nconv.d.v", "DoAdd :: Execution Error", kAny},
        {"push.s \"1\"\nconv.s.v\npush.d 1\nconv.d.v\nadd.v.v", "DoAdd :: Execution Error", kAny},
        {"push.b 1\npush.s \"1\"\nadd.s.b\nconv.s.v", "DoAdd :: Execution Error", kAny},
        // the general paths: primitive addition joins texts, numeric addition reads numbers
        {"push.d 1\npush.s \"a\"\nadd.s.d mode=1", "1a", VALUE_STRING},
        {"push.s \"a\"\npush.d 1\nadd.d.s mode=1", "a1", VALUE_STRING},
        {"push.d 1\npush.s \"a\"\nadd.s.d mode=1\npush.s \"1a\"\nconv.s.v\nset.v.v eq\nconv.b.v",
         "true", VALUE_BOOL},
        {"push.d 1\npush.s \"a\"\nadd.s.d mode=2", "NaN", VALUE_REAL},
        {"push.d 1\npush.s \"2.5\"\nadd.s.d mode=2", "3.5", VALUE_REAL},
    };
    Check(cases, std::size(cases));
}

TEST_F(TypedStrings, MultiplyRepeatsTheTextByItsNumberPartner) {
    const Typed cases[] = {
        {"push.d 3\npush.s \"ab\"\nmul.s.d\nconv.s.v", "ababab", VALUE_STRING},
        {"push.i 3\npush.s \"ab\"\nmul.s.i\npush.s \"ababab\"\nset.s.s eq\nconv.b.v", "true",
         VALUE_BOOL},
        {"push.d 2.9\npush.s \"ab\"\nmul.s.d\nconv.s.v", "abab", VALUE_STRING},
        {"push.l 2\npush.s \"ab\"\nmul.s.l\nconv.s.v", "abab", VALUE_STRING},
        {"push.d 2\nconv.d.v\npush.s \"ab\"\nconv.s.v\nmul.v.v", "abab", VALUE_STRING},
        {"push.d 0\npush.s \"ab\"\nmul.s.d\nconv.s.v", "", VALUE_STRING},
        {"push.d -1\npush.s \"ab\"\nmul.s.d\nconv.s.v", "", VALUE_STRING},
        {"push.s \"ab\"\npush.d 2\nmul.d.s\nconv.s.v", "DoMul :: Execution Error", kAny},
        {"push.s \"ab\"\npush.s \"ab\"\nmul.s.s\nconv.s.v", "DoMul :: Execution Error", kAny},
    };
    Check(cases, std::size(cases));
}

TEST_F(TypedStrings, ComparisonsOfTwoStringsFollowTheUnsignedByteOrder) {
    struct Pair {
        const char* left;
        const char* right;
        const char* answers; // lt, le, eq, ne, ge, gt
    };
    const Pair pairs[] = {
        {"a", "b", "110100"},
        {"b", "a", "000111"},
        {"ab", "ab", "011010"},
        {"ab", "abc", "110100"},
        // a byte above 0x7F orders after every ASCII letter
        {"\xC3\xA9", "z", "000111"},
    };
    const char* kinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};
    for (const Pair& p : pairs) {
        for (int k = 0; k < 6; ++k) {
            const std::string answer = p.answers[k] == '1' ? "true" : "false";
            const std::string left = std::string("push.s \"") + p.left + "\"\n";
            const std::string right = std::string("push.s \"") + p.right + "\"\n";
            const std::string end = std::string(" ") + kinds[k] + "\nconv.b.v";
            // the pair on the stack, and held in variables
            const std::string raw = left + right + "set.s.s" + end;
            const std::string held = left + "conv.s.v\n" + right + "conv.s.v\nset.v.v" + end;
            const Typed cases[] = {{raw.c_str(), answer.c_str(), VALUE_BOOL},
                                   {held.c_str(), answer.c_str(), VALUE_BOOL}};
            Check(cases, std::size(cases));
        }
    }
}

TEST_F(TypedStrings, AStringAgainstANumberIsReadForItsPartner) {
    const Typed cases[] = {
        // a real partner reads a real, an integer partner an integer text, a bool a bool text
        {"push.s \"2.5\"\npush.d 2.5\nset.d.s eq\nconv.b.v", "true", VALUE_BOOL},
        {"push.d 3\npush.s \"2.5\"\nset.s.d gt\nconv.b.v", "true", VALUE_BOOL},
        {"push.s \"10\"\npush.i 9\nset.i.s gt\nconv.b.v", "true", VALUE_BOOL},
        {"push.s \"0x1F\"\npush.i 31\nset.i.s eq\nconv.b.v", "true", VALUE_BOOL},
        {"push.l 31\npush.s \"0x1F\"\nset.s.l ge\nconv.b.v", "true", VALUE_BOOL},
        {"push.s \"true\"\npush.b 1\nset.b.s eq\nconv.b.v", "true", VALUE_BOOL},
        {"push.s \"2.5\"\nconv.s.v\npush.d 2.5\nconv.d.v\nset.v.v le\nconv.b.v", "true",
         VALUE_BOOL},
        {"push.d 2\nconv.d.v\npush.s \"2.5\"\nconv.s.v\nset.v.v lt\nconv.b.v", "true", VALUE_BOOL},
        // a text that does not convert: unequal without a report, ordered with the report
        {"push.s \"abc\"\npush.d 1\nset.d.s eq\nconv.b.v", "false", VALUE_BOOL},
        {"push.s \"abc\"\npush.d 1\nset.d.s ne\nconv.b.v", "true", VALUE_BOOL},
        {"push.s \"abc\"\npush.d 1\nset.d.s lt\nconv.b.v",
         "unable to convert string \"abc\" to float", kAny},
        {"push.s \"abc\"\npush.i 1\nset.i.s gt\nconv.b.v",
         "unable to convert string \"abc\" to int64", kAny},
        {"push.s \"abc\"\npush.b 1\nset.b.s ge\nconv.b.v",
         "unable to convert string \"abc\" to bool", kAny},
    };
    Check(cases, std::size(cases));
}

TEST_F(TypedStrings, AStringConvertsToEveryType) {
    const Typed cases[] = {
        {"push.s \"2.5\"\nconv.s.d\nconv.d.v", "2.5", VALUE_REAL},
        {"push.s \"0b101\"\nconv.s.d\nconv.d.v", "5", VALUE_REAL},
        {"push.s \"x\"\nconv.s.d\nconv.d.v", "unable to convert string \"x\" to float", kAny},
        {"push.s \"0x1F\"\nconv.s.i\nconv.i.v", "31", VALUE_REAL},
        {"push.s \"-7\"\nconv.s.i\nconv.i.v", "-7", VALUE_REAL},
        {"push.s \"4294967297\"\nconv.s.i\nconv.i.v", "1", VALUE_REAL},
        {"push.s \"x\"\nconv.s.i\nconv.i.v", "unable to convert string \"x\" to int64", kAny},
        {"push.s \"0x1F\"\nconv.s.l\nconv.l.v", "31", VALUE_INT64},
        {"push.s \"TRUE\"\nconv.s.b\nconv.b.v", "true", VALUE_BOOL},
        {"push.s \"false\"\nconv.s.b\nconv.b.v", "false", VALUE_BOOL},
        {"push.s \"0.7\"\nconv.s.b\nconv.b.v", "true", VALUE_BOOL},
        {"push.s \"maybe\"\nconv.s.b\nconv.b.v", "unable to convert string \"maybe\" to bool",
         kAny},
        {"push.s \"ab\"\nconv.s.v", "ab", VALUE_STRING},
        {"push.s \"ab\"\nconv.s.s\nconv.s.v", "ab", VALUE_STRING},
        // a variable holding a string converts as the string does
        {"push.s \"0x1F\"\nconv.s.v\nconv.v.i\nconv.i.v", "31", VALUE_REAL},
        {"push.s \"2.5\"\nconv.s.v\nconv.v.d\nconv.d.v", "2.5", VALUE_REAL},
        // the general paths: to a bool by the script truth, to a number by the script number
        {"push.s \"a\"\nconv.s.v mode=1\nconv.b.v", "true", VALUE_BOOL},
        {"push.s \"\"\nconv.s.v mode=1\nconv.b.v", "false", VALUE_BOOL},
        {"push.s \"2.5\"\nconv.s.v mode=2", "2.5", VALUE_REAL},
    };
    Check(cases, std::size(cases));
}

// A float converts as a float: only the conversion to a double truncates it.
TEST_F(TypedStrings, AFloatTruncatesOnlyOnItsWayToADouble) {
    const Typed cases[] = {
        {"push.s \"2.5\"\nconv.s.f\nconv.f.d\nconv.d.v", "2", VALUE_REAL},
        {"push.s \"2.5\"\nconv.s.f\nconv.f.v", "2.5", VALUE_REAL},
        {"push.s \"0.75\"\nconv.s.f\nconv.f.b\nconv.b.v", "true", VALUE_BOOL},
        {"push.s \"2.5\"\nconv.s.f\nconv.f.s\nconv.s.v", "2.5", VALUE_STRING},
        {"push.s \"-2.5\"\nconv.s.f\nconv.f.i\nconv.i.v", "-2", VALUE_REAL},
    };
    Check(cases, std::size(cases));
}

} // namespace
