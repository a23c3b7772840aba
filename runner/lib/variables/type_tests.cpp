// The kind predicates, typeof, instanceof and is_instanceof.
#include <cmath>
#include <cstring>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/objects/rvalue_callable.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_kind_name.h"
#include "runner/core/values/string_number.h"
#include "runner/core/variables/global_object.h"
#include "runner/lib/maths/maths_rows.h"
#include "runner/run/objects/object.h"

namespace {

// What the result held is released first, since the initialisation writes over it.
void Result_SetString(RValue* result, const char* text) {
    RValue_Free(result);
    RValue_InitString(result, text);
}

// The predicates compare the whole kind word.
template <uint32_t Kind>
void F_IsKind(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetBool(result, args[0].kind == Kind);
}

// Wider than is_real: integers, booleans and references count as numeric too. Strings do not, even
// when they hold digits.
void F_is_numeric(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    uint32_t kind = args[0].Kind();
    Result_SetBool(result, kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 ||
                               kind == VALUE_BOOL || kind == VALUE_REF);
}

void F_is_handle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetBool(result, args[0].Kind() == VALUE_REF);
}

// Every non-null object except an instance passes, so a method answers true both here and in
// F_is_method.
void F_is_struct(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const RValue* v = &args[0];
    Result_SetBool(result,
                   v->kind == VALUE_OBJECT && v->pObj && v->pObj->kind != OBJECT_KIND_INSTANCE);
}

void F_is_method(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const RValue* v = &args[0];
    Result_SetBool(result,
                   v->kind == VALUE_OBJECT && v->pObj && v->pObj->kind == OBJECT_KIND_SCRIPTREF);
}

void F_is_callable(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetBool(result, RValue_IsCallable(&args[0]));
}

// The argument as a real with errors only recorded; a refused value reads as 0.
double SilencedReal(RValue* args) {
    // Both flags are saved and put back, so a failed conversion here leaves no trace and an error
    // seen earlier is not forgotten.
    bool swallow = g_ErrorSwallow;
    bool seen = g_ErrorSeen;
    g_ErrorSwallow = true;
    double d = Arg_GetReal(args, 0);
    g_ErrorSwallow = swallow;
    g_ErrorSeen = seen;
    return d;
}

// Answers whether the value fails to give a usable number, which is wider than the floating-point
// test: a string is judged by whether it can be read as a number, and arrays, undefined and
// objects are true without conversion.
void F_is_nan(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const RValue* v = &args[0];
    bool nan;
    if (v->kind == VALUE_STRING) {
        const char* text = v->pRefString ? v->pRefString->text : nullptr;
        double ignored;
        // Null and empty texts count as not a number, "12" does not. Only the success of the read
        // matters, not the value read.
        nan = !text || !*text || !String_ReadReal(text, &ignored);
    } else if (v->kind == VALUE_ARRAY || v->kind == VALUE_UNDEFINED || v->kind == VALUE_OBJECT) {
        nan = true;
    } else {
        nan = std::isnan(SilencedReal(args));
    }
    Result_SetBool(result, nan);
}

void F_is_infinity(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // A value that can't be converted reads as 0 here and so answers false, without an error being
    // shown.
    Result_SetBool(result, std::isinf(SilencedReal(args)));
}

void F_typeof(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // An unset value is reported as an error and gets no kind name; the result stays as it was.
    if (args[0].Kind() == VALUE_UNSET) {
        Error_Report("typeof : argument is unset");
        return;
    }
    Result_SetString(result, RValue_KindName(&args[0]));
}

// A class name without the compiled-script prefix; anonymous struct literals read "struct".
const char* ClassName(const char* name) {
    // Ten characters are compared and eleven skipped, which takes the separator along:
    // "lfc_Script_Foo" becomes "Foo".
    if (std::strncmp(name, "lfc_Script", 10) == 0) name += 11;
    // Tested after the prefix is gone, so a literal's name is recognised with or without it:
    // "lfc_Script____struct___7" also reads "struct".
    if (std::strncmp(name, "___struct___", 12) == 0) return "struct";
    return name;
}

// Gives the class name for structs and a fixed word for the other known object kinds. A value that
// is not an object, or is a null one, leaves the result untouched.
void F_instanceof(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 1) {
        Error_Report("too many arguments to instanceof");
        return;
    }
    const RValue* v = &args[0];
    if (v->Kind() != VALUE_OBJECT || !v->pObj) return;
    VVObjectBase* o = v->pObj;
    switch (o->kind) {
    case OBJECT_KIND_INSTANCE:
        Result_SetString(result, "instance");
        return;
    case OBJECT_KIND_SCRIPT_ACCESSOR:
        Result_SetString(result, "accessor");
        return;
    case OBJECT_KIND_SCRIPTREF:
        Result_SetString(result, "function");
        return;
    case OBJECT_KIND_WEAKREF:
        Result_SetString(result, "weakref");
        return;
    // Only plain structs go on to the class name lookup below.
    case OBJECT_KIND_STRUCT:
        break;
    // An object of another kind gets no name and leaves the result as it was.
    default:
        return;
    }
    // The prototype's class name is preferred; the struct's own is used only when it has no
    // prototype.
    const char* name = o->prototype ? o->prototype->className : o->className;
    if (!name) {
        // The global object is told apart by its address, as it has no class name when this line
        // is reached.
        Result_SetString(result, o == g_GlobalObject ? "global" : "<unknown>");
        return;
    }
    Result_SetString(result, ClassName(name));
}

