// The loader on writer-built files: the header, strings, lists, code entries, and every name
// use in the bytecode bound to its slot id or function index, in both code layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/variables/code_locals.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/lib/assets/tag_store.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/startup/options_ini.h"
#include "tests/core/capture_console.h"
#include "tests/run/loader/loader_test_util.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Instruction and operand words; the loader looks only at operands and at an instruction's low
// 16 bits (0xFFF5 marks the call form whose function operand gets 0x05000000).
constexpr uint32_t kPush = 0xC0050000;
constexpr uint32_t kCallMarked = 0xD902FFF5;
constexpr uint32_t kCall = 0xD9020003;

class Loader : public ::testing::Test {
  protected:
    void SetUp() override {
        TestLoader_Reset();
        Function_Add("abs", nullptr, 1, false);
        Function_Add("show_message", nullptr, 1, false);
        Function_Add("draw_text", nullptr, 3, false);
    }
    void TearDown() override { TestLoader_Reset(); }

    // The word at a byte offset of code entry `row`'s bytecode in the loaded image.
    static uint32_t CodeWord(size_t row, uint32_t at) {
        uint32_t value;
        std::memcpy(&value, g_Bytecode.codeEntries.at(row).bytecode + at, sizeof value);
        return value;
    }
};

// Two code entries whose bytecode names "score" three times, "lives" once, "show_message"
// twice and "draw_text" once; "health" is not used.
void AddNamedCode(DataFileWriter& w) {
    w.AddCode({"lfc_Script_a",
               {kPush, 0xA0000000, kCallMarked, 0, kCall, 0, kPush, 0x18000000},
               2,
               3,
               5});
    w.AddCode({"lfc_Script_b", {kPush, 0, kPush, 0x08000000, kCallMarked, 0}, 0, 1, 0});
    w.AddVariable({"score", -1, 100000, {{0, 0}, {0, 24}, {1, 0}}});
    w.AddVariable({"lives", -1, 100001, {{1, 8}}});
    // The old layout's 12-byte entries reach the chunk's 32-byte minimum with a third.
    w.AddVariable({"health", -1, 100002, {}});
    w.AddFunction({"show_message", {{0, 8}, {1, 16}}});
    w.AddFunction({"draw_text", {{0, 16}}});
}

