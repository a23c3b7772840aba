// Variable name tables and the built-in variable registry: names to slot ids and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/objects/object_base.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_global.h"
#include "runner/core/variables/variable_names.h"

namespace {

// Writes a real 7, a value the dispatch test can recognise as coming from this getter.
bool GetNothing(VVObjectBase*, int32_t, RValue* out) {
    out->val = 7;
    out->kind = VALUE_REAL;
    return true;
}
// Reports success without storing anything, so a true result shows only that the row's setter was
// reached.
bool SetNothing(VVObjectBase*, int32_t, const RValue*) { return true; }

// Fixture that starts each test with the built-in rows "x" and "id" and no user names. Registry,
// tables and naming mode are shared by the whole process, so they are set afresh here.
struct VariableNames : ::testing::Test {
    void SetUp() override {
        // Rows are numbered in the order they are added. Clearing first makes "x" row 0 and "id"
        // row 1, numbers the tests below rely on.
        Variable_BuiltIn_Clear();
        Variable_BuiltIn_Add("x", GetNothing, SetNothing);
        // The null setter makes this row read-only.
        Variable_BuiltIn_Add("id", GetNothing, nullptr);
        Variable_FreeNameTables();
        Variable_ResetNameTables(2, 4);
        Variable_SetLegacyNaming(false);
    }
    void TearDown() override {
        Variable_BuiltIn_Clear();
        Variable_FreeNameTables();
    }
};

TEST_F(VariableNames, UserNamesAreNumberedFrom100000) {
    EXPECT_EQ(Variable_FindSlot("hp"), NO_VARIABLE);
    EXPECT_EQ(Variable_GetIdOrAdd("hp"), 100000);
    EXPECT_EQ(Variable_GetIdOrAdd("mp"), 100001);
    // Asking again for a known name returns its old id and uses up no new one.
    EXPECT_EQ(Variable_GetIdOrAdd("hp"), 100000);
    EXPECT_EQ(Variable_FindSlot("mp"), 100001);
    EXPECT_EQ(Variable_LookupSlot(nullptr, "mp"), 100001);
    EXPECT_EQ(Variable_GetIdOrAdd("x"), 0);  // a built-in name
    // FindSlot looks among the user names only. "x" was answered from the built-in rows and was
    // never added as a user name.
    EXPECT_EQ(Variable_FindSlot("x"), NO_VARIABLE);
    EXPECT_STREQ(Variable_GetName(0, 100001), "mp");
    // Ids below 100000 are read as built-in rows, so 1 gives "id".
    EXPECT_STREQ(Variable_GetName(0, 1), "id");
}

TEST_F(VariableNames, FindNameIndexPrefersGlobalsThenUsersThenBuiltIns) {
    Variable_AddGlobalName("score");
    Variable_AddGlobalName("x");
    Variable_GetIdOrAdd("lives");
    EXPECT_EQ(Variable_FindNameIndex("score"), 0);
    // "x" is global 1 and also built-in row 0, so the answer 1 shows that globals are searched
    // first. The number alone does not tell which table it came from: "id" below also gives 1, as
    // a built-in row.
    EXPECT_EQ(Variable_FindNameIndex("x"), 1);
    EXPECT_EQ(Variable_FindNameIndex("lives"), 100000);
    EXPECT_EQ(Variable_FindNameIndex("id"), 1);
    // An unknown name is not a failure here: it is added as the next user name, so this lookup can
    // change the tables.
    EXPECT_EQ(Variable_FindNameIndex("fresh"), 100001);
}

TEST_F(VariableNames, FindForKindServesOnlyTheInstanceAndGlobalScopes) {
    Variable_GetIdOrAdd("hp");
    struct Case {
        const char* name;
        // The built-in "x" is found even with kind 7. The user name "hp" is served for kinds 0, 1,
        // 2 and 4 but gives -1 for kind 3, as an unknown name does for kind 0.
        int32_t kind;
        int32_t id;
    } cases[] = {{"x", 7, 0}, {"hp", 0, 100000}, {"hp", 1, 100000}, {"hp", 2, 100000},
                 {"hp", 4, 100000}, {"hp", 3, -1}, {"nope", 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(Variable_FindForKind(c.name, c.kind), c.id) << c.name << " " << c.kind;
}

TEST_F(VariableNames, UnknownIdsHaveFixedNames) {
    // An id from 100000 up gets the variable text. Ids below that, negative ones included, get the
    // built-in text when no row matches; with two rows, 2 is the first such id.
    EXPECT_STREQ(Variable_GetName(0, 100050), "<unknown variable>");
    EXPECT_STREQ(Variable_GetName(0, 2), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_GetName(0, -1), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
}

TEST_F(VariableNames, MappedNamesBeyondTheTableAreFoundThroughTheMap) {
    // The id is far past the few entries of the table, so both directions, name to id and id to
    // name, must go through the map.
    Variable_AddNameWithId("alias", 100020);
    EXPECT_EQ(Variable_FindSlot("alias"), 100020);
    EXPECT_STREQ(Variable_GetName(0, 100020), "alias");
}

TEST_F(VariableNames, BindingKeepsCompiledIdsAndNamesTheOthers) {
    EXPECT_EQ(Variable_BindName("speed", 100005), 100005);
    EXPECT_EQ(Variable_FindSlot("speed"), 100005);
    EXPECT_STREQ(Variable_GetName(0, 100005), "speed");
    // A gap gives a null pointer and not the "<unknown variable>" text, so a caller has to check
    // before using the name as a string.
    EXPECT_EQ(Variable_GetName(0, 100002), nullptr);  // a gap inside the table
    // A row without a compiled id goes through the old naming path.
    EXPECT_EQ(Variable_BindName("x", -1), 0);
    // New names continue after the highest bound id, 100005. The gaps from 100000 to 100004 are
    // not filled.
    EXPECT_EQ(Variable_BindName("other", -1), 100006);
    EXPECT_EQ(Variable_GetIdFromName("speed"), 100005);
    Variable_SetLegacyNaming(true);
    EXPECT_STREQ(Variable_GetName(0, 100006), "other");
    EXPECT_STREQ(Variable_GetName(0, 100009), "<unknown variable>");
}

TEST_F(VariableNames, ResettingForgetsTheUserNames) {
    Variable_GetIdOrAdd("hp");
    Variable_ResetNameTables(0, 0);
    EXPECT_EQ(Variable_FindSlot("hp"), NO_VARIABLE);
    // Numbering starts again, so "mp" gets the id "hp" had. An id kept from before a reset may
    // therefore name another variable.
    EXPECT_EQ(Variable_GetIdOrAdd("mp"), 100000);
}

TEST_F(VariableNames, BuiltInRowsDispatchByIndex) {
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("y"), -1);
    RValue out{};
    Variable_BuiltIn_Get(nullptr, 0, ARRAY_INDEX_NONE, &out);
    EXPECT_EQ(out.val, 7);
    // An index without a row sets the result to unset; the 7 from the read before does not
    // survive.
    Variable_BuiltIn_Get(nullptr, 10000, ARRAY_INDEX_NONE, &out);
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_UNSET));
    EXPECT_TRUE(Variable_BuiltIn_Set(nullptr, 0, ARRAY_INDEX_NONE, &out));
    EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, 1, ARRAY_INDEX_NONE, &out));  // read-only
    EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, 10000, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(g_BuiltinVariables[1].canSet, 0);
}

