// What the game's compiled functions are written with: references bound by name, the entry
// macros of the code table, and calls, variables and methods over CValue.
//
//   GAME_VAR(seed_offset);                 // v_seed_offset, a user variable
//   GAME_BUILTIN_VAR(x);                   // v_x, a built-in variable
//   GAME_FUNCTION(sin);                    // f_sin, a built-in function
//   GAME_SCRIPT(scr_twice) { return call.Arg(0).Real() * 2; }
//   GAME_EVENT(obj_init, Other_4) { Game_SetGlobal(v_seed_offset, 0); }
//   GAME_METHOD(obj_player, damage) { ... }
#pragma once

#include <cstdint>
#include <utility>

#include "game/link/game_entries.h"
#include "game/link/game_link.h"
#include "game/link/game_value.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/core/objects/script_function.h"

class CInstance;
class VVObjectBase;
struct RValue;

#define GAME_VAR(name)                                                                             \
    namespace {                                                                                    \
    NameRef v_##name{#name, -1};                                                                   \
    [[maybe_unused]] const bool v_##name##_linked = GameLink_AddVariable(&v_##name);               \
    }
#define GAME_BUILTIN_VAR(name)                                                                     \
    namespace {                                                                                    \
    NameRef v_##name{#name, -1};                                                                   \
    [[maybe_unused]] const bool v_##name##_linked = GameLink_AddBuiltinVariable(&v_##name);        \
    }
#define GAME_FUNCTION_NAMED(ref, text)                                                             \
    namespace {                                                                                    \
    NameRef ref{text, 0};                                                                          \
    [[maybe_unused]] const bool ref##_linked = GameLink_AddFunction(&ref);                         \
    }
#define GAME_FUNCTION(name) GAME_FUNCTION_NAMED(f_##name, #name)

// The arguments of one call of a script or method.
struct CScriptCall {
    VVObjectBase* self;
    VVObjectBase* other;
    int32_t argc;
    RValue** argv;

    // Argument i, undefined when not passed.
    CValue Arg(int32_t i) const { return i < argc ? CValue(argv[i]) : CValue(); }
};

// Runs a script body inside its call-trace record and stores its value in result.
RValue* Game_RunScript(const char* name, CValue (*body)(const CScriptCall&), VVObjectBase* self,
                       VVObjectBase* other, RValue* result, int32_t argc, RValue** argv);

// An entry of the code table: a script (or method, or constructor) and an event. The symbol is
// the entry's name with each '@' written "_AT_".
#define GAME_ENTRY_SCRIPT(symbol, trace)                                                           \
    static CValue symbol##_body(const CScriptCall& call);                                          \
    RValue* symbol(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,          \
                   RValue** argv) {                                                                \
        return Game_RunScript(trace, symbol##_body, self, other, result, argc, argv);              \
    }                                                                                              \
    static CValue symbol##_body([[maybe_unused]] const CScriptCall& call)
#define GAME_ENTRY_EVENT(symbol, trace)                                                            \
    static void symbol##_body(VVObjectBase* self, VVObjectBase* other);                            \
    void symbol(VVObjectBase* self, VVObjectBase* other) {                                         \
        CStackTraceScope scope(trace, 1);                                                          \
        symbol##_body(self, other);                                                                \
    }                                                                                              \
    static void symbol##_body([[maybe_unused]] VVObjectBase* self,                                 \
                              [[maybe_unused]] VVObjectBase* other)