TEST_F(Loader, HeaderFieldsOfBothPasses) {
    DataFileWriter w;
    GameHeader& h = w.Header();
    h.debug = 1;
    h.configName = "Release";
    h.gameName = "Demo";
    h.displayName = "Demo Game";
    h.lastObjectId = 100123;
    h.lastTileId = 10000007;
    h.gameId = 77;
    for (int i = 0; i < 16; ++i)
        h.identifier[i] = uint8_t(i + 1);
    h.windowWidth = 1024;
    h.windowHeight = 768;
    h.optionFlags = 0x1 | 0x40 | 0x1000 | 0x10000;
    h.featureMask = 0x0200000000000004ull;
    h.roomOrder = {2, 0, 1};
    h.gameSpeed = 30.0f;
    ASSERT_TRUE(TestLoad(w.Build()));

    const GameHeaderState& g = g_GameHeader;
    EXPECT_TRUE(g.debug);
    EXPECT_EQ(g.bytecodeVersion, 17);
    EXPECT_TRUE(g.newCodeLayout);
    EXPECT_EQ(g.configName, "Release");
    EXPECT_EQ(g.gameName, "Demo");
    EXPECT_EQ(g.displayName, "Demo Game");
    EXPECT_EQ(g.gameId, 77u);
    EXPECT_EQ(g.identity[0], 77);
    EXPECT_EQ(g.identity[4], 1);
    EXPECT_EQ(g.identity[19], 16);
    EXPECT_EQ(g.windowWidth, 1024);
    EXPECT_EQ(g.windowHeight, 768);
    EXPECT_EQ(g.windowChangeWidth, 1024);
    EXPECT_EQ(g.optionFlags, 0x1u | 0x40 | 0x1000 | 0x10000);
    EXPECT_TRUE(g.extensionFlag);
    EXPECT_TRUE(g_RunnerSettings.steam);
    EXPECT_EQ(g.featureMask, 0x0200000000000004ull);
    EXPECT_EQ(g.lastObjectId, 100123u);
    EXPECT_EQ(g.lastTileId, 10000007u);
    EXPECT_EQ(g.roomOrder, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(g.gameSpeed, 30.0f);
    EXPECT_NE(g.header, nullptr);
}

// A file with a second header chunk registers the built-ins once, not once per header.
TEST_F(Loader, ASecondHeaderChunkRegistersTheBuiltinsOnce) {
    Function_FreeAll();
    InitLFCFunctions();
    const int32_t rows = Builtin_Count();
    Function_FreeAll();
    DataFileWriter w;
    const std::vector<uint8_t> one = w.Build();
    const uint32_t header = TestFile_ChunkData(one, "GEN8");
    const uint32_t size = TestFile_U32(one, header - 4);
    w.AddRawChunk("GEN8", std::vector<uint8_t>(one.begin() + header, one.begin() + header + size));
    ASSERT_TRUE(TestLoad(w.Build()));
    EXPECT_EQ(Builtin_Count(), rows);
}

// What each bytecode version reads: window from 8, display name from 10, feature mask from
// 12, game speed from 14.
TEST_F(Loader, HeaderFieldsFollowTheBytecodeVersion) {
    struct Row {
        uint8_t version;
        int32_t width;
        uint32_t flags;
        const char* displayName;
        uint64_t featureMask;
        float gameSpeed;
    };
    const Row rows[] = {
        {7, 800, 2, "", ~0ull, 0.0f},          {8, 640, 0x40, "", ~0ull, 0.0f},
        {10, 640, 0x40, "Shown", ~0ull, 0.0f}, {12, 640, 0x40, "Shown", 0x4, 0.0f},
        {14, 640, 0x40, "Shown", 0x4, 50.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.version));
        TestLoader_Reset();
        DataFileWriter w;
        w.Header().bytecodeVersion = row.version;
        w.Header().windowWidth = 640;
        w.Header().optionFlags = 0x40;
        w.Header().displayName = "Shown";
        w.Header().featureMask = 0x4;
        w.Header().gameSpeed = 50.0f;
        ASSERT_TRUE(TestLoad(w.Build()));
        EXPECT_EQ(g_GameHeader.windowWidth, row.width);
        EXPECT_EQ(g_GameHeader.optionFlags, row.flags);
        EXPECT_EQ(g_GameHeader.displayName, row.displayName);
        EXPECT_EQ(g_GameHeader.featureMask, row.featureMask);
        EXPECT_EQ(g_GameHeader.gameSpeed, row.gameSpeed);
        EXPECT_EQ(g_GameHeader.configName, "Default");
    }
}

TEST_F(Loader, InAWindowClearsFullScreenInBothPasses) {
    DataFileWriter w;
    w.Header().optionFlags = 0x41;
    g_RunnerSettings.inAWindow = true;
    TestLoad_Header(w.Build());
    EXPECT_EQ(g_GameHeader.optionFlags, 0x40u);
    g_GameHeader.optionFlags = 0x41;
    ASSERT_TRUE(TestLoad(w.Build()));
    EXPECT_EQ(g_GameHeader.optionFlags, 0x40u);
}

// A string table made by hand: each entry points at a record of the text's length and then the
// text; offset 0 is an entry without text.
TEST_F(Loader, StringEntriesAreRecordsOfALengthAndTheText) {
    // The data starts at file offset 16: the count, two offsets, then the record at 28.
    TestLoad_Header(TestFile_Raw({{"STRG", TestFile_Words({2, 28, 0, 3, 0x00636261})}}));
    ASSERT_EQ(g_Bytecode.stringCount, 2u);
    EXPECT_STREQ(Wad_StringAt(0), "abc");
    EXPECT_EQ(Wad_StringAt(1), nullptr);
}

