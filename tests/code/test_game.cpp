// The test game's compiled code: each function keeps its call-trace record, reads the bound
// references at every use, and calls built-ins and methods through the runner.
#include "tests/code/test_game.h"

#include "runner/code/arguments.h"
#include "runner/code/builtin_registry.h"
#include "runner/code/code_entry.h"
#include "runner/code/compiled_code.h"
#include "runner/code/script_object.h"
#include "runner/code/script_object_functions.h"
#include "runner/core/global_object.h"
#include "runner/core/object_base.h"
#include "runner/core/rvalue_copy.h"
#include "runner/core/variable_names.h"
#include "runner/run/script_table.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// A value released when the compiled function leaves, also by an exception.
struct Local {
    RValue v{};
    Local() { v.kind = VALUE_UNDEFINED; }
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
NameRef f_missing = Compiled_FunctionRef("no_such_function");
NameRef f_handler = Compiled_FunctionRef("exception_unhandled_handler");
NameRef f_copy_static = Compiled_FunctionRef("@@CopyStatic@@");
NameRef v_line = Compiled_VariableRef("line");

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

CodeEntry MakeEvent(const char* name, EventFunction f, NameRef* reference) {
    CodeEntry e{};
    e.name = name;
    e.function.event = f;
    e.reference = reference;
    return e;
}

CodeEntry g_codeEntries[] = {
    MakeEntry("lfc_Script_scr_add", lfc_Script_scr_add, &r_add),
    MakeEntry("lfc_Script_Vector", lfc_Script_Vector, &r_vector),
    MakeEntry("lfc_Script_scr_read_real", lfc_Script_scr_read_real, &r_read_real),
    MakeEntry("lfc_Script_scr_try", lfc_Script_scr_try, &r_try),
    MakeEntry("lfc_Script_scr_with", lfc_Script_scr_with, &r_with),
    MakeEntry("lfc_Script_scr_handler", lfc_Script_scr_handler, &r_handler),
    MakeEntry("lfc_Script_scr_set_handler", lfc_Script_scr_set_handler, &r_set_handler),
    MakeEntry("lfc_Script_Shape", lfc_Script_Shape, &r_shape),
    MakeEntry("lfc_Script_Square", lfc_Script_Square, &r_square),
    MakeEvent("lfc_Object_obj_player_Create_0", lfc_Object_obj_player_Create_0, &r_player),
};

// The built-in the scripts call: its argument read as a number, doubled.
void test_real(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValue_SetReal(result, 0);
    result->val = 2 * Arg_GetReal(args, 0);
}

// The body of the SCPT chunk in the built data file, and the file.
std::vector<uint8_t> g_image;

const uint8_t* FindChunk(const char* tag, uint32_t* size) {
    for (size_t at = 8; at + 8 <= g_image.size();) {
        uint32_t n;
        std::memcpy(&n, &g_image[at + 4], 4);
        if (std::memcmp(&g_image[at], tag, 4) == 0) {
            *size = n;
            return &g_image[at + 8];
        }
        at += 8 + n;
    }
    throw std::runtime_error("no chunk");
}

} // namespace

int32_t CodeLink_Fill(CodeLinkRecord* record) {
    record->gameImage = nullptr;
    record->imageSize = 0;
    record->variableNameTableSize = 5;
    record->userVariableTableSize = 5;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_codeEntries));
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}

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

RValue* lfc_Script_Vector(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                          RValue** args) {
    CStackTraceScope trace("lfc_Script_Vector", 1);
    if (argc > 0) Compiled_SetVariable(self, v_x, args[0]);
    trace.line = 2;
    if (argc > 1) Compiled_SetVariable(self, v_y, args[1]);
    return result;
}

RValue* lfc_Script_scr_read_real(VVObjectBase* self, VVObjectBase* other, RValue* result,
                                 int32_t argc, RValue** args) {
    CStackTraceScope trace("lfc_Script_scr_read_real", 1);
    if (argc < 1) return result;
    trace.line = 3;
    return Compiled_CallBuiltin(self, other, result, f_test_real, args[0]);
}

RValue* lfc_Script_scr_try(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                           RValue** args) {
    CStackTraceScope trace("lfc_Script_scr_try", 1);
    try {
        trace.line = 2;
        lfc_Script_scr_read_real(self, other, result, argc, args);
    } catch (VVLFCException& e) {
        trace.line = 4;
        Local message;
        int32_t id = Variable_FindSlot("message");
        const RValue* member = id >= 0 ? e.value.pObj->FindOwnVar(id) : nullptr;
        if (member) RValue_CopyInto(&message.v, member);
        RValue_Free(result);
        RValue_CopyInto(result, &message.v);
    }
    return result;
}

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
    Compiled_CallBuiltin(self, other, &made.v, f_new_object, &script.v, &x.v, &y.v);
    Compiled_SetVariable(self, v_hp, &made.v);
}

void TestGame_Start() {
    CodeLink_Fill(&g_CodeLink);
    Variable_GetIdOrAdd("toString"); // the script runtime is up
    Function_FreeAll();
    InitScriptObjectFunctions();
    Function_Add("test_real", test_real, 1, false);

    g_image = TestGame_BuildDataFile();
    uint32_t size = 0;
    const uint8_t* scpt = FindChunk("SCPT", &size);
    if (!Script_Load(scpt, size, g_image.data(), static_cast<uint32_t>(g_image.size())))
        throw std::runtime_error("script chunk");

    // The loader's binding by name.
    for (NameRef** r = g_CodeLink.variableRefs; *r; ++r)
        (*r)->index = Variable_GetIdOrAdd((*r)->name);
    for (NameRef** r = g_CodeLink.functionRefs; *r; ++r)
        Function_Find((*r)->name, &(*r)->index);
    for (int32_t i = 0; i < g_CodeLink.codeEntryCount; ++i) {
        int32_t index;
        Function_Find(g_CodeLink.codeEntries[i].name, &index);
        if (index > 0) g_CodeLink.codeEntries[i].reference->index = index;
    }

    RValue global{};
    JS_CreateObject(&global);
    g_GlobalObject = global.pObj;
    g_GlobalScope = global.pObj;
}

void TestGame_End() {
    Script_Free();
    Function_FreeAll();
    g_GlobalObject = nullptr;
    g_GlobalScope = nullptr;
    g_CodeLink = CodeLinkRecord{};
    g_image.clear();
}

int32_t TestGame_VariableId(const char* name) {
    return Variable_GetIdOrAdd(name);
}
