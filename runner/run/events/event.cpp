// Running one event handler.
#include "runner/run/events/event.h"

#include "runner/code/compiled/code_unit.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/run/events/current_event.h"
#include "runner/run/profiler/profiler.h"

namespace {

// Clears argument_relative for the event and restores it on every way out.
struct RelativeCleared {
    bool saved = g_ArgumentRelative;
    RelativeCleared() { g_ArgumentRelative = false; }
    ~RelativeCleared() { g_ArgumentRelative = saved; }
};

} // namespace

CEvent::~CEvent() {
    delete code;
}

bool CEvent::Execute(VVObjectBase* self, VVObjectBase* other) {
    if (!code) return true;
    ProfilerScope profiled(PROFILER_CODE, uint32_t(code->index));
    RelativeCleared relative;
    RValue result;
    RValue_InitUnset(&result);
    bool ok = Code_ExecuteReportingErrors(self, other, code, &result, 0);
    RValue_Free(&result);
    return ok;
}
