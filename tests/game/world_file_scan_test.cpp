// The world file's scan finds each record, and each string value that may be a special text, as
// Python's JSON reader sees them, whatever the strings inside hold, and gives nothing for a text
// that is no world of the grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/saves/json_tree.h"
#include "game/saves/world_file_scan.h"
#include "tests/support/python_run.h"

namespace {

std::string Span(const std::string& text, const CTextSpan& span) {
    return text.substr(span.at, span.length);
}

TEST(WorldFileScanTest, RecordsAndStringsThatMayBeSpecialAreFoundWhereTheReaderSeesThem) {
    // Strings holding brackets, braces, commas, colons, escaped quotes and backslashes; an "@"
    // written as an escape; keys and strings with an "@" after their start; white space between
    // the tokens.
    const std::string text =
        R"j({"time":"@@nan$$","chunks":[[{"defined":false},)j"
        R"j({"culled_entities":[{"name":"a \"@ref x}]\\","@key":"\u0040ref sprite(s)"}],)j"
        R"j("tile_data":[[{"s":"[{,:}]","o":"@"}]],"defined":true}],)j"
        R"j( [ {"tile_data" : [[1, 2], [3]] , "x": "tile_data", "y": ["@i64@ff$i64$", "x@"]} ,)j"
        R"j( {"defined":false} ] ],"seed":7})j";
    const CWorldSpans found = WorldFile_Scan(text, 2, 2);
    ASSERT_TRUE(found.read && found.shaped);
    ASSERT_EQ(found.records.size(), 4u);
    EXPECT_EQ(Span(text, found.chunks).substr(0, 3), "[[{");
    // The strings that may be special, decoded, one a line.
    std::string specials;
    for (const CTextSpan& span : found.specials) {
        std::string decoded;
        EXPECT_TRUE(JsonTree_DecodeString(Span(text, span), decoded)) << Span(text, span);
        specials += decoded + "\n";
    }
    // Python's reader agrees that those texts are the records, and those strings the values that
    // begin with "@".
    const char* const program =
        "import json, sys\n"
        "d = json.loads(sys.argv[1])\n"
        "cells = [r for column in d['chunks'] for r in column]\n"
        "print(all(json.loads(t) == r for t, r in zip(sys.argv[2:], cells)))\n"
        "def strings(v):\n"
        "    if isinstance(v, str): yield v\n"
        "    elif isinstance(v, list): yield from (s for e in v for s in strings(e))\n"
        "    elif isinstance(v, dict): yield from (s for e in v.values() for s in strings(e))\n"
        "print(''.join(s + '\\n' for s in strings(d) if s.startswith('@')), end='')\n";
    std::vector<std::string> args = {text};
    for (const CTextSpan& record : found.records)
        args.push_back(Span(text, record));
    std::string output, error;
    ASSERT_TRUE(Python_RunText(program, args, &output, &error)) << error;
    EXPECT_EQ(output, "True\n" + specials);
    EXPECT_EQ(found.specials.size(), 4u) << specials;
}

TEST(WorldFileScanTest, ATextThatIsNoWorldOfTheGridGivesNothing) {
    const char* const texts[] = {
        "",
        "[]",
        R"({"chunks":[[{"tile_data":[1]}]])",                 // cut short
        R"({"chunks":[[{"tile_data":[1]}],[{}],[{}]]})",      // one column too many
        R"({"chunks":[[{},{}]]})",                            // one column too few
        R"({"chunks":[[{},{}],[{}]]})",                       // one row too few
        R"({"chunks":[[{"tile_data":[1]},{},{}]]})",          // one row too many
        R"({"chunks":[[{},{}],[{},{},{}]]})",                 // a column one row too long
        R"({"chunks":[[{},{},{}],[{},{}]]})",                 // the first column too long
        R"({"chunks":[[{"tile_data":"unterminated}]]})",
        R"({"chunks":[[{"tile_data" [1]}]]})",                // no colon
    };
    for (const char* text : texts)
        EXPECT_FALSE(WorldFile_Scan(text, 2, 2).shaped) << text;
    // Nested deeper than any world file; text after the world's object.
    EXPECT_FALSE(WorldFile_Scan(R"({"chunks":[[)" + std::string(100, '[') +
                                    std::string(100, ']') + "]]}",
                                1, 1)
                     .read);
    EXPECT_FALSE(WorldFile_Scan(R"({"chunks":[[{}]]} x)", 1, 1).read);
    EXPECT_TRUE(WorldFile_Scan(R"({"chunks":[[{}]]} )", 1, 1).shaped);
}

} // namespace
