// The save files' JSON reader reads what Python's JSON reader reads, to the same values, and
// refuses what it refuses (Python held to standard JSON: no NaN or Infinity); each value's text
// as read stands alone as the same value.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/saves/json_tree.h"
#include "tests/support/python_run.h"

namespace {

// Two lower-case digits a byte, as Python's hex() writes them. Line breaks, zero bytes and broken
// UTF-8 can then pass through a file with one text a line.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // Without the cast a byte such as 0xe9 could be negative where char is signed, and would
        // index before the digits.
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// The value as the Python script below writes it: kinds by letter, numbers by their bits,
// strings and keys by their bytes, an object's keys sorted, each with the value it ends with.
std::string Canon(const CJsonTree& tree, const CJsonNode& node) {
    // Any change to the form written here must be made in the script's canon too, as the two texts
    // are compared letter by letter.
    switch (node.kind) {
    case JSON_NULL:
        return "n";
    case JSON_BOOL:
        return node.truth ? "t" : "f";
    case JSON_NUMBER: {
        // The script clamps whole numbers to 64 bits, so 9223372036854775808 must read as
        // i9223372036854775807. "-0" is a whole number and gives i0, while "-0.0" is a real and
        // keeps its sign.
        if (node.integer) return "i" + std::to_string(node.whole);
        // Comparing bits tells -0.0 from 0.0 and shows an error in the last place, which a printed
        // decimal could hide.
        uint64_t bits = 0;
        std::memcpy(&bits, &node.real, sizeof bits);
        char text[24];
        std::snprintf(text, sizeof text, "r%016llx", static_cast<unsigned long long>(bits));
        return text;
    }
    case JSON_STRING:
        return "s" + Hex(tree.Text(node));
    case JSON_ARRAY: {
        std::string canon = "a[";
        // The opening "a[" is two characters long, so a longer text means an element came before
        // and a comma is due.
        for (const CJsonNode* e = tree.First(node); e; e = tree.Next(node, *e))
            canon += (canon.size() > 2 ? "," : "") + Canon(tree, *e);
        return canon + "]";
    }
    case JSON_OBJECT: {
        // The map orders keys by their bytes, the same order the script gets by sorting the
        // encoded keys.
        std::map<std::string, std::string> members;
        // A key named twice is visited twice, but both visits ask Member for its value and the map
        // keeps one entry. {"a":1,"a":2} must give o{61:i2}, which also holds Member to the last
        // value.
        for (const CJsonNode* m = tree.First(node); m; m = tree.Next(node, *m))
            members[std::string(tree.Key(*m))] = Canon(tree, *tree.Member(node, tree.Key(*m)));
        std::string canon = "o{";
        for (const auto& [key, value] : members)
            canon += (canon.size() > 2 ? "," : "") + Hex(key) + ":" + value;
        return canon + "}";
    }
    }
    // Reached only by a kind outside the six above. The script never prints "?", so the comparison
    // fails.
    return "?";
}

// The text of every value read on its own is the same value.
void ExpectSourcesStandAlone(const CJsonTree& tree, const std::string& text) {
    // Covers the root and every nested value. A failed ASSERT leaves only this function, and the
    // calling test goes on with its next text.
    for (const CJsonNode& node : tree.Nodes()) {
        CJsonTree alone;
        ASSERT_TRUE(alone.Read(tree.Source(node))) << text << " at " << node.at;
        EXPECT_EQ(Canon(alone, *alone.Root()), Canon(tree, node)) << text << " at " << node.at;
    }
}

const char* const kPython = R"(
import json, struct, sys
sys.setrecursionlimit(10000)
def canon(v):
    if v is None: return 'n'
    if v is True: return 't'
    if v is False: return 'f'
    if isinstance(v, int): return 'i%d' % max(min(v, 2**63 - 1), -2**63)
    if isinstance(v, float): return 'r%016x' % struct.unpack('<Q', struct.pack('<d', v))[0]
    if isinstance(v, str): return 's' + v.encode('utf-8', 'surrogatepass').hex()
    if isinstance(v, list): return 'a[' + ','.join(canon(e) for e in v) + ']'
    key = lambda k: k.encode('utf-8', 'surrogatepass')
    return 'o{' + ','.join(key(k).hex() + ':' + canon(v[k]) for k in sorted(v, key=key)) + '}'
def refuse(name): raise ValueError(name)
for line in open(sys.argv[1]):
    try:
        print(canon(json.loads(bytes.fromhex(line.strip()).decode('utf-8'), parse_constant=refuse)))
    except (ValueError, UnicodeDecodeError):
        print('refused')
)";

