// The built-in test fixture.
#include "tests/data/builtin_fixture.h"

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/buffers/buffer_builtins.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/files/file_builtins.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/window/error_display.h"

#include "tests/support/script_error.h"

#include <string>
#include <vector>

namespace {

// The message of an error thrown by the last calls.
std::string g_thrownError;

} // namespace

// The base fixture is set up first. Messages then go to the fixture's own console, and the old one
// is kept for TearDown. Errors, functions and buffers are cleared so that nothing from an earlier
// test is seen.
void BuiltinTest::SetUp() {
    FileAreaTest::SetUp();
    m_savedConsole = RunnerConsole;
    RunnerConsole = &console;
    TakeError();
    // Every group, as the loader registers them.
    Function_FreeAll();
    InitLFCFunctions();
    Buffer_FreeAll();
}

void BuiltinTest::TearDown() {
    // Names the calls made (struct members) go with the test.
    Variable_FreeNameTables();
    Buffer_FreeAll();
    FileBin_Shutdown();
    Function_FreeAll();
    TakeError();
    // The fixture's console goes away with the test, so the global pointer must not keep pointing
    // at it.
    RunnerConsole = m_savedConsole;
    FileAreaTest::TearDown();
}

std::unique_ptr<TV> BuiltinTest::Call(const char* name, std::initializer_list<RValue*> args) {
    return Call(name, std::vector<RValue*>(args));
}

// Looks the name up on each call. A script exception doesn't leave this method: its message is
// kept for TakeError, and the result is returned as it stands.
std::unique_ptr<TV> BuiltinTest::Call(const char* name, std::vector<RValue*> pointers) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    auto result = std::make_unique<TV>();
    try {
        Builtin_Call(nullptr, nullptr, &result->v, static_cast<int32_t>(pointers.size()), index,
                     pointers.data());
    } catch (VVLFCException& e) {
        g_thrownError = ScriptError_Member(&e.value, "message");
    }
    return result;
}

// Bools share the val field with reals. Another kind, such as a string, fails the test and gives
// -999.
double BuiltinTest::Number(const std::unique_ptr<TV>& result) {
    const RValue& v = result->v;
    switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v.val;
    case VALUE_INT32:
    case VALUE_REF:
        return v.v32;
    case VALUE_INT64:
        return static_cast<double>(v.v64);
    default:
        ADD_FAILURE() << "not a number, kind " << v.Kind();
        return -999;
    }
}

std::string BuiltinTest::TakeError() {
    // A thrown message comes before a recorded error. The text is copied first because the lines
    // below clear both sources, so a second call returns an empty text.
    std::string text = !g_thrownError.empty()  ? g_thrownError
                       : Error_GetOccurred() ? ErrorText_Message(Error_GetLast())
                                             : "";
    g_thrownError.clear();
    Error_ResetState();
    PendingRoom = PENDING_ROOM_NONE;
    g_ErrorSwallow = false;
    g_ErrorSeen = false;
    return text;
}

// Clears what it returns, so each check sees only the text printed since the last one.
std::string BuiltinTest::TakeConsole() {
    std::string text = console.text;
    console.text.clear();
    return text;
}
