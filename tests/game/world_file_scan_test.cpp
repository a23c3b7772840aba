// The world file's scan finds each record's tiles as Python's JSON reader sees them, whatever the
// strings inside hold, and gives nothing for a text that is no world of the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/saves/world_file_scan.h"
#include "tests/support/python_run.h"

namespace {

std::string Span(const std::string& text, const CTextSpan& span) {
    return text.substr(span.at, span.length);
}

TEST(WorldFileScanTest, EachRecordsTilesAreFoundWhereTheReaderSeesThem) {
    // Strings holding brackets, braces, commas, colons, escaped quotes and backslashes; a record
    // without tiles; white space between the tokens.
    const std::string text =
        R"({"time":0.5,"chunks":[[{"defined":false},)"
        R"({"culled_entities":[{"name":"a \"}]\\"}],"tile_data":[[{"s":"[{,:}]"}]],"defined":true}],)"
        R"( [ {"tile_data" : [[1, 2], [3]] , "x": "tile_data"} , {"defined":false} ] ],"seed":7})";
    const CWorldSpans found = WorldFile_Scan(text, 2, 2);
    ASSERT_TRUE(found.read && found.shaped);
    const std::vector<CTextSpan>& spans = found.tiles;
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(Span(text, found.records[0]), R"({"defined":false})");
    EXPECT_EQ(Span(text, found.records[3]), R"({"defined":false})");
    EXPECT_EQ(Span(text, found.chunks).substr(0, 3), "[[{");
    EXPECT_EQ(spans[0].length, 0u);
    EXPECT_EQ(Span(text, spans[1]), R"([[{"s":"[{,:}]"}]])");
    EXPECT_EQ(Span(text, spans[2]), "[[1, 2], [3]]");
    EXPECT_EQ(spans[3].length, 0u);
    // Python's reader agrees that those texts are the records' tiles.
    const std::string program = ::testing::TempDir() + "world_file_scan.py";
    FILE* f = std::fopen(program.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("import json, sys\n"
               "d = json.loads(sys.argv[1])\n"
               "print(json.dumps(d['chunks'][0][1]['tile_data']) == json.dumps(json.loads(sys.argv[2])),"
               " json.dumps(d['chunks'][1][0]['tile_data']) == json.dumps(json.loads(sys.argv[3])))\n",
               f);
    std::fclose(f);
    std::string output, error;
    ASSERT_TRUE(Python_Run(program, {text, Span(text, spans[1]), Span(text, spans[2])}, &output,
                           &error))
        << error;
    EXPECT_EQ(output, "True True\n");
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