TEST(JsonTreeTest, TextsReadAsPythonReadsThem) {
    // The j in one raw string is there because its text holds )" itself. Texts with a zero byte
    // are given with their length, as a plain literal would end at that byte.
    const std::vector<std::string> texts = {
        // Values.
        "{}", "[]", "0", "-0", "-0.0", "7", "-12", "1.5e3", "1E-2", "2.5E+2", "0.1",
        "2147483647", "2147483648", "-2147483648", "9007199254740993", "9223372036854775807",
        "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        "123456789012345678901234567890", "-123456789012345678901234567890",
        "123456789012345678901234567890.5", "1e400", "-1e400", "1e-400", "-1e-400",
        "4.9e-324", "2.2250738585072014e-308", "1.7976931348623157e308", "true", "false",
        "null", R"("")", R"("a b")",
        // Escapes.
        R"("\"\\\/\b\f\n\r\t")", R"("\u00e9\u20AC")", R"("\ud83d\ude00")", R"("\ud800")",
        R"("\udc00\ud800")", R"("\ud800\ud800\udc00")", R"("\ud800x")", R"("\u0000")",
        R"j("\u0040ref object(x)")j", R"("a\u00")",
        // Unicode as it stands.
        "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", "[\"\xf4\x8f\xbf\xbf\"]",
        // Nesting, members named twice, white space.
        "[[[[[]]]]]", R"({"a":{"b":[1,{"c":null}],"d":[]}})", R"({"a":1,"a":2})",
        R"({"a":1,"b":[2],"a":{"x":3}})", R"({"":0,"\u0061":1,"a":2})", " \t\n\r[ 1 , 2 ]\r\n",
        R"({ "k" : "v" , "l" : [ ] })", std::string(500, '[') + std::string(500, ']'),
        // Refused.
        "", " ", "[1,]", R"({"a":1,})", "[1 2]", R"({"a" 1})", "{a:1}", "'a'", "NaN",
        "Infinity", "-Infinity", "[NaN]", "01", "-01", "1.", ".5", "-", "+1", "1e", "1e+", "0x10",
        "tru", "True", "nul", "nulll", R"("abc)", R"("\x")", R"("\u12g4")", R"("\u12")",
        "\"a\tb\"", "\"\x01\"", "\"\x7f\"", "\"\xff\"", "\"\xc3\"", "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"", "\"\xc0\x80\"", "[1]x", "[1][2]", R"({"a":1}})", "\xef\xbb\xbf{}",
        "[", R"({"a":)", "/*c*/[]", "[1,,2]", R"(["a")", std::string("{\"a\":1\x00}", 8),
        std::string("[1]\x00", 4)};
    // The process id keeps test processes running at the same time from writing the same list.
    const std::string list =
        ::testing::TempDir() + "json_tree_texts_" + std::to_string(getpid()) + ".txt";
    FILE* f = std::fopen(list.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // An empty text becomes an empty line, which the script still answers with one line.
    for (const std::string& text : texts)
        std::fprintf(f, "%s\n", Hex(text).c_str());
    // Closed before Python starts, so that the buffered lines are in the file.
    std::fclose(f);
    std::string output, error;
    ASSERT_TRUE(Python_RunText(kPython, {list}, &output, &error)) << error;
    std::istringstream python(output);
    size_t refused = 0;
    for (const std::string& text : texts) {
        std::string expected;
        // The script answers each text with one line in the same order, and this keeps the two in
        // step.
        ASSERT_TRUE(std::getline(python, expected)) << text;
        CJsonTree tree;
        const std::string read = tree.Read(text) ? Canon(tree, *tree.Root()) : "refused";
        EXPECT_EQ(read, expected) << "text: " << text;
        if (read == "refused") {
            ++refused;
            // A refused text must leave no root behind, not a half-read tree.
            EXPECT_EQ(tree.Root(), nullptr);
        } else {
            ExpectSourcesStandAlone(tree, text);
        }
    }
    // The table holds both kinds.
    EXPECT_GT(refused, 40u);
    // If reader and script both refused everything, the comparisons above would still agree; these
    // bounds rule that out.
    EXPECT_LT(refused, texts.size() - 40);
}

TEST(JsonTreeTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    CJsonTree tree;
    // The root array with 1000 more inside it is the deepest text accepted; one more level is
    // refused though it is well formed.
    EXPECT_TRUE(tree.Read(std::string(1001, '[') + std::string(1001, ']')));
    EXPECT_FALSE(tree.Read(std::string(1002, '[') + std::string(1002, ']')));
    // This text is never closed, so it would be refused at any depth; what counts is that the call
    // returns.
    EXPECT_FALSE(tree.Read(std::string(200000, '[')));
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += R"({"a":)";
    // Objects nest through their members, so they need the limit as much as arrays do.
    EXPECT_FALSE(tree.Read(objects));
}

TEST(JsonTreeTest, AStringAloneDecodesAsInATree) {
    std::string decoded;
    EXPECT_TRUE(JsonTree_DecodeString(R"("\u0040ref \"x\"")", decoded));
    EXPECT_EQ(decoded, R"(@ref "x")");
    EXPECT_TRUE(JsonTree_DecodeString(R"("plain")", decoded));
    EXPECT_EQ(decoded, "plain");
    // In turn: no closing quote, a quote in the middle, no opening quote, a bare control
    // character, an unknown escape and no text at all. What decoded holds after a refusal is not
    // checked.
    for (const char* bad : {R"("a)", R"("a"b)", R"(a")", "\"\x01\"", R"("\q")", ""})
        EXPECT_FALSE(JsonTree_DecodeString(bad, decoded)) << bad;
}

} // namespace
