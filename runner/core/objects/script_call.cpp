// Calling values that hold function objects.
#include "runner/core/objects/script_call.h"

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/values/rvalue_copy.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Tells whether a value can be called and runs function objects through one registered runner.
// JS_SetFunctionRunner must be called before the first call, since JS_RunFunction aborts the
// process without a runner. Method_CallIfCallable checks the value, lays the arguments out in one
// block and hands back the runner's status.
FunctionObjectRunner g_runner = nullptr;

} // namespace

bool JS_IsCallable(const RValue* value) {
    if (value->Kind() == VALUE_OBJECT) return RValue_IsFunctionObject(value);
    // Primitives and unset values are quietly not callable; the kinds left over are reported as
    // well.
    if (RValue_IsPrimitive(value) || value->Kind() == VALUE_UNSET) return false;
    Error_Report("unhandled type for JS_IsCallable %d", static_cast<int>(value->Kind()));
    return false;
}

void JS_SetFunctionRunner(FunctionObjectRunner runner) {
    g_runner = runner;
}

int32_t JS_RunFunction(VVObjectBase* self, VVObjectBase* other, RValue* result,
                       VVObjectBase* function, int32_t argc, RValue* args) {
    if (!g_runner) {
        std::fprintf(stderr, "no function runner is set to call a method\n");
        std::abort();
    }
    return g_runner(self, other, result, function, argc, args);
}

int32_t Method_CallIfCallable(VVObjectBase* self, RValue* result, const RValue* value, int32_t argc,
                              RValue** args) {
    if (!RValue_IsFunctionObject(value)) return 1;
    if (argc <= 0) return JS_RunFunction(self, self, result, value->pObj, 0, nullptr);
    // The function takes its arguments side by side: counted copies of the pointed-at values.
    auto* block =
        static_cast<RValue*>(MM_ALLOC(sizeof(RValue) * static_cast<uint64_t>(argc), true));
    for (int32_t i = 0; i < argc; ++i)
        RValue_Copy(&block[i], args[i]);
    // The status is held until the copies are released, so the block is also freed when a script
    // exception is in flight.
    int32_t status = JS_RunFunction(self, self, result, value->pObj, argc, block);
    for (int32_t i = 0; i < argc; ++i)
        RValue_Free(&block[i]);
    MM_FREE(block);
    return status;
}