#define GAME_SCRIPT(name) GAME_ENTRY_SCRIPT(lfc_Script_##name, #name)
#define GAME_METHOD(object, name)                                                                  \
    GAME_ENTRY_SCRIPT(lfc_Script_##name##_AT_lfc_Object_##object##_Create_0, #object "." #name)
#define GAME_EVENT(object, event) GAME_ENTRY_EVENT(lfc_Object_##object##_##event, #object "_" #event)
// The symbol of a method bound in an object's Create, for Game_BindMethod.
#define GAME_METHOD_SYMBOL(object, name) lfc_Script_##name##_AT_lfc_Object_##object##_Create_0

// One argument of a call as the callee sees it: a CValue is passed where it stands, anything
// else is converted into a value held here for the call.
class CArgument {
  public:
    CArgument() : m_raw(m_held.Raw()) {}
    template <class A> CArgument(const A& value) : m_held(value), m_raw(m_held.Raw()) {}
    CArgument(const CValue& value) : m_raw(const_cast<RValue*>(value.Raw())) {}
    CArgument(const CArgument&) = delete;
    CArgument& operator=(const CArgument&) = delete;
    RValue* Raw() const { return m_raw; }

  private:
    CValue m_held;
    RValue* m_raw;
};

// Calls a built-in; self is also other.
CValue Game_CallArgs(VVObjectBase* self, const NameRef& function, int32_t argc, CValue* args);
CValue Game_CallArgs(VVObjectBase* self, const NameRef& function, int32_t argc,
                     const CArgument* args);
template <class... A>
CValue Game_Call(VVObjectBase* self, const NameRef& function, const A&... args) {
    const CArgument values[] = {CArgument(args)..., CArgument()};
    return Game_CallArgs(self, function, int32_t(sizeof...(A)), values);
}

// Calls a compiled script directly, as scripts call each other.
CValue Game_ScriptArgs(ScriptFunction script, VVObjectBase* self, int32_t argc, CValue* args);
CValue Game_ScriptArgs(ScriptFunction script, VVObjectBase* self, int32_t argc,
                       const CArgument* args);
template <class... A>
CValue Game_Script(ScriptFunction script, VVObjectBase* self, const A&... args) {
    const CArgument values[] = {CArgument(args)..., CArgument()};
    return Game_ScriptArgs(script, self, int32_t(sizeof...(A)), values);
}

// Calls a method value (a bound method runs with its own self).
CValue Game_CallMethodArgs(VVObjectBase* self, const CValue& method, int32_t argc, CValue* args);
CValue Game_CallMethodArgs(VVObjectBase* self, const CValue& method, int32_t argc,
                           const CArgument* args);
template <class... A>
CValue Game_CallMethod(VVObjectBase* self, const CValue& method, const A&... args) {
    const CArgument values[] = {CArgument(args)..., CArgument()};
    return Game_CallMethodArgs(self, method, int32_t(sizeof...(A)), values);
}

// Variables of self (or any instance or struct), of the global struct, and through a target
// value (an object index, an instance id or an object); failed reads are reported. A built-in
// such as x written through an id or object index goes through its setter.
CValue Game_Get(VVObjectBase* object, const NameRef& variable);
void Game_Set(VVObjectBase* object, const NameRef& variable, const CValue& value);
// A built-in variable as self sees it (the global ones, such as room or application_surface,
// are read and written only so).
CValue Game_GetBuiltin(VVObjectBase* self, const NameRef& variable);
void Game_SetBuiltin(VVObjectBase* self, const NameRef& variable, const CValue& value);
// Whether the variable equals the value, or is the text, as Game_Get(...) == value and
// Game_Get(...).Is(text) answer, compared where it is stored: a string it holds is not copied.
bool Game_Equals(VVObjectBase* object, const NameRef& variable, const CValue& value);
bool Game_Is(VVObjectBase* object, const NameRef& variable, const char* text);
CValue Game_GetGlobal(const NameRef& variable);
void Game_SetGlobal(const NameRef& variable, const CValue& value);
// True when the global exists.
bool Game_GlobalExists(const NameRef& variable);
// Element i of an array variable, made or grown as needed.
void Game_SetElement(VVObjectBase* object, const NameRef& variable, int32_t i, const CValue& value);
void Game_SetGlobalElement(const NameRef& variable, int32_t i, const CValue& value);
CValue Game_GetOf(const CValue& target, const NameRef& variable);
void Game_SetOf(const CValue& target, const NameRef& variable, const CValue& value);
// A variable through a target value, undefined without a report when the target or its variable
// is missing.
CValue Game_FieldOf(const CValue& target, const NameRef& variable);

// A target read several times while no game code runs between the reads: the instance an id or
// object index names is looked up once. Each read gives what Game_GetOf gives, and a failed one
// is reported the same.
class CGameTarget {
  public:
    explicit CGameTarget(const CValue& target);
    CValue Get(const NameRef& variable) const;

  private:
    CValue m_target;
    // The instance the id or object index names, or null for any other target.
    CInstance* m_instance;
};

// A new method value over the compiled entry, bound to boundSelf.
CValue Game_MakeMethod(ScriptFunction entry, VVObjectBase* boundSelf);
// Binds a method of the compiled entry to the instance's variable, as a Create event does.
void Game_BindMethod(VVObjectBase* self, const NameRef& variable, ScriptFunction entry);
// Whether calling the method value from self runs the compiled entry with self as its self.
bool Game_MethodRuns(const CValue& method, VVObjectBase* self, ScriptFunction entry);
// Calls the method held in the target's variable.
template <class... A>
CValue Game_CallMethodOf(VVObjectBase* self, const CValue& target, const NameRef& variable,
                         const A&... args) {
    return Game_CallMethod(self, Game_GetOf(target, variable), args...);
}
