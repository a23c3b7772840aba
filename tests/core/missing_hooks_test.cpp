// The calls core makes into the layers above go through hooks set at start-up; one left unset
// ends the process with a line that names it.
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/objects/script_call.h"

namespace {

struct MissingHook {
    void (*run)();
    const char* message;
};

TEST(MissingHooksDeathTest, AnUnsetHookEndsTheProcessNamingIt) {
    const MissingHook cases[] = {
        {[] {
             Error_SetDisplay({});
             Error_Report("lost %d", 1);
         },
         "no error display is set for the error: lost 1"},
        {[] {
             Error_SetDisplay({});
             Error_DisplayFatal("gone", true);
         },
         "no error display is set for the error: gone"},
        {[] {
             JS_SetFunctionRunner(nullptr);
             JS_RunFunction(nullptr, nullptr, nullptr, nullptr, 0, nullptr);
         },
         "no function runner is set"},
        {[] {
             GC_SetShutdownForget(nullptr);
             GC_Shutdown();
         },
         "no shut-down forget is set"},
    };
    for (const MissingHook& c : cases)
        EXPECT_DEATH(c.run(), c.message);
}

} // namespace
