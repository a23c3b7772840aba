// Running a script by id: compiled scripts call their entry point, bytecode scripts run their
// code unit; the call's arguments are current for its duration.
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/objects/script_arguments.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/profiler/profiler.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs a script found by its id and keeps the text of the last script failure. Script_Perform
// sends the call to RunBytecode, or in compiled mode to the entry point of the script's code row,
// with the script's own code unit as the fallback. Around the run, a CurrentArguments object
// points the global argument list at this call's values, so nested calls each see their own and
// the caller's come back afterwards.
constexpr size_t kScriptErrorSize = 1024;

std::string g_lastScriptError;

// Makes the call's arguments current and restores the caller's at the end of the scope.
class CurrentArguments {
  public:
    // The initialisers save the caller's pair before the body overwrites it; the destructor puts
    // it back on every way out of the scope.
    CurrentArguments(RValue* args, int32_t count)
        : m_args(g_CurrentArguments), m_count(g_CurrentArgumentCount) {
        g_CurrentArguments = args;
        g_CurrentArgumentCount = count;
    }
    ~CurrentArguments() {
        g_CurrentArguments = m_args;
        g_CurrentArgumentCount = m_count;
    }
    CurrentArguments(const CurrentArguments&) = delete;
    CurrentArguments& operator=(const CurrentArguments&) = delete;

  private:
    RValue* m_args;
    int32_t m_count;
};

bool RunBytecode(CScript* script, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                 RValue* result, RValue* args) {
    CCode* code = script->code;
    // Nothing to run counts as success, and the arguments are left untouched.
    if (!code || code->kind == CODE_KIND_CONSTANT) return true;
    bool ran;
    {
        // This block ends before the clean-up below, so the global argument list no longer points
        // at the arguments when they are freed.
        ProfilerScope profiled(PROFILER_CODE, uint32_t(code->index));
        CurrentArguments current(args, argc);
        ran = Code_ExecuteOrErrorValue(self, other, code, result, argc);
    }
    if (!ran) {
        char text[kScriptErrorSize];
        // The old text is wrapped, not replaced: when a failure passes through nested scripts,
        // each level puts its own "In script" line in front. Text beyond 1023 characters is cut
        // off.
        std::snprintf(text, sizeof text, "In script %s:\n%s",
                      script->name ? script->name : "<undefined>", g_lastScriptError.c_str());
        g_lastScriptError = text;
    }
    // The run uses up the arguments, whether it succeeded or not. Resetting each to undefined
    // means a caller that frees them again finds nothing to release.
    for (int32_t i = 0; i < argc; ++i) {
        RValue_Free(&args[i]);
        args[i].v64 = 0;
        args[i].flags = 0;
        args[i].kind = VALUE_UNDEFINED;
    }
    return ran;
}

} // namespace

bool Script_Perform(int32_t id, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* result, RValue* args) {
    CScript* script = Script_Data(id);
    if (!script) return false;
    if (!g_GameHeader.compiledMode) return RunBytecode(script, self, other, argc, result, args);
    // Without a compiled function the script's code unit runs if it has a buffer; otherwise there
    // is nothing to do, which still returns true.
    if (!script->entry || !script->entry->function.script) {
        if (script->code && script->code->buffer) {
            CurrentArguments current(args, argc);
            script->code->Execute(self, other, result, nullptr, argc, args);
        }
        return true;
    }
    // Compiled functions take an array of pointers to the values, not the values themselves. A
    // negative count gives an empty array.
    std::vector<RValue*> pointers(static_cast<size_t>(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i)
        pointers[static_cast<size_t>(i)] = &args[i];
    CurrentArguments current(args, argc);
    script->entry->function.script(self, other, result, argc, pointers.data());
    return true;
}

bool Script_PerformWithArgs(int32_t id, VVObjectBase* self, VVObjectBase* other, RValue* result,
                            const ScriptArgumentRecord* arguments) {
    // The record is read without a check, so it must not be null.
    return Script_Perform(id, self, other, arguments->count, result, arguments->args);
}

// The pointer goes stale as soon as another failure changes the text.
const char* Script_LastError() {
    return g_lastScriptError.c_str();
}