// The name of the constructor argument, or null.
const char* ConstructorName(RValue* args) {
    // The constructor may be given as a method or as a function index. Both end in a name, which
    // F_is_instanceof compares as text; null makes that test false.
    const RValue* c = &args[1];
    if (c->Kind() == VALUE_OBJECT) {
        if (!c->pObj || c->pObj->kind != OBJECT_KIND_SCRIPTREF) return nullptr;
        CScript* script = Method_Script(static_cast<CScriptRef*>(c->pObj));
        return script ? script->name : nullptr;
    }
    int32_t index = Arg_GetInt32(args, 1);
    if (index == -1) return nullptr;
    // Indices from 0 up to the number of built-ins are resolved in the built-in table, so the
    // script lookup below is reached only by numbers outside that range.
    if (index >= 0 && index < Builtin_Count()) return Builtin_Row(index)->name;
    // An index with this bit set is not looked up as a script and yields no name.
    if (index & 0x1000000) return nullptr;
    CScript* script = Method_ScriptOfIndex(index);
    return script ? script->name : nullptr;
}

// How the name is matched depends on the kind of object. Null objects, values of other kinds and
// an unresolved constructor all answer false.
void F_is_instanceof(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* name = ConstructorName(args);
    bool is = false;
    const RValue* v = &args[0];
    if (name && v->Kind() == VALUE_OBJECT && v->pObj) {
        VVObjectBase* o = v->pObj;
        switch (o->kind) {
        case OBJECT_KIND_STRUCT:
            // Walks the whole prototype chain, so a struct also matches the constructors its own
            // one inherits from. The names are compared unshortened, unlike the text instanceof
            // returns. The walk stops at the first match.
            for (VVObjectBase* p = o->prototype; p && !is; p = p->prototype)
                is = p->className && std::strcmp(p->className, name) == 0;
            break;
        case OBJECT_KIND_INSTANCE: {
            // An instance is compared with the name of its own object only; no parent objects are
            // walked here.
            CObject* object = static_cast<CInstance*>(o)->object;
            is = object && object->name && std::strcmp(object->name, name) == 0;
            break;
        }
        // This and the next two kinds match the same fixed words that F_instanceof returns for
        // them.
        case OBJECT_KIND_SCRIPT_ACCESSOR:
            is = std::strcmp(name, "accessor") == 0;
            break;
        case OBJECT_KIND_SCRIPTREF:
            is = std::strcmp(name, "function") == 0;
            break;
        case OBJECT_KIND_WEAKREF:
            is = std::strcmp(name, "weakref") == 0;
            break;
        default:
            break;
        }
    }
    Result_SetBool(result, is);
}

// The predicates made from F_IsKind differ only in their template argument, so a new plain kind
// test needs a row here and no handler.
const BuiltinFunction kRows[] = {
    {"is_real", Builtin_Fixed<1, F_IsKind<VALUE_REAL>>, 1},
    {"is_string", Builtin_Fixed<1, F_IsKind<VALUE_STRING>>, 1},
    {"is_array", Builtin_Fixed<1, F_IsKind<VALUE_ARRAY>>, 1},
    {"is_ptr", Builtin_Fixed<1, F_IsKind<VALUE_PTR>>, 1},
    {"is_undefined", Builtin_Fixed<1, F_IsKind<VALUE_UNDEFINED>>, 1},
    {"is_int32", Builtin_Fixed<1, F_IsKind<VALUE_INT32>>, 1},
    {"is_int64", Builtin_Fixed<1, F_IsKind<VALUE_INT64>>, 1},
    {"is_bool", Builtin_Fixed<1, F_IsKind<VALUE_BOOL>>, 1},
    {"is_numeric", Builtin_Fixed<1, F_is_numeric>, 1},
    {"is_handle", Builtin_Fixed<1, F_is_handle>, 1},
    {"is_struct", Builtin_Fixed<1, F_is_struct>, 1},
    {"is_method", Builtin_Fixed<1, F_is_method>, 1},
    {"is_callable", Builtin_Fixed<1, F_is_callable>, 1},
    {"is_nan", Builtin_Fixed<1, F_is_nan>, 1},
    {"is_infinity", Builtin_Fixed<1, F_is_infinity>, 1},
    {"typeof", Builtin_Fixed<1, F_typeof>, 1},
    {"instanceof", Builtin_Fixed<1, F_instanceof>, 1},
    {"is_instanceof", Builtin_Fixed<2, F_is_instanceof>, 2},
};

} // namespace

void MathTypes_AddRows() {
    Function_AddRows(kRows);
}
