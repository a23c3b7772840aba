// The test game's compiled code: each function keeps its call-trace record, reads the bound
// references at every use, and calls built-ins and methods through the runner.
#include "tests/code/test_game.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/compiled_code.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/support/game_load.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// A value released when the compiled function leaves, also by an exception.
struct Local {
    RValue v{};
    // A local that is never assigned reads as undefined; lfc_Script_scr_try returns exactly that
    // when the exception has no message.
    Local() { v.kind = VALUE_UNDEFINED; }
    // A copy would share the value, and both destructors would release it.
    Local(const Local&) = delete;
    ~Local() { RValue_Free(&v); }
};

// The references of the link record.
NameRef v_x = Compiled_VariableRef("x");
NameRef v_y = Compiled_VariableRef("y");
NameRef v_hp = Compiled_VariableRef("hp");
NameRef v_count = Compiled_VariableRef("count");
NameRef f_test_real = Compiled_FunctionRef("test_real");
NameRef f_new_object = Compiled_FunctionRef("@@NewLFCObject@@");
// No function here calls through this reference; it appears only in the list handed to the load.
NameRef f_missing = Compiled_FunctionRef("no_such_function");
NameRef f_handler = Compiled_FunctionRef("exception_unhandled_handler");
NameRef f_copy_static = Compiled_FunctionRef("@@CopyStatic@@");
NameRef v_line = Compiled_VariableRef("line");

// The closing nullptr marks the end, as the link record carries no count for the reference lists.
// A new reference must be added before it.
NameRef* g_variableRefs[] = {&v_x, &v_y, &v_hp, &v_count, &v_line, nullptr};
NameRef* g_functionRefs[] = {&f_test_real, &f_new_object,  &f_missing,
                             &f_handler,   &f_copy_static, nullptr};

NameRef r_add{"lfc_Script_scr_add", 0};
NameRef r_vector{"lfc_Script_Vector", 0};
NameRef r_read_real{"lfc_Script_scr_read_real", 0};
NameRef r_try{"lfc_Script_scr_try", 0};
NameRef r_with{"lfc_Script_scr_with", 0};
NameRef r_handler{"lfc_Script_scr_handler", 0};
NameRef r_set_handler{"lfc_Script_scr_set_handler", 0};
NameRef r_shape{"lfc_Script_Shape", 0};
NameRef r_square{"lfc_Script_Square", 0};
NameRef r_player{"lfc_Object_obj_player_Create_0", 0};

CodeEntry MakeEntry(const char* name, ScriptFunction f, NameRef* reference) {
    CodeEntry e{};
    e.name = name;
    e.function.script = f;
    e.reference = reference;
    return e;
}

// Separate from MakeEntry because the signatures differ: an event takes only self and other and
// returns nothing, while a script also takes a result and arguments. Each maker sets the matching
// member of function.
CodeEntry MakeEvent(const char* name, EventFunction f, NameRef* reference) {
    CodeEntry e{};
    e.name = name;
    e.function.event = f;
    e.reference = reference;
    return e;
}

// Rows in the order of kTestGameCodeNames.
CodeEntry g_codeEntries[] = {
    MakeEntry(kTestGameCodeNames[0], lfc_Script_scr_add, &r_add),
    MakeEntry(kTestGameCodeNames[1], lfc_Script_Vector, &r_vector),
    MakeEntry(kTestGameCodeNames[2], lfc_Script_scr_read_real, &r_read_real),
    MakeEntry(kTestGameCodeNames[3], lfc_Script_scr_try, &r_try),
    MakeEntry(kTestGameCodeNames[4], lfc_Script_scr_with, &r_with),
    MakeEntry(kTestGameCodeNames[5], lfc_Script_scr_handler, &r_handler),
    MakeEntry(kTestGameCodeNames[6], lfc_Script_scr_set_handler, &r_set_handler),
    MakeEntry(kTestGameCodeNames[7], lfc_Script_Shape, &r_shape),
    MakeEntry(kTestGameCodeNames[8], lfc_Script_Square, &r_square),
    MakeEvent(kTestGameCodeNames[9], lfc_Object_obj_player_Create_0, &r_player),
};
// Catches a name added without its row, or the reverse. It compares counts only, so rows in the
// wrong order still compile.
static_assert(std::size(g_codeEntries) == std::size(kTestGameCodeNames));

