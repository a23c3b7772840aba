// Native extensions from a writer-built data file through the real loader: the test library
// (built beside the tests) is copied into the game folder, its package declares functions of
// every supported signature, and scripts reach them by function index and through the
// extension and external built-ins.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/compiled_code.h"
#include "runner/code/extensions/extension_functions.h"
#include "runner/code/extensions/extension_interface.h"
#include "runner/code/extensions/extension_records.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/lib/system/init_functions.h"
#include "runner/run/extensions/extension_lifecycle.h"
#include "runner/run/extensions/runner_interface.h"
#include "runner/run/loader/load_error.h"
#include "tests/code/bytecode_game.h"
#include "tests/data/builtin_fixture.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using datafile::ExtensionFileRecord;
using datafile::ExtensionFunctionRecord;
using datafile::ExtensionPackageRecord;

// Type codes for results and arguments in an extension's declaration. The external_define built-in
// has codes of its own, 0 for a real and 1 for a text, so the two sets must not be mixed.
constexpr int32_t kReal = 2;
constexpr int32_t kText = 1;

// Builds one declaration, taking the argument count from the type list. The id is left to the
// caller, which has to set it to the function's place in the file.
ExtensionFunctionRecord Function(const char* name, const char* exportName, int32_t returnType,
                                 std::vector<int32_t> types) {
    ExtensionFunctionRecord f;
    f.name = name;
    f.externalName = exportName;
    f.returnType = returnType;
    // Must be read before the list is moved away in the next statement.
    f.argumentCount = int32_t(types.size());
    f.argumentTypes = std::move(types);
    return f;
}

// n numbers 1, 2, ... as owned values and the pointers to them.
struct Numbers {
    // Each value sits in its own heap block, so the addresses in pointers stay valid while this
    // vector grows.
    std::vector<std::unique_ptr<TV>> values;
    std::vector<RValue*> pointers;
    // With counting the values are 1 to n; without it they are n ones.
    explicit Numbers(int n, bool counting) {
        for (int i = 1; i <= n; ++i) {
            values.push_back(std::make_unique<TV>(
                VALUE_REAL, std::bit_cast<uint64_t>(double(counting ? i : 1))));
            pointers.push_back(&values.back()->v);
        }
    }
};

std::vector<int32_t> Reals(int32_t n) {
    return std::vector<int32_t>(size_t(n), kReal);
}

// Gives each test a data file to fill in, the real loader to load it, and calls by extension id or
// by built-in name. A test may change the runner settings or the debug console's text freely,
// since TearDown puts the settings and the console pointer back.
class Extensions : public BuiltinTest {
  protected:
    // Kept apart from the console of the base fixture: refused signatures are reported here, while
    // missing libraries and exports are reported on the other one.
    CaptureConsole debug;
    tagIConsole* savedDebug = nullptr;

    void SetUp() override {
        BuiltinTest::SetUp();
        Extension_InstallServices();
        Function_FreeAll(); // the header pass registers every group
        // Saved before it is replaced, because the capture dies with the fixture and the global
        // pointer must not keep its address.
        savedDebug = DebugConsole;
        DebugConsole = &debug;
        file.Header().gameName = "TestGame";
    }
    void TearDown() override {
        // The extensions go first, while the game that declared them is still loaded. The game is
        // unloaded just for tests that began a load.
        Extension_FreeAll();
        if (loaded) TestGame_Unload();
        g_RunnerSettings = RunnerSettings();
        DebugConsole = savedDebug;
        BuiltinTest::TearDown();
    }