TEST_F(Loader, StringsAndLists) {
    DataFileWriter w;
    EXPECT_EQ(w.AddString("hello"), 0u);
    EXPECT_EQ(w.AddString("world"), 1u);
    w.AddCode({"lfc_Script_a", {kPush}, 0, 0});
    w.AddCode({"lfc_Script_b", {kPush}, 0, 0});
    w.SetGlobalInit({1});
    w.SetGameEnd({1, 0});
    w.SetFeatures({"ext_a", "", "ext_b"});
    w.AddRawChunk("TPAG", {1, 2, 3, 4});
    ASSERT_TRUE(TestLoad(w.Build()));

    EXPECT_STREQ(Wad_StringAt(0), "hello");
    EXPECT_STREQ(Wad_StringAt(1), "world");
    EXPECT_EQ(Wad_StringAt(g_Bytecode.stringCount), nullptr);
    EXPECT_EQ(g_Loader.globalInit, (std::vector<uint32_t>{1}));
    EXPECT_EQ(g_Loader.gameEnd, (std::vector<uint32_t>{1, 0}));
    ASSERT_EQ(g_Loader.features.size(), 3u);
    EXPECT_STREQ(g_Loader.features[0], "ext_a");
    EXPECT_EQ(g_Loader.features[1], nullptr);
    EXPECT_STREQ(g_Loader.features[2], "ext_b");
    ASSERT_EQ(g_Loader.texturePagesSize, 4u);
    EXPECT_EQ(g_Loader.texturePages[3], 4);
    EXPECT_TRUE(g_Loader.hasCode);
}

TEST_F(Loader, AnEmptyFeatureChunkEmptiesTheList) {
    g_Loader.features = {"stale"};
    DataFileWriter w;
    w.SetFeatures({});
    ASSERT_TRUE(TestLoad(w.Build()));
    EXPECT_TRUE(g_Loader.features.empty());
}

TEST_F(Loader, NewLayoutBindsVariablesAndFunctionsInTheBytecode) {
    DataFileWriter w;
    w.SetVariableCounts({0, 3, 4});
    AddNamedCode(w);
    w.AddCodeLocals({"lfc_Script_a", {"i", "j"}});
    ASSERT_TRUE(TestLoad(w.Build()));

    const int32_t score = Variable_FindSlot("score");
    const int32_t lives = Variable_FindSlot("lives");
    EXPECT_EQ(score, 100000);
    EXPECT_EQ(lives, 100001);
    // Variable operands keep their top five bits and take the slot id below them.
    EXPECT_EQ(CodeWord(0, 4), 0xA0000000u | uint32_t(score));
    EXPECT_EQ(CodeWord(0, 28), 0x18000000u | uint32_t(score));
    EXPECT_EQ(CodeWord(1, 4), uint32_t(score));
    EXPECT_EQ(CodeWord(1, 12), 0x08000000u | uint32_t(lives));
    // Function operands take the index, marked after an 0xFFF5 instruction.
    EXPECT_EQ(CodeWord(0, 12), 0x05000001u);
    EXPECT_EQ(CodeWord(1, 20), 0x05000001u);
    EXPECT_EQ(CodeWord(0, 20), 2u);
    // Instructions are left as they were.
    EXPECT_EQ(CodeWord(0, 0), kPush);
    EXPECT_EQ(CodeWord(0, 8), kCallMarked);

    EXPECT_EQ(g_Loader.userVariableCount, 3);
    EXPECT_EQ(g_Loader.maxLocals, 4);
    ASSERT_EQ(CodeLocals_Count(), 1);
    const CodeLocalsRow* row = CodeLocals_Row(0);
    EXPECT_STREQ(row->codeName, "lfc_Script_a");
    ASSERT_EQ(row->count, 2);
    EXPECT_STREQ(row->names[0], "i");
    EXPECT_STREQ(row->names[1], "j");
}

