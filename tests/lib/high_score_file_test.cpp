// The high-score file in the save area: what a save writes (read back by Python's struct),
// files that are foreign, truncated or carry an oversized name left out whole, and long names
// from scripts cut so that the next start reads the table back.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/data/files/high_score.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/data/builtin_fixture.h"
#include "tests/data/file_area_fixture.h"
#include "tests/support/python_run.h"

#include <cstdio>
#include <string>

namespace {

using HighScoreFile = FileAreaTest;

// The layout is spelled out a second time here, apart from the C++ code: a magic and the total
// file size, then ten records of name length, name padded to a multiple of 4, and signed score.
// `(n + 3) & ~3` rounds up, so the 5 bytes of "alice" take 8 and leave three padding bytes to
// print as hex.
constexpr const char* kReader = R"(
import struct, sys
data = open(sys.argv[1], "rb").read()
magic, total = struct.unpack_from("<4sI", data, 0)
out = [magic.decode(), str(total), str(len(data))]
at = 8
for _ in range(10):
    (n,) = struct.unpack_from("<I", data, at)
    name = data[at + 4:at + 4 + n]
    pad = data[at + 4 + n:at + 4 + ((n + 3) & ~3)]
    at += 4 + ((n + 3) & ~3)
    (value,) = struct.unpack_from("<i", data, at)
    at += 4
    out.append("%s:%d:%s" % (name.decode(), value, pad.hex()))
print(" ".join(out))
)";

std::string ReadWithPython(const std::string& script, const std::string& path) {
    std::string output, error;
    EXPECT_TRUE(Python_Run(script, {path}, &output, &error)) << error;
    return output;
}

TEST_F(HighScoreFile, SaveWritesPaddedNamesAndNamelessPlaces) {
    WriteFile(Outside() + "reader.py", kReader);
    HighScore_Init();
    HighScore_Add("alice", 300);
    HighScore_Add(nullptr, 200);
    HighScore_Add("bobbybob", -5);
    HighScore_Save();
    // The size 160 is 8 for the header, 16 for alice, 8 for the place with an empty name and 8 *
    // 16 for the free places. The score -5 gets no place because the free ones already hold 0.
    EXPECT_EQ(ReadWithPython(Outside() + "reader.py", SaveFolder() + "hiscore.dat"),
              "HISC 160 160 alice:300:f0f0f0 :200: <nobody>:0: <nobody>:0: <nobody>:0: "
              "<nobody>:0: <nobody>:0: <nobody>:0: <nobody>:0: <nobody>:0:\n");

    // Nothing was added since: a second save writes nothing.
    WriteFile(SaveFolder() + "hiscore.dat", "x");
    HighScore_Save();
    EXPECT_EQ(ReadFile(SaveFolder() + "hiscore.dat"), "x");
}

TEST_F(HighScoreFile, ASaveThatCannotWriteIsNotTriedAgain) {
    HighScore_Init();
    HighScore_Add("ann", 10);
    // A folder in the file's place makes the write fail.
    WriteFile(SaveFolder() + "hiscore.dat/blocker", "");
    HighScore_Save();
    // The folder must be empty before it can be removed. With the path free again a retried save
    // would leave a file, so its absence shows that the failed attempt also used up the pending
    // change.
    std::remove((SaveFolder() + "hiscore.dat/blocker").c_str());
    std::remove((SaveFolder() + "hiscore.dat").c_str());
    HighScore_Save();
    EXPECT_FALSE(Exists(SaveFolder() + "hiscore.dat"));
}

TEST_F(HighScoreFile, AFileThatDoesNotReadWholeChangesNothing) {
    HighScore_Init();
    HighScore_Add("kept", 50);
    HighScore_Save();
    const std::string good = ReadFile(SaveFolder() + "hiscore.dat");
    ASSERT_EQ(good.size(), 164u);

    std::string oversized = good;
    // The first record ends at 8 + 12 = 20, so offset 21 is the second byte of the next
    // little-endian length: 8 + 1 * 256.
    oversized[21] = char(0x01); // the second place's name length becomes 264
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"truncated in the last place", good.substr(0, good.size() - 2)},
        {"an oversized name", oversized},
        {"foreign", "NOPE" + good.substr(4)},
    };
    for (const auto& c : refused) {
        HighScore_Init();
        WriteFile(SaveFolder() + "hiscore.dat", c.bytes);
        HighScore_Load();
        // In the truncated case the first place is readable by itself, so "<nobody>" here shows
        // that records read before the failure are not taken over.
        EXPECT_STREQ(HighScore_GetName(1), "<nobody>") << c.what;
        EXPECT_EQ(HighScore_GetValue(1), 0) << c.what;
    }
    // The unaltered bytes do load, so the refusals above come from the single change made to each
    // copy.
    WriteFile(SaveFolder() + "hiscore.dat", good);
    HighScore_Load();
    EXPECT_STREQ(HighScore_GetName(1), "kept");
    EXPECT_EQ(HighScore_GetValue(1), 50);
}

using HighScoreNames = BuiltinTest;

TEST_F(HighScoreNames, LongNamesAreCutAtAWholeCharacterAndSurviveTheNextStart) {
    const std::string euro = "\xE2\x82\xAC";
    // The limit is 256 bytes, not characters. With 254 + 3 = 257 the whole sign goes and 254 bytes
    // stay; with 253 + 3 = 256 it fits exactly and just the letter after it is lost.
    const struct {
        const char* what;
        std::string name;
        std::string kept;
    } cases[] = {
        {"ascii at the limit", std::string(256, 'a'), std::string(256, 'a')},
        {"ascii past the limit", std::string(300, 'b'), std::string(256, 'b')},
        {"two-byte letter across the limit", std::string(255, 'c') + "\xC3\xA9",
         std::string(255, 'c')},
        {"three-byte sign across the limit", std::string(254, 'd') + euro + "e",
         std::string(254, 'd')},
        {"three-byte sign ending at the limit", std::string(253, 'f') + euro + "g",
         std::string(253, 'f') + euro},
    };
    for (const auto& c : cases) {
        HighScore_Init();
        // The higher score takes place 1, so the name under test is read back from behind another
        // record.
        Call("highscore_add", {&Str("first"), &Real(900)});
        Call("highscore_add", {&Str(c.name.c_str()), &Real(500)});
        HighScore_Save();
        // The next start: its registration pass reads the table first.
        HighScore_Init();
        Function_FreeAll();
        InitLFCFunctions();
        EXPECT_EQ(TextOf(&Call("highscore_name", {&Real(1)})->v), "first") << c.what;
        EXPECT_EQ(TextOf(&Call("highscore_name", {&Real(2)})->v), c.kept) << c.what;
        EXPECT_EQ(Number(Call("highscore_value", {&Real(2)})), 500) << c.what;
    }
}

} // namespace