// Keeps what the runner console is told while the game loads.
struct LoadConsole : tagIConsole {
    std::string text;
    void Output(const char* format, ...) override {
        // One message is cut at 1023 characters; the collected text has no such limit.
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
};

std::string g_loadOutput;

// The built-in the scripts call: its argument read as a number, doubled.
void test_real(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Makes the result a real before the argument is read, so the next line has only to replace
    // the number. An argument of 21 gives 42.
    RValue_SetReal(result, 0);
    result->val = 2 * Arg_GetReal(args, 0);
}

} // namespace

int32_t CodeLink_Fill(CodeLinkRecord* record) {
    record->gameImage = nullptr;
    record->imageSize = 0;
    // Matches the five variable references listed above; a sixth would change this number too.
    record->variableNameTableSize = 5;
    record->userVariableTableSize = 5;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_codeEntries));
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    // The address of the head is passed, not its present value, so the runner can follow the
    // records as functions enter and leave.
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}

// With no arguments the result is undefined, with one it is a copy, with two their sum. The result
// is released before args[0] is read, so a caller must not pass the same value as both.
RValue* lfc_Script_scr_add(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc,
                           RValue** args) {
    CStackTraceScope trace("lfc_Script_scr_add", 1);
    RValue_Free(result);
    if (argc > 0)
        RValue_CopyInto(result, args[0]);
    else
        result->kind = VALUE_UNDEFINED;
    trace.line = 2;
    if (argc > 1) *result += *args[1];
    return result;
}

// Used as a constructor: self is the new struct. An argument that is not passed leaves its
// variable unset, and the result is handed back untouched.
RValue* lfc_Script_Vector(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                          RValue** args) {
    CStackTraceScope trace("lfc_Script_Vector", 1);
    if (argc > 0) Compiled_SetVariable(self, v_x, args[0]);
    trace.line = 2;
    if (argc > 1) Compiled_SetVariable(self, v_y, args[1]);
    return result;
}

// Without an argument the result is returned as the caller left it. Otherwise the line moves to 3
// before the call, because the built-in reads its argument as a number and may raise an error
// there.
RValue* lfc_Script_scr_read_real(VVObjectBase* self, VVObjectBase* other, RValue* result,
                                 int32_t argc, RValue** args) {
    CStackTraceScope trace("lfc_Script_scr_read_real", 1);
    if (argc < 1) return result;
    trace.line = 3;
    return Compiled_CallBuiltin(self, other, result, f_test_real, args[0]);
}

// Calls the reading script directly, so an exception unwinds that script's trace record before the
// handler runs. Only VVLFCException is caught; without one, the reading script's result stands.
RValue* lfc_Script_scr_try(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                           RValue** args) {
    CStackTraceScope trace("lfc_Script_scr_try", 1);
    try {
        trace.line = 2;
        lfc_Script_scr_read_real(self, other, result, argc, args);
    } catch (VVLFCException& e) {
        trace.line = 4;
        Local message;
        // A negative slot means the name is not known at all, so there is no member to look up. In
        // that case, or when the object lacks the member, message stays undefined.
        int32_t id = Variable_FindSlot("message");
        const RValue* member = id >= 0 ? e.value.pObj->FindOwnVar(id) : nullptr;
        if (member) RValue_CopyInto(&message.v, member);
        // The failed call may have left a value in the result, so it is released before the
        // message is copied in.
        RValue_Free(result);
        RValue_CopyInto(result, &message.v);
    }
    return result;
}

// Returns how many targets were visited and raises each one's own count variable by one. For three
// fresh targets a first call returns 3 and leaves each at 1; a second returns 3 again and leaves
// each at 2.
RValue* lfc_Script_scr_with(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                            RValue** args) {
    CStackTraceScope trace("lfc_Script_scr_with", 1);
    Local count;
    RValue_SetReal(&count.v, 0);
    if (argc < 1) return result;
    // with (target) count += 1;
    for (CWithLoop with(&self, &other, args[0]); with.Next();) {
        trace.line = 3;
        count.v += 1;
        Local visits;
        // A target without the variable starts from 0, so its first visit stores 1.
        if (!Compiled_GetVariable(self, v_count, &visits.v)) RValue_SetReal(&visits.v, 0);
        visits.v += 1;
        Compiled_SetVariable(self, v_count, &visits.v);
    }
    RValue_Free(result);
    RValue_CopyInto(result, &count.v);
    return result;
}