TEST_F(Loader, OldLayoutBindsThroughTheLegacyNamesAndRewritesOpcodes) {
    DataFileWriter w;
    w.Header().bytecodeVersion = 14;
    AddNamedCode(w);
    // An instruction with a 4-byte operand (type 2), whose operand looks like an instruction,
    // then a comparison 0x13.
    w.AddCode({"lfc_Script_c", {0x41020000, 0x13000000, 0x13000000}, 0, 0});
    ASSERT_TRUE(TestLoad(w.Build()));

    const int32_t score = Variable_GetIdFromName("score");
    const int32_t lives = Variable_GetIdFromName("lives");
    EXPECT_EQ(score, 100000);
    EXPECT_EQ(lives, 100001);
    // The old chain takes 29 bits of the operand, so only its top three bits outlive binding.
    EXPECT_EQ(CodeWord(0, 4), 0xA0000000u | uint32_t(score));
    EXPECT_EQ(CodeWord(0, 28), uint32_t(score));
    EXPECT_EQ(CodeWord(1, 12), uint32_t(lives));
    EXPECT_EQ(CodeWord(0, 12), 1u);
    EXPECT_EQ(CodeWord(1, 20), 1u);
    EXPECT_EQ(CodeWord(0, 20), 2u);
    // The call opcode 0x19 becomes 24; the operand after the type-2 instruction is skipped.
    EXPECT_EQ(CodeWord(0, 8), 0xD802FFF5u);
    EXPECT_EQ(CodeWord(2, 0), 0x45020000u);
    EXPECT_EQ(CodeWord(2, 4), 0x13000000u);
    EXPECT_EQ(CodeWord(2, 8), 0x15000300u);
}

TEST_F(Loader, CodeEntriesComeInTheCompiledTablesOrder) {
    DataFileWriter w;
    w.AddCode({"lfc_Script_a", {kPush, 0, kPush, 0, kPush}, 3, 2, 6});
    w.AddCode({"lfc_Object_b_0_0", {kPush}, 0, 0});
    datafile::CodeEntry nested{"lfc_Script_a_nested", {}, 1, 1};
    nested.sharedWith = 0;
    nested.sharedOffset = 8;
    w.AddCode(nested);
    ASSERT_TRUE(TestLoad(w.Build()));

    ASSERT_EQ(g_Bytecode.codeEntries.size(), 3u);
    const WadCodeEntry& a = g_Bytecode.codeEntries[0];
    EXPECT_STREQ(a.name, "lfc_Script_a");
    EXPECT_EQ(a.length, 20);
    EXPECT_EQ(a.locals, 3);
    EXPECT_EQ(a.args, 2);
    EXPECT_EQ(a.flags, 6);
    EXPECT_EQ(a.sharedOffset, 0u);
    EXPECT_STREQ(g_Bytecode.codeEntries[1].name, "lfc_Object_b_0_0");
    EXPECT_EQ(g_Bytecode.codeEntries[1].length, 4);
    const WadCodeEntry& n = g_Bytecode.codeEntries[2];
    EXPECT_STREQ(n.name, "lfc_Script_a_nested");
    EXPECT_EQ(n.bytecode, a.bytecode);
    EXPECT_EQ(n.length, 20);
    EXPECT_EQ(n.sharedOffset, 8u);
}

TEST_F(Loader, ScriptsAreReadAndTheFunctionChunkMayNameThem) {
    DataFileWriter w;
    w.AddCode({"lfc_Script_a", {kPush, 0, kCallMarked, 0}, 0, 0});
    w.AddCode({"lfc_Script_Point", {kPush}, 0, 0});
    w.AddScript({"lfc_Script_a", 0});
    w.AddEmptyScript();
    w.AddScript({"lfc_Script_Point", static_cast<int32_t>(0x80000001u)}); // a constructor
    w.AddFunction({"lfc_Script_Point", {{0, 8}}});
    ASSERT_TRUE(TestLoad(w.Build()));

    EXPECT_EQ(Script_Number(), 3);
    EXPECT_STREQ(Script_GetName(100000), "a");
    EXPECT_FALSE(Script_Exists(100001));
    ASSERT_TRUE(Script_Exists(100002));
    EXPECT_EQ(Script_Data(2)->codeIndex, static_cast<int32_t>(0x80000001u));
    // The call names script 2.
    EXPECT_EQ(CodeWord(0, 12), 0x05000000u | 100002u);
}