TEST_F(VariableNames, TheTableHoldsFiveHundredRows) {
    // The row past the last is refused with a message box.
    static std::vector<std::string> shown;
    // The list is static so that the lambda can use it without a capture, which it needs to
    // convert to a plain function pointer. Being static it also outlives a run, hence the
    // clearing.
    shown.clear();
    Variable_BuiltIn_SetMessageBox([](const char* text) {
        shown.push_back(text);
        return 0;
    });
    // All names are built before the first is registered, because a growing vector may move its
    // strings and spoil the pointers handed to the registry.
    std::vector<std::string> names;
    // With 500 rows and two already taken this makes "v2" to "v500", 499 names for 498 free rows,
    // so exactly the last one is refused.
    for (int i = builtinVariableCount; i < BUILTIN_VARIABLE_ROWS + 1; ++i) names.push_back("v" + std::to_string(i));
    for (const std::string& n : names) Variable_BuiltIn_Add(n.c_str(), GetNothing, nullptr);
    Variable_BuiltIn_SetMessageBox(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"INTERNAL ERROR: Adding too many variables"});
    EXPECT_EQ(builtinVariableCount, BUILTIN_VARIABLE_ROWS);
    // The last name but one, "v499", fills the last row, 499.
    EXPECT_EQ(Variable_BuiltIn_Find(names[names.size() - 2].c_str()), BUILTIN_VARIABLE_ROWS - 1);
    EXPECT_EQ(Variable_BuiltIn_Find(names.back().c_str()), -1);
    Variable_BuiltIn_Clear();  // before the names go
}

TEST(GlobalScopeFlags, OneBytePerUserVariable) {
    // Without a flag table each flag reads as false, so asking before Init or after FreeFlags is
    // allowed.
    EXPECT_FALSE(Variable_Global_GetFlag(100000));
    Variable_Global_Init();
    Variable_Global_SetFlag(100003, true);
    EXPECT_TRUE(Variable_Global_GetFlag(100003));
    EXPECT_FALSE(Variable_Global_GetFlag(100004));
    // Ids outside the flag range read as false: 5 lies below the first user id, and 110000 is one
    // past the last of the 10000 flags.
    EXPECT_FALSE(Variable_Global_GetFlag(5));
    EXPECT_FALSE(Variable_Global_GetFlag(110000));
    Variable_Global_FreeFlags();
    EXPECT_FALSE(Variable_Global_GetFlag(100003));
}

}  // namespace