    static void CopyLibrary(const std::string& name) {
        // Overwrites, so a copy left in the folder does not make the test fail.
        std::filesystem::copy_file(EXTENSION_LIBRARY, GameFolder() + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The package of the test library, declared as "testext.so" while the folder holds
    // "libtestext.so".
    static ExtensionPackageRecord TestPackage() {
        ExtensionFileRecord library;
        library.fileName = "testext.so";
        library.initFunction = "ext_init";
        library.finalFunction = "ext_final";
        // The order matters: a function's place becomes its id. Tests rely on ext_sd being 3 and
        // on ext_shared and ext_any being 13 and 14, so new entries belong at the end of the list.
        const std::vector<ExtensionFunctionRecord> functions = {
            Function("ext_none", "ext_none", kReal, {}),
            Function("ext_add", "ext_add", kReal, Reals(2)),
            Function("ext_dddd", "ext_dddd", kReal, Reals(4)),
            Function("ext_sd", "ext_sd", kText, {kText, kReal}),
            Function("ext_dsds", "ext_dsds", kText, {kReal, kText, kReal, kText}),
            Function("ext_ssss", "ext_ssss", kText, {kText, kText, kText, kText}),
            Function("ext_sdds", "ext_sdds", kReal, {kText, kReal, kReal, kText}),
            Function("ext_sum5", "ext_sum5", kReal, Reals(5)),
            Function("ext_sum16", "ext_sum16", kReal, Reals(16)),
            Function("ext_null_text", "ext_null_text", kText, {}),
            Function("ext_handler", "ext_handler", kReal, {}),
            Function("ext_counts", "ext_counts", kReal, {}),
            Function("ext_table_size", "ext_table_size", kReal, {}),
            Function("ext_shared", "ext_shared", kReal, {}),
            Function("ext_any", "ext_shared", kReal, {}),
            Function("ext_five_mixed", "ext_five_mixed", kReal,
                     {kReal, kReal, kText, kReal, kReal}),
            Function("ext_seventeen", "ext_seventeen", kReal, Reals(17)),
            Function("ext_missing", "no_such_export", kReal, Reals(1)),
            Function("ext_post_event", "ext_post_event", kReal, {}),
            Function("ext_init", "ext_init", kReal, {}),
            Function("ext_final", "ext_final", kReal, {}),
            Function("ext_reads_two", "ext_reads_two", kText, Reals(2)),
        };
        for (size_t i = 0; i < functions.size(); ++i) {
            library.functions.push_back(functions[i]);
            library.functions.back().id = int32_t(i);
        }
        // Entry 14 is ext_any. A count of -1 declares that it takes any number of arguments.
        library.functions[size_t(14)].argumentCount = -1;
        library.functions.push_back(
            Function("ext_RegisterCallbacks", "ext_RegisterCallbacks", kReal, {}));
        // The list holds 22 functions with ids 0 to 21, so this one gets 22 and the file declares
        // 23 in all.
        library.functions.back().id = int32_t(functions.size());
        // A second file without functions, so the package does not consist of a library alone.
        ExtensionFileRecord script;
        script.fileName = "helpers.lfc";
        ExtensionPackageRecord package;
        package.folderName = "TestExt";
        package.name = "TestExt";
        package.version = "1.2.3";
        package.files = {library, script};
        package.options = {{"flag", "VHJ1ZQ==", 0},   // True
                           {"lower", "dHJ1ZQ==", 0},  // true
                           {"speed", "Mi41eA==", 1},  // 2.5x
                           {"title", "aGVsbG8=", 2}}; // hello
        return package;
    }

    void Load() {
        // Set before the load, so that TearDown also unloads what a load that threw halfway has
        // left behind.
        loaded = true;
        TestGame_Load(file.Build(), TestGame_FillWithoutCode);
    }

    std::string LoadError() {
        try {
            Load();
        } catch (const CLoadError& e) {
            return e.what();
        }
        // A load that succeeds returns this marker, so a test expecting an error fails with
        // readable text.
        return "(loaded)";
    }

    // Calls the extension function of that name as the interpreter does, by function index.
    static std::unique_ptr<TV> CallExtension(const char* name, std::vector<RValue*> args) {
        // Starts at -1 so that a name that was not found fails the range check as well.
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        EXPECT_GE(index, FUNCTION_INDEX_EXTENSION) << name;
        // The call wants its arguments side by side, while the tests hold pointers to separate
        // values. Copying the raw bytes lets the block borrow the callers' texts; the callers'
        // values must therefore outlive the call.
        std::vector<RValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            std::memcpy(static_cast<void*>(&values[i]), args[i], sizeof(RValue));
        auto result = std::make_unique<TV>();
        // The id is the function index without the extension base. A true result means that the id
        // names a function, not that the export ran: a wrong argument count also returns true and
        // leaves 0.
        EXPECT_TRUE(Extension_Call(nullptr, nullptr, index - FUNCTION_INDEX_EXTENSION,
                                   int32_t(args.size()), values.data(), &result->v));
        return result;
    }

    // Returns a marker instead of failing when the value is no string, and another when a string
    // has no text, so a null result can be told from an empty one.
    static std::string Text(const std::unique_ptr<TV>& value) {
        if (value->v.Kind() != VALUE_STRING)
            return "<kind " + std::to_string(value->v.Kind()) + ">";
        return value->v.pRefString && value->v.pRefString->text ? value->v.pRefString->text
                                                                : "<no text>";
    }

    datafile::DataFileWriter file;
    bool loaded = false;
};

TEST_F(Extensions, EverySupportedSignatureIsCalledWithItsArguments) {
    CopyLibrary("libtestext.so");
    file.AddExtension(TestPackage());
    Load();
    // The export returns the size that was handed to VVExtensionInitialise, so the check also
    // proves that the initialiser ran. A change to the interface table's size shows up here.
    EXPECT_EQ(Number(CallExtension("ext_table_size", {})), 800);

    TV a("a"), bc("bc"), def("def"), ghij("ghij");
    TV one = Real(1), two = Real(2), three = Real(3), four = Real(4), five = Real(5);
    // ext_dddd weighs its arguments by 1, 10, 100 and 1,000, so the true, the 7, the text and the
    // 4 give 1 + 70 + 0 + 4000. Swapped arguments would change the sum.
    TV yes = Bool(true), small = I32(7);
    EXPECT_EQ(Number(CallExtension("ext_none", {})), 42);
    EXPECT_EQ(Number(CallExtension("ext_add", {&one, &two})), 3);
    // Ints and bools are read as reals; a text in a real's place reads 0.
    EXPECT_EQ(Number(CallExtension("ext_dddd", {&yes, &small, &bc, &four})), 1 + 70 + 0 + 4000);
    EXPECT_EQ(Text(CallExtension("ext_sd", {&a, &two})), "'a' 2");
    EXPECT_EQ(Text(CallExtension("ext_dsds", {&one, &bc, &three, &def})), "1 'bc' 3 'def'");
    EXPECT_EQ(Text(CallExtension("ext_ssss", {&a, &bc, &def, &ghij})), "'a' 'bc' 'def' 'ghij'");
    // A number in a text's place passes no text.
    EXPECT_EQ(Text(CallExtension("ext_ssss", {&a, &one, &def, &ghij})), "'a' null 'def' 'ghij'");
    // The texts count by their lengths, 2 and 4, and the reals by 10 and 100: 2 + 20 + 300 + 4000.
    // Texts at both ends check that mixed arguments keep their places.
    EXPECT_EQ(Number(CallExtension("ext_sdds", {&bc, &two, &three, &ghij})), 2 + 20 + 300 + 4000);
    EXPECT_EQ(Number(CallExtension("ext_sum5", {&one, &two, &three, &four, &five})),
              1 + 4 + 9 + 16 + 25);
    const Numbers sixteen(16, true);
    EXPECT_EQ(Number(CallExtension("ext_sum16", sixteen.pointers)), 1496); // i * i for 1..16
    const auto none = CallExtension("ext_null_text", {});
    // A null pointer from a text function becomes a string value without text; it is neither
    // undefined nor an error.
    EXPECT_EQ(Text(none), "<no text>");
    // This export has the built-in handler's signature. It is declared without arguments and with
    // a real result, yet it receives both arguments and writes a text as its result.
    EXPECT_EQ(Text(CallExtension("ext_handler", {&five, &one})), "twice 10 of 2");
    // A handler export declared with two arguments is given two when called with fewer.
    EXPECT_EQ(Text(CallExtension("ext_reads_two", {})), "0: undefined undefined");
    // The missing second value is filled up as undefined, but the count passed on stays 1, the
    // number the caller gave.
    EXPECT_EQ(Text(CallExtension("ext_reads_two", {&five})), "1: number undefined");
}

TEST_F(Extensions, CallsThatCannotRunYieldZero) {
    CopyLibrary("libtestext.so");
    file.AddExtension(TestPackage());
    Load();
    // The signature limits are checked during the load, so both refusals are in the debug text
    // before anything has been called.
    EXPECT_NE(debug.text.find("ERROR :: Extension function ext_five_mixed has more than 4 "
                              "parameters and they are not all numbers\n"),
              std::string::npos)
        << debug.text;
    EXPECT_NE(debug.text.find("ERROR :: Extension function ext_seventeen has too many parameters "
                              "(limit 16) - has 17\n"),
              std::string::npos);
    // An export that does not exist is reported on the runner console with the full path of the
    // library that was found, including its "lib" prefix.
    EXPECT_NE(console.text.find("Could not find function \"no_such_export\" in \"" + GameFolder() +
                                "libtestext.so\" with argument types [0].\n"),
              std::string::npos)
        << console.text;

    TV one = Real(1), two = Real(2), three = Real(3), s("s");
    const Numbers seventeen(17, false);
    // CallExtension expects the id to be accepted in all of these rows. What they share is that
    // the export does not run and the result is a real 0, not undefined.
    const struct {
        const char* name;
        std::vector<RValue*> args;
    } cases[] = {
        {"ext_add", {&one}},                              // fewer arguments than declared
        {"ext_add", {&one, &two, &three}},                // more
        {"ext_any", {}},                                  // declared with any count
        {"ext_five_mixed", {&one, &two, &s, &one, &one}}, // 5 with a text: never bound
        {"ext_seventeen", seventeen.pointers},            // 17 reals: never bound
        {"ext_missing", {&one}},                          // no such export
    };
    for (const auto& c : cases) {
        const auto result = CallExtension(c.name, c.args);
        EXPECT_EQ(result->v.Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(result->v.val, 0) << c.name;
    }

    // -ext turns every plain call off.
    g_RunnerSettings.extensionCallsOff = true;
    // The same call gives 3 with the setting off, so the 0 comes from the setting alone.
    EXPECT_EQ(Number(CallExtension("ext_add", {&one, &two})), 0);
    // An id that names no function is not an extension call.
    RValue result{};
    // The ids run from 0 to 22, so 1000 lies past the table and -1 before it.
    EXPECT_FALSE(Extension_Call(nullptr, nullptr, 1000, 0, nullptr, &result));
    EXPECT_FALSE(Extension_Call(nullptr, nullptr, -1, 0, nullptr, &result));
}

TEST_F(Extensions, FunctionsOfOneExportShareOneBoundRecord) {
    CopyLibrary("libtestext.so");
    file.AddExtension(TestPackage());
    Load();
    // Indexed by function id: 13 is ext_shared and 14 is ext_any, which both name the export
    // ext_shared.
    const int32_t shared = g_Extensions.boundIndex[13];
    EXPECT_GE(shared, 0);
    EXPECT_EQ(g_Extensions.boundIndex[14], shared);
    // The shared record keeps the last declaration's count: ext_any's any count, so neither
    // runs.
    EXPECT_EQ(Number(CallExtension("ext_shared", {})), 0);
    EXPECT_EQ(Number(CallExtension("ext_any", {})), 0);
}

// ext_counts returns ten times the initialisations plus the finalisations, so 0, 10 and 11 show
// that loading runs neither function and that each call runs its function once.
TEST_F(Extensions, InitialisationAndFinalisationRunOncePerFile) {
    CopyLibrary("libtestext.so");
    file.AddExtension(TestPackage());
    Load();
    EXPECT_EQ(Number(CallExtension("ext_counts", {})), 0);
    EXPECT_TRUE(Extension_Initialize());
    EXPECT_EQ(Number(CallExtension("ext_counts", {})), 10);
    EXPECT_TRUE(Extension_Finalize());
    EXPECT_EQ(Number(CallExtension("ext_counts", {})), 11);

    // Renames the initialiser after the load, so the name lookup inside Extension_Initialize is
    // what fails.
    g_Extensions.packages[0]->files[0]->initFunction = "ext_nowhere";
    bool ok = true;
    // The failure may come as a thrown script error or as a false result. Both count, but a thrown
    // one must carry the exact message.
    try {
        ok = Extension_Initialize();
    } catch (VVLFCException& e) {
        EXPECT_EQ(ScriptError_Member(&e.value, "message"),
                  "Could not locate initialization function ext_nowhere");
        ok = false;
    }
    EXPECT_FALSE(ok);
}

// The package is the usual one and its library is present; just the folder name differs. So the
// empty list of bound functions comes from that name and not from a missing file, and even id 0
// names no function.
TEST_F(Extensions, AVumoGamesPackageLoadsNothing) {
    CopyLibrary("libtestext.so");
    ExtensionPackageRecord package = TestPackage();
    package.folderName = "VumoGames";
    file.AddExtension(package);
    Load();
    EXPECT_TRUE(g_Extensions.bound.empty());
    RValue result{};
    EXPECT_FALSE(Extension_Call(nullptr, nullptr, 0, 0, nullptr, &result));
}

// Leaves out the copy on purpose. The whole console text is compared, so one failed library gives
// one message and none for its functions, and that message carries the declared name without the
// "lib" prefix.
TEST_F(Extensions, AMissingLibraryLeavesItsFunctionsCallableWithZero) {
    file.AddExtension(TestPackage());
    Load();
    EXPECT_EQ(console.text, "LoadLibraryW(\"" + GameFolder() +
                                "testext.so\") failed with error code 2 (\"No such file or "
                                "directory\"). File doesn't exist.\n");
    TV one = Real(1), two = Real(2);
    EXPECT_EQ(Number(CallExtension("ext_add", {&one, &two})), 0);
}

TEST_F(Extensions, PackageQueriesThroughTheBuiltins) {
    // An empty entry ahead of the package makes sure that the queries find it by name and not by
    // taking the first one.
    file.AddEmptyExtension();
    file.AddExtension(TestPackage());
    Load();
    TV name("TestExt"), other("Other"), flag("flag"), lower("lower"), speed("speed"),
        title("title"), missing("missing");
    EXPECT_EQ(Number(Call("extension_exists", {&name})), 1);
    EXPECT_EQ(Number(Call("extension_exists", {&other})), 0);
    EXPECT_EQ(Text(Call("extension_get_version", {&name})), "1.2.3");
    EXPECT_EQ(Number(Call("extension_get_option_count", {&name})), 4);
    EXPECT_EQ(Number(Call("extension_get_option_value", {&name, &flag})), 1);
    // Option kind 0 becomes a bool. Just the spelling "True" counts as true, so the option holding
    // "true" reads 0.
    EXPECT_EQ(Call("extension_get_option_value", {&name, &flag})->v.Kind(), VALUE_BOOL);
    EXPECT_EQ(Number(Call("extension_get_option_value", {&name, &lower})), 0);
    // Kind 1 reads the number at the start of the text, so "2.5x" gives 2.5.
    EXPECT_EQ(Number(Call("extension_get_option_value", {&name, &speed})), 2.5);
    EXPECT_EQ(Text(Call("extension_get_option_value", {&name, &title})), "hello");
    // An unknown extension gives undefined, without a script error.
    for (const char* builtin : {"extension_get_version", "extension_get_options",
                                "extension_get_option_count", "extension_get_option_names"})
        EXPECT_EQ(Call(builtin, {&other})->v.Kind(), VALUE_UNDEFINED) << builtin;
    EXPECT_EQ(Call("extension_get_option_value", {&other, &flag})->v.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("extension_get_option_value", {&name, &missing})->v.Kind(), VALUE_UNDEFINED);

    const auto names = Call("extension_get_option_names", {&name});
    ASSERT_EQ(names->v.Kind(), VALUE_ARRAY);
    ASSERT_EQ(names->v.pRefArray->Length(), 4);
    // The names come in the order of the package's list, so the fourth option is "title".
    EXPECT_STREQ(names->v.pRefArray->Item(3)->pRefString->text, "title");

    const auto options = Call("extension_get_options", {&name});
    ASSERT_EQ(options->v.Kind(), VALUE_OBJECT);
    // `speed` is also a built-in variable's name, so the member has the built-in's id.
    RValue* speedMember = options->v.pObj->FindOwnVar(Variable_GetIdOrAdd("speed"));
    ASSERT_NE(speedMember, nullptr);
    EXPECT_EQ(speedMember->val, 2.5);

    Call("extension_get_option_value", {&name});
    EXPECT_EQ(TakeError(), "extension_get_option_value() - requires two arguments to be passed in");
}

TEST_F(Extensions, ExternalLibrariesAreDefinedCalledAndFreed) {
    CopyLibrary("libtestext.so");
    // The data file declares no extension at all: the external built-ins open a library without
    // any package.
    Load();
    TV library("libtestext.so"), add("ext_add"), sd("ext_sd"),
        cdecl = Real(0), real = Real(0), text = Real(1), two = Real(2), five = Real(5),
        seventeen = Real(17), x("x");
    // The arguments are the library, the export, the calling convention, the result type, the
    // number of arguments and then one type for each of them.
    const auto id = Call("external_define", {&library, &add, &cdecl, &real, &two, &real, &real});
    ASSERT_EQ(TakeError(), "");
    TV idValue = Real(Number(id)), one = Real(1), three = Real(3);
    EXPECT_EQ(Number(Call("external_call", {&idValue, &one, &three})), 4);
    // Here 1 is the code for a text, both for the result and for the first argument.
    const auto sdId = Call("external_define", {&library, &sd, &cdecl, &text, &two, &text, &real});
    TV sdValue = Real(Number(sdId));
    EXPECT_EQ(Text(Call("external_call", {&sdValue, &x, &three})), "'x' 3");
    TV negative = Real(-1);
    // A negative id gives -1, unlike an id whose library has been freed, which gives 0.
    EXPECT_EQ(Number(Call("external_call", {&negative})), -1);

    // Frees by library name, not by id. The id defined earlier is still accepted afterwards, but
    // its function no longer runs.
    Call("external_free", {&library});
    EXPECT_EQ(Number(Call("external_call", {&idValue, &one, &three})), 0);

    // The number of types given is compared with the declared count first: the last row declares
    // 17 and gives none, so it fails for the mismatch and not for the limit.
    const struct {
        std::vector<RValue*> args;
        const char* error;
    } errors[] = {
        {{&library, &add, &cdecl, &real, &two, &real},
         "Wrong number of arguments to external_define()"},
        {{&library, &add, &cdecl, &real}, "Wrong number of arguments to external_define()"},
        {{&library, &add, &cdecl, &real, &five, &real, &real, &text, &real, &real},
         "DLL functions with more than 4 arguments cannot have string arguments"},
        {{&library, &add, &cdecl, &real, &seventeen},
         "Wrong number of arguments to external_define()"},
    };
    for (const auto& e : errors) {
        Call("external_define", e.args);
        EXPECT_EQ(TakeError(), e.error);
    }
    // All 17 values are 1, the code for a text. The error is still the limit of 16, so that check
    // comes before the rule against texts in longer signatures.
    const Numbers reals(17, false);
    std::vector<RValue*> args = {&library, &add, &cdecl, &real, &seventeen};
    args.insert(args.end(), reals.pointers.begin(), reals.pointers.end());
    Call("external_define", args);
    EXPECT_EQ(TakeError(), "DLL functions can have at most 16 arguments");
    TV nothing("nothing.so");
    Call("external_define", {&nothing, &add, &cdecl, &real, &two, &real, &real});
    EXPECT_EQ(TakeError(), "Error defining an external function.");

    g_RunnerSettings.wallpaper = true;
    Call("external_call", {&idValue, &one, &three});
    EXPECT_EQ(TakeError(), "Error :: external_call invalid in a Live Wallpaper\n");
}

// A string's text, or a real as a whole number.
std::string TextOf(const RValue& value) {
    // Cuts the fraction off, so it suits the whole numbers these tests produce: 903.0 becomes
    // "903".
    if (value.Kind() == VALUE_REAL) return std::to_string(int64_t(value.val));
    const char* text = RValue_GetText(&value);
    return text ? text : "<kind " + std::to_string(value.Kind()) + ">";
}

// Compiled code of a game that calls two extension functions by name.
NameRef f_ext_sd = Compiled_FunctionRef("ext_sd");
NameRef f_ext_handler = Compiled_FunctionRef("ext_handler");
// The null entry ends the list, so new references go before it.
NameRef* g_extensionRefs[] = {&f_ext_sd, &f_ext_handler, nullptr};

// Hands the references to the loader, which writes the function index into each of them. Until a
// game is loaded with it, the references cannot be used for calls.
int32_t ExtensionGame_Fill(CodeLinkRecord* record) {
    record->functionRefs = g_extensionRefs;
    return 0;
}

// ext_sd("a", 2) then ext_handler(4): both texts joined by " / ".
RValue* lfc_Script_call_extensions(VVObjectBase* self, VVObjectBase* other, RValue* result) {
    TV a("a"), two(VALUE_REAL, std::bit_cast<uint64_t>(2.0)),
        four(VALUE_REAL, std::bit_cast<uint64_t>(4.0)), first, second;
    // The built-in call takes the reference and the argument pointers, so this path goes through
    // the compiled code's call helper and not through Extension_Call directly.
    Compiled_CallBuiltin(self, other, &first.v, f_ext_sd, &a.v, &two.v);
    Compiled_CallBuiltin(self, other, &second.v, f_ext_handler, &four.v);
    RValue_SetString(result, (std::string(RValue_GetText(&first.v)) + " / " +
                              RValue_GetText(&second.v))
                                 .c_str());
    return result;
}

TEST_F(Extensions, CompiledCodeCallsExtensionFunctionsThroughTheBuiltinCall) {
    CopyLibrary("libtestext.so");
    file.AddExtension(TestPackage());
    // Set by hand because this test passes its own fill function and so does not go through Load.
    loaded = true;
    ASSERT_TRUE(TestGame_Load(file.Build(), ExtensionGame_Fill));
    // ext_sd is the fourth function, id 3, so the reference must have been resolved to the
    // extension base plus 3.
    EXPECT_EQ(f_ext_sd.index, FUNCTION_INDEX_EXTENSION + 3);
    TV result;
    lfc_Script_call_extensions(nullptr, nullptr, &result.v);
    EXPECT_EQ(TextOf(result.v), "'a' 2 / twice 8 of 1");
    // The extension function of id 0 is reached too: the built-in call has no script range.
    EXPECT_EQ(Number(Call("ext_none", {})), 42);
    // An id past the table leaves the result undefined.
    RValue* none[] = {nullptr};
    Builtin_Call(nullptr, nullptr, &result.v, 0, FUNCTION_INDEX_EXTENSION + 1000, none);
    // The result held a text before the call, so undefined proves that it was overwritten and not
    // merely left alone.
    EXPECT_EQ(result.v.Kind(), VALUE_UNDEFINED);
}

TEST_F(Extensions, BytecodeCallsExtensionFunctionsByIndex) {
    CopyLibrary("libtestext.so");
    file.AddExtension(TestPackage());
    // Arguments are pushed last first: for ext_sd the 2 goes on the stack before "a". In the
    // second unit the 800 stays below while ext_add takes its two values and leaves 3, so the
    // additions give 803 and then 903.
    datafile::Assemble(file, R"(
.code texts
  push.d 2
  conv.d.v
  push.s "a"
  conv.s.v
  call.i ext_sd 2
  ret.v
.code sum
  call.i ext_table_size 0
  push.d 2
  conv.d.v
  push.d 1
  conv.d.v
  call.i ext_add 2
  add.v.v
  push.d 100
  conv.d.v
  add.v.v
  ret.v
.code handler
  push.d 4
  conv.d.v
  call.i ext_handler 1
  ret.v
)");
    ASSERT_TRUE(BytecodeGame_Load(file.Build()));
    // The row is the unit's place in the assembled text: 0 is texts, 1 is sum and 2 is handler.
    const struct {
        uint32_t row;
        const char* expected;
    } cases[] = {
        {0, "'a' 2"},
        // The results sit where their arguments were: 800 + 3 + 100.
        {1, "903"},
        {2, "twice 8 of 1"},
    };
    for (const auto& c : cases) {
        TV result;
        // Turns a thrown script error into its text, so an empty string means that the unit ran to
        // its end.
        const std::string error = ScriptError_Of([&] {
            BytecodeGame_Unit(c.row)->Execute(g_GlobalObject, g_GlobalObject, &result.v, nullptr,
                                              0, nullptr);
        });
        EXPECT_EQ(error, "") << c.row;
        EXPECT_EQ(TextOf(result.v), c.expected) << c.row;
    }
    // This game was loaded by other helpers, and loaded is still false, so TearDown would not
    // unload it.
    BytecodeGame_Unload();
}

TEST_F(Extensions, TheSteamOptionLeavesTheExternalRowsOut) {
    g_RunnerSettings.steam = true;
    // SetUp emptied the function table and nothing is loaded here, so the names found are those
    // registered by this call under the Steam setting.
    InitMiscFunctions();
    int32_t index = -1;
    EXPECT_FALSE(Function_Find("external_define", &index));
    EXPECT_TRUE(Function_Find("extension_exists", &index));
}

TEST_F(Extensions, LoaderRefusesPackagesThatLieOutsideTheChunk) {
    ExtensionPackageRecord package = TestPackage();
    package.files[0]->functions[0].id = 99;
    file.AddExtension(package);
    EXPECT_NE(LoadError().find("Chunk EXTN: extension function ext_none has the id 99 of 23 "
                               "functions"),
              std::string::npos);
    // The first load threw halfway. Its remains are cleared before the second file is loaded,
    // which sets the flag again.
    TestGame_Unload();
    loaded = false;

    // The first package's offset moved past the chunk's end.
    datafile::DataFileWriter lying;
    lying.Header().gameName = "TestGame";
    lying.AddExtension(TestPackage());
    std::vector<uint8_t> bytes = lying.Build();
    // Skips the outer tag and size, 8 bytes. Each chunk is a four-byte name, a four-byte size and
    // its data, so 8 + size leads to the next one. The loop ends because the file was built with
    // an extension.
    uint32_t at = 8;
    while (std::memcmp(&bytes[at], "EXTN", 4) != 0) {
        uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        at += 8 + size;
    }
    // Four bytes before the end of the file, so the offset still points into the data. The loader
    // has to compare it with the chunk's bounds and not merely with the file's size.
    const uint32_t past = uint32_t(bytes.size() - 4);
    // After the chunk's name and size come the four-byte package count and then the first
    // package's offset, hence 12.
    std::memcpy(&bytes[at + 12], &past, 4);
    std::string error;
    try {
        loaded = true;
        TestGame_Load(bytes, TestGame_FillWithoutCode);
    } catch (const CLoadError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("Chunk EXTN: the extension package at " + std::to_string(past) +
                         " lies outside the chunk"),
              std::string::npos)
        << error;
}

} // namespace

namespace {

// Zeros fill the rest. The size must be no smaller than the number of head bytes, which are
// written without a check.
std::string Bytes(std::initializer_list<int> head, size_t size) {
    std::string bytes(size, '\0');
    size_t i = 0;
    for (int b : head)
        bytes[i++] = char(b);
    return bytes;
}

// An MZ file of `size` bytes whose PE header offset is `pe`, with the signature and machine
// written there when they fit.
std::string Portable(uint32_t pe, uint32_t signature, uint16_t machine, size_t size) {
    std::string bytes = Bytes({'M', 'Z'}, size);
    // An MZ file holds the offset of its PE header at byte 60, so the size must be at least 64.
    std::memcpy(&bytes[60], &pe, 4);
    // Four bytes of signature and two of machine type need room. An offset of 200 in 100 bytes
    // writes nothing, which gives the file whose header lies past its end.
    if (pe + 6 <= size) {
        std::memcpy(&bytes[pe], &signature, 4);
        std::memcpy(&bytes[pe + 4], &machine, 2);
    }
    return bytes;
}

std::string Elf(uint16_t machine) {
    // The bytes after the magic mean 64-bit, little-endian and version 1. The size of 128 keeps
    // clear of the smallest files, since one of 64 bytes is refused as too small.
    std::string bytes = Bytes({0x7f, 'E', 'L', 'F', 2, 1, 1}, 128);
    // In an ELF header the machine type is the 16-bit value at byte 18.
    std::memcpy(&bytes[18], &machine, 2);
    return bytes;
}

TEST_F(Extensions, InspectionSaysWhyAFileIsNoLibrary) {
    // A directory with a library's name, so the name alone must not decide.
    std::filesystem::create_directories(GameFolder() + "folder.so");
    // Signatures are read as little-endian 16-bit values, so text starting with "th" gives 0x6874.
    // ELF machines are reported by their PE numbers: 3 becomes 332, and an unknown one becomes
    // 65535. Just the x86 type is called a certain mismatch; ARM and unknown types are called
    // possible ones.
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"empty.so", "", "The file is empty."},
        {"tiny.so", std::string(64, 'x'), "The file is too small to be a valid DLL."},
        {"x.dll", std::string("this is a text file, long enough to pass the size test of 64 bytes"),
         "The file is not a valid DLL (expected a 0x5a4d signature, got 0x6874)."},
        {"mac.so", Bytes({0xCF, 0xFA, 0xED, 0xFE}, 100),
         "The file is not a valid DLL (expected a 0x5a4d signature, got 0xfacf). Looks like a Mac "
         "binary (DyLib)."},
        {"i386.so", Elf(3),
         "Machine type mismatch - DLL is type 332 (x86/I386), game is type 34404 (x64/AMD64)."},
        {"odd.so", Elf(0x1234),
         "Possible machine type mismatch - DLL is type 65535 (Unknown), game is type 34404 "
         "(x64/AMD64)."},
        {"own.so", Elf(62), ""},
        {"short.dll", Portable(200, 0, 0, 100),
         "The file is not a valid DLL (file size of 100B is too small to fit a PE header at "
         "reported offset 200)."},
        {"nope.dll", Portable(64, 0x12345678, 0, 128),
         "The file is not a valid DLL (expected PE header at offset 64 to start with 0x00004550, "
         "got 0x12345678)."},
        {"x86.dll", Portable(64, 0x4550, 0x014C, 128),
         "Machine type mismatch - DLL is type 332 (x86/I386), game is type 34404 (x64/AMD64)."},
        {"arm.dll", Portable(64, 0x4550, 0x01C0, 128),
         "Possible machine type mismatch - DLL is type 448 (ARM), game is type 34404 (x64/AMD64)."},
    };
    for (const auto& c : cases) {
        WriteFile(GameFolder() + c.name, c.bytes);
        EXPECT_EQ(DLL_Inspect((GameFolder() + c.name).c_str()), c.text) << c.name;
    }
    EXPECT_STREQ(DLL_Inspect((GameFolder() + "missing.so").c_str()), "File doesn't exist.");
    EXPECT_STREQ(DLL_Inspect((GameFolder() + "folder.so").c_str()),
                 "Path points to a directory, not a file.");
    // An empty text means that the inspection found nothing to object to.
    EXPECT_STREQ(DLL_Inspect(EXTENSION_LIBRARY), "");
    EXPECT_STREQ(DLL_MachineName(0xAA64), "ARM64");
}

TEST_F(Extensions, ASecondFailureOfOnePathReusesItsInspection) {
    WriteFile(GameFolder() + "broken.so", Elf(3));
    char path[512];
    EXPECT_EQ(Extension_LoadDLL("broken.so", path, sizeof path), nullptr);
    // The full path is written even though the load failed, so a caller can still name the file.
    EXPECT_EQ(std::string(path), GameFolder() + "broken.so");
    const std::string first = TakeConsole();
    EXPECT_NE(first.find("). Machine type mismatch - DLL is type 332"), std::string::npos) << first;
    // Inspected again, the emptied file would be reported as empty. The old reason must come back,
    // because the inspection is kept by path.
    WriteFile(GameFolder() + "broken.so", "");
    EXPECT_EQ(Extension_LoadDLL("broken.so", path, sizeof path), nullptr);
    EXPECT_NE(TakeConsole().find("). Machine type mismatch - DLL is type 332"), std::string::npos);
    // A library only in the writable save area is never loaded.
    std::filesystem::create_directories(SaveFolder());
    std::filesystem::copy_file(EXTENSION_LIBRARY, SaveFolder() + "saved.so");
    EXPECT_EQ(Extension_LoadDLL("saved.so", path, sizeof path), nullptr);
    // The path tried is the one in the game folder, which shows that the save folder was not
    // searched.
    EXPECT_EQ(std::string(path), GameFolder() + "saved.so");
    g_RunnerSettings.wallpaper = true;
    // With a loadable library in place, the refusal can come from the wallpaper setting alone.
    CopyLibrary("libtestext.so");
    // Drops the message of the failed load above, so the next comparison sees one message.
    TakeConsole();
    EXPECT_EQ(Extension_LoadDLL("libtestext.so", path, sizeof path), nullptr);
    EXPECT_EQ(TakeConsole(), "Unable to load DLL libtestext.so in Live Wallpaper\n");
}

TEST_F(Extensions, RunnerInterfaceEntries) {
    file.AddExtension(TestPackage());
    Load();
    VVRunnerInterface t;
    // The table is filled and called directly; no library is copied, so the package queries below
    // work from the declarations alone.
    RunnerInterface_Fill(&t);

    const int32_t buffer = t.BufferNew(16, 1, 1);
    // Starts non-null, and size starts at -1, so the checks prove that an empty buffer writes
    // both: a null block and 0.
    void* data = &t;
    int32_t size = -1;
    EXPECT_TRUE(t.BufferCopyOut(buffer, &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(t.BufferCopyIn(buffer, 0, "abc", 3, true, false), 3);
    EXPECT_TRUE(t.BufferCopyOut(buffer, &data, &size));
    ASSERT_EQ(size, 3);
    EXPECT_EQ(std::string(static_cast<char*>(data), 3), "abc");
    // The copy belongs to the caller and has to be given back through the same table.
    t.MemFree(data);
    EXPECT_FALSE(t.BufferCopyOut(buffer + 1, &data, &size));
    EXPECT_EQ(t.BufferCopyIn(buffer + 1, 0, "abc", 3, true, false), -1);

    char text[8];
    EXPECT_TRUE(t.EncodeBase64Text("ABC", 3, text, 8));
    EXPECT_STREQ(text, "QUJD");
    // Three bytes encode to four characters, five with the terminator, yet a room of 7 is refused
    // and 8 is accepted. Callers must allow more than the text itself needs.
    EXPECT_FALSE(t.EncodeBase64Text("ABC", 3, text, 7));

    TV object;
    t.StructNew(&object.v);
    for (const char* name : {"a", "b", "c", "d", "e"})
        t.StructPutReal(&object.v, name, 1);
    const char* names[5] = {};
    // Holds the room on entry and the number of names written on return. The call returns all 5
    // members, so a caller can see that 2 were not enough; the slots past the room stay null.
    int32_t count = 2;
    EXPECT_EQ(t.StructMemberNames(&object.v, names, &count), 5);
    EXPECT_EQ(count, 2);
    EXPECT_NE(names[1], nullptr);
    EXPECT_EQ(names[2], nullptr);
    t.StructPutText(&object.v, "e", "five");
    EXPECT_STREQ(t.StructMemberByName(&object.v, "e")->pRefString->text, "five");
    EXPECT_EQ(t.ArrayLengthOf(&object.v), -1);
    TV array({1.0, 2.0, 3.0});
    EXPECT_EQ(t.ArrayLengthOf(&array.v), 3);
    TV real = Real(7.9);
    // The hash of a real is its whole part, so 7.9 gives 7.
    EXPECT_EQ(t.ValueHash(&real.v), 7);

    EXPECT_STREQ(t.PackageOptionText("TestExt", "title"), "hello");
    EXPECT_EQ(t.PackageOptionReal("TestExt", "speed"), 2.5);
    EXPECT_STREQ(t.PackageVersionText("TestExt"), "1.2.3");
    EXPECT_EQ(t.PackageVersionText("Other"), nullptr);

    try {
        // Argument positions count from 0, but the message counts from 1.
        t.ArgStruct(&real.v, 0);
    } catch (VVLFCException& e) {
        EXPECT_EQ(ScriptError_Member(&e.value, "message"),
                  "Unknown Function argument 1 incorrect type (number) expecting a struct "
                  "(object)");
    }
}

TEST_F(Extensions, RegisterCallbacksReceivesTheEventAndMapEntries) {
    CopyLibrary("libtestext.so");
    file.AddExtension(TestPackage());
    Load();
    // The export builds the map through the callbacks it was given at registration, posts it as
    // kind 70 and returns the map's index. The map can be read at once, before the event is
    // delivered.
    const double map = Number(CallExtension("ext_post_event", {}));
    TV index = Real(map), key("value"), textKey("text");
    EXPECT_EQ(Number(Call("ds_map_find_value", {&index, &key})), 2.5);
    EXPECT_EQ(Text(Call("ds_map_find_value", {&index, &textKey})), "hi");

    // Static, so that the callback can use them without capturing anything. They keep their values
    // between runs, which is why they are set to -1 before the delivery.
    static int32_t delivered, asyncLoad;
    static int32_t deliveredMap;
    delivered = deliveredMap = -1;
    {
        // Both locks are held during the delivery, the request lock taken before the data
        // structure lock.
        LockGuard http(HttpMutex_Get());
        DsLock ds;
        RequestList_Deliver(&asyncLoad, [](int32_t subtype) {
            delivered = subtype;
            // The delivery puts the map's index into asyncLoad before it calls back, so the index
            // is read here, during the callback.
            deliveredMap = asyncLoad;
        });
    }
    EXPECT_EQ(delivered, 70);
    EXPECT_EQ(deliveredMap, int32_t(map));
    // Delivered requests leave the list, so nothing is left for a later test to receive.
    EXPECT_EQ(RequestList, nullptr);
}

} // namespace