TEST_F(Loader, TheChunkPassStartsFromNoneOfAnEarlierGamesModules) {
    DataFileWriter first;
    first.Options().bits = kOptionErrorsAbort;
    first.Options().constants = {{"level", "3"}};
    first.AddScript({"lfc_Script_a", 0});
    first.AddTimeline({"tl_a", {}});
    ObjectRecord object;
    object.name = "obj_a";
    first.AddObject(object);
    ASSERT_TRUE(TestLoad(first.Build()));
    ASSERT_TRUE(g_GameOptions.errorsAbort);
    ASSERT_FALSE(g_GameOptions.showCursor);
    ASSERT_EQ(Script_Number(), 1);
    ASSERT_EQ(TimeLine_Number(), 1);
    ASSERT_TRUE(Object_Exists(0));
    // What the first game made at run time.
    CameraManager::InsertAt(new CCamera(), -1);
    Sprite_Add(new CSprite());
    Path_Add();

    ASSERT_TRUE(TestLoad(DataFileWriter().Build()));
    EXPECT_FALSE(g_GameOptions.errorsAbort);
    EXPECT_TRUE(g_GameOptions.showCursor);
    EXPECT_TRUE(g_GameOptions.constantNames.empty());
    EXPECT_EQ(Script_Number(), 0);
    EXPECT_EQ(TimeLine_Number(), 0);
    EXPECT_FALSE(Object_Exists(0));
    // Only the new game's default camera is left.
    EXPECT_EQ(CameraManager::Find(1), nullptr);
    EXPECT_NE(CameraManager::Find(0), nullptr);
    EXPECT_FALSE(Sprite_Exists(0));
    EXPECT_EQ(Path_Get(0), nullptr);
}

// An id of -6 marks a built-in variable: one the runner lacks is no user variable.
TEST_F(Loader, ABuiltInVariableOfTheChunkMustBeOneOfTheRunners) {
    Variable_BuiltIn_Init();
    const auto file = [](const char* name) {
        DataFileWriter w;
        w.AddCode({"lfc_Script_a", {kPush, 0xA0000000}, 0, 0});
        w.SetVariableCounts({0, 1, 0});
        w.AddVariable({name, -1, -6, {{0, 0}}});
        return w.Build();
    };
    ASSERT_TRUE(TestLoad(file("x")));
    EXPECT_EQ(CodeWord(0, 4), 0xA0000000u | uint32_t(Variable_BuiltIn_Find("x")));

    TestLoader_Reset();
    std::string error = "<loaded>";
    try {
        TestLoad(file("no_such_builtin"));
    } catch (const CLoadError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Error on load\nUnable to find variable no_such_builtin\n");
    Variable_BuiltIn_Clear();
}

TEST_F(Loader, ASmallVariableChunkEmptiesTheNameTablesAndBindsNothing) {
    Variable_ResetNameTables(0, 4);
    Variable_GetIdOrAdd("old");
    // The three count words alone: 12 bytes.
    DataFileWriter w;
    w.AddCode({"lfc_Script_a", {kPush, 0x20000000}, 0, 0});
    w.SetVariableCounts({0, 0, 0});
    ASSERT_TRUE(TestLoad(w.Build()));
    EXPECT_EQ(Variable_FindSlot("old"), NO_VARIABLE);
    EXPECT_EQ(CodeWord(0, 4), 0x20000000u);
    EXPECT_EQ(g_Loader.variableWords, 3u);
}

TEST_F(Loader, AVariableWithNameOffsetZeroEndsTheChunk) {
    DataFileWriter w;
    w.AddCode({"lfc_Script_a", {kPush, 0, kPush, 0}, 0, 0});
    w.SetVariableCounts({0, 2, 0});
    w.AddVariable({"first", 0, 0, {{0, 0}}});
    w.AddVariable({"second", 0, 0, {{0, 8}}});
    std::vector<uint8_t> file = w.Build();
    const uint32_t vari = TestFile_ChunkData(file, "VARI");
    TestFile_PutU32(file, vari + 12 + 20, 0); // the second entry's name
    ASSERT_TRUE(TestLoad(file));
    EXPECT_EQ(CodeWord(0, 4), uint32_t(Variable_FindSlot("first")));
    EXPECT_EQ(Variable_FindSlot("second"), NO_VARIABLE);
    EXPECT_EQ(CodeWord(0, 12), 0u);
}

TEST_F(Loader, AssetTagsComeFromTheTagsChunk) {
    DataFileWriter w;
    w.Tags().names = {"red", "blue"};
    w.Tags().assets = {{0x01000002, {"red", "blue"}}, {0x00000001, {"blue"}}};
    ASSERT_TRUE(TestLoad(w.Build()));
    const TagEntry* sprite = Tags_Entry(0x01000002, false);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->count, 2);
    EXPECT_STREQ(sprite->tags[0], "red");
    EXPECT_STREQ(sprite->tags[1], "blue");
    const TagEntry* object = Tags_Entry(0x00000001, false);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->count, 1);
    // Tags of assets are the interned names.
    EXPECT_EQ(object->tags[0], Tags_Intern("blue", false));
    Tags_Free();
}

