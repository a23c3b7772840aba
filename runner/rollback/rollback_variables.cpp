// The read-only rollback_* built-in variables.
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/rollback/rollback_builtins.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"

namespace {

// Lets scripts read the session's state through getters that fill the caller's value and report
// success. They look at the shared record, or ask the session, at the moment of access, so no copy
// here can go stale. The integer getters share one helper, which releases what the output held
// before it overwrites the fields.
void Int64(RValue* out, int64_t value) {
    RValue_Free(out);
    out->v64 = value;
    out->flags = 0;
    out->kind = VALUE_INT64;
}

bool GV_CurrentFrame(VVObjectBase*, int32_t, RValue* out) {
    Int64(out, g_Rollback.currentFrame);
    return true;
}

bool GV_ConfirmedFrame(VVObjectBase*, int32_t, RValue* out) {
    // A missing session object reads as -1, so scripts can read the variable before a game is
    // created.
    Int64(out, g_RollbackSession ? g_RollbackSession->GetConfirmedFrame() : -1);
    return true;
}

bool GV_EventId(VVObjectBase*, int32_t, RValue* out) {
    Int64(out, g_Rollback.eventId);
    return true;
}

bool GV_EventParam(VVObjectBase*, int32_t, RValue* out) {
    RValue_Free(out);
    // Only a struct parameter is copied out. Before the first event the field is unset, and the
    // script gets a null object instead.
    if (g_Rollback.eventParam.Kind() == VALUE_OBJECT)
        RValue_CopyInto(out, &g_Rollback.eventParam);
    else
        RValue_SetObject(out, nullptr);
    return true;
}

bool GV_GameRunning(VVObjectBase*, int32_t, RValue* out) {
    RValue_Free(out);
    out->val = g_Rollback.gameRunning ? 1.0 : 0.0;
    out->flags = 0;
    out->kind = VALUE_BOOL;
    return true;
}

bool GV_ApiServer(VVObjectBase*, int32_t, RValue* out) {
    const std::string command = Rollback_CommandLineValue("api_env");
    const std::string host = "https://" + (command.empty() ? g_RollbackApiHost : command);
    RValue_SetString(out, host.c_str());
    return true;
}

} // namespace

void Rollback_RegisterVariables() {
    Variable_BuiltIn_Add("rollback_current_frame", GV_CurrentFrame, nullptr);
    Variable_BuiltIn_Add("rollback_confirmed_frame", GV_ConfirmedFrame, nullptr);
    Variable_BuiltIn_Add("rollback_event_id", GV_EventId, nullptr);
    Variable_BuiltIn_Add("rollback_event_param", GV_EventParam, nullptr);
    Variable_BuiltIn_Add("rollback_game_running", GV_GameRunning, nullptr);
    Variable_BuiltIn_Add("rollback_api_server", GV_ApiServer, nullptr);
}