RValue* lfc_Script_scr_handler(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc,
                               RValue** args) {
    CStackTraceScope trace("lfc_Script_scr_handler", 1);
    // return 40 + e.line;
    Local line;
    if (argc < 1 || args[0]->Kind() != VALUE_OBJECT ||
        !Compiled_GetVariable(args[0]->pObj, v_line, &line.v))
        return result;
    trace.line = 2;
    RValue_Free(result);
    RValue_SetReal(result, 40);
    *result += line.v;
    return result;
}

RValue* lfc_Script_scr_set_handler(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t,
                                   RValue**) {
    CStackTraceScope trace("lfc_Script_scr_set_handler", 1);
    Local handler;
    // A script is passed as a value by adding its position to FUNCTION_INDEX_SCRIPT; the same form
    // names the constructors below.
    RValue_SetReal(&handler.v, FUNCTION_INDEX_SCRIPT + SCRIPT_HANDLER);
    return Compiled_CallBuiltin(self, other, result, f_handler, &handler.v);
}

RValue* lfc_Script_Shape(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    CStackTraceScope trace("lfc_Script_Shape", 1);
    Local one;
    RValue_SetReal(&one.v, 1);
    Compiled_SetVariable(self, v_x, &one.v);
    return result;
}

// Acts as a constructor derived from Shape: it copies the parent's statics, runs the parent's body
// on the same self and then adds its own member, leaving x at 1 and y at 2.
RValue* lfc_Script_Square(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                          RValue** args) {
    CStackTraceScope trace("lfc_Script_Square", 1);
    Local parent, ignored;
    RValue_SetReal(&parent.v, FUNCTION_INDEX_SCRIPT + SCRIPT_SHAPE);
    Compiled_CallBuiltin(self, other, &ignored.v, f_copy_static, &parent.v);
    trace.line = 2;
    lfc_Script_Shape(self, other, &ignored.v, argc, args);
    trace.line = 3;
    Local two;
    RValue_SetReal(&two.v, 2);
    Compiled_SetVariable(self, v_y, &two.v);
    return result;
}

// Writes hp twice: first the number 100, then a struct with x 3 and y 4, so the variable also
// changes kind.
void lfc_Object_obj_player_Create_0(VVObjectBase* self, VVObjectBase* other) {
    CStackTraceScope trace("lfc_Object_obj_player_Create_0", 1);
    Local hp;
    RValue_SetReal(&hp.v, 100);
    Compiled_SetVariable(self, v_hp, &hp.v);
    trace.line = 2;
    // hp = new Vector(3, 4)
    Local script, x, y, made;
    RValue_SetReal(&script.v, FUNCTION_INDEX_SCRIPT + SCRIPT_VECTOR);
    RValue_SetReal(&x.v, 3);
    RValue_SetReal(&y.v, 4);
    // The constructor's script value comes first and its arguments follow, so lfc_Script_Vector
    // itself sees 3 and 4.
    Compiled_CallBuiltin(self, other, &made.v, f_new_object, &script.v, &x.v, &y.v);
    Compiled_SetVariable(self, v_hp, &made.v);
}

void TestGame_Start() {
    Function_FreeAll();
    // The runner's built-ins come first, as the header chunk would register them, then the
    // game's own test built-in; the load then finds the table filled.
    InitLFCFunctions();
    Function_Add("test_real", test_real, 1, false);
    LoadConsole console;
    tagIConsole* saved = RunnerConsole;
    RunnerConsole = &console;
    const bool loaded = TestGame_Load(TestGame_BuildDataFile(), CodeLink_Fill);
    // The console is a local of this function, so the runner's pointer must be put back before it
    // goes out of scope. The output is saved before the check, so it can be read even when the
    // load fails.
    RunnerConsole = saved;
    g_loadOutput = console.text;
    if (!loaded) throw std::runtime_error("the test game does not load");
}

// Refers to the stored text itself, which the next TestGame_Start replaces; copy it to compare two
// loads.
const std::string& TestGame_LoadOutput() {
    return g_loadOutput;
}

// Takes down what TestGame_Start set up, the game first and the table of built-ins last.
void TestGame_End() {
    TestGame_Unload();
    // The global object, the prototypes and the cached methods go as at the runner's shut-down.
    GC_Shutdown();
    Function_FreeAll();
}

// Adds the name when it is missing, so a misspelt one gets a fresh id instead of an error.
int32_t TestGame_VariableId(const char* name) {
    return Variable_GetIdOrAdd(name);
}