TEST_F(Loader, ChunksOfSizeZeroArePassedOver) {
    DataFileWriter w;
    w.AddRawChunk("GLOB", {});
    CaptureConsole debug;
    ConsoleSwap swap(DebugConsole, &debug);
    ASSERT_TRUE(TestLoad(w.Build()));
    EXPECT_NE(debug.text.find("Process Chunk: GLOB   0  (0.00MB)\n"), std::string::npos);
    EXPECT_TRUE(g_Loader.globalInit.empty());
}

// Tags without a reader: an unknown one makes the pass false, the nine-slice chunk is only
// reported, and a skipped one says nothing.
TEST_F(Loader, ChunksWithoutAReader) {
    struct Row {
        const char* tag;
        bool result;
        const char* output;
    };
    const Row rows[] = {
        {"ZZZZ", false, "unknown Chunk ZZZZ:1515870810\n"},
        {"NINE", true, "Nine-slice resource type not handled yet\n"},
        {"DAFL", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        TestLoader_Reset();
        DataFileWriter w;
        char tag[5];
        std::memcpy(tag, row.tag, 5);
        w.AddRawChunk(tag, {1, 2, 3, 4});
        CaptureConsole runner;
        ConsoleSwap swap(RunnerConsole, &runner);
        EXPECT_EQ(TestLoad(w.Build()), row.result);
        EXPECT_EQ(runner.text, row.output);
    }
}

TEST_F(Loader, TheGlobalObjectHoldsTheObjectContainer) {
    // Made by the first load of a process; the name tables are reset since.
    g_GlobalObject = nullptr;
    DataFileWriter w;
    ASSERT_TRUE(TestLoad(w.Build()));
    ASSERT_NE(g_GlobalObject, nullptr);
    EXPECT_EQ(g_GlobalObject->className, nullptr);
    EXPECT_NE(g_GlobalObject->prototype, nullptr);
    RValue* container = g_GlobalObject->FindVarByName("@@ObjectContainer@@");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->pObj, g_ObjectContainer);
    // It is the global scope too.
    EXPECT_EQ(g_GlobalScope, g_GlobalObject);
}

// The root prototype's function is a method, so the method prototype is made before the
// object container; the container must keep it all the same, or a collection frees it.
TEST_F(Loader, TheObjectContainerKeepsTheMethodPrototype) {
    g_GlobalObject = nullptr;
    g_ObjectContainer = nullptr;
    g_ObjectPrototype = nullptr;
    ScriptRef_ForgetMethodPrototype();
    DataFileWriter w;
    ASSERT_TRUE(TestLoad(w.Build()));
    ASSERT_NE(g_ObjectContainer, nullptr);
    EXPECT_NE(g_ObjectContainer->members->FindPtr(ScriptRef_MethodPrototype()), nullptr);
}

} // namespace
