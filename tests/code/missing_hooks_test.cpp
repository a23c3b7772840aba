// The calls code makes into the layers above go through hooks set at start-up; one left unset
// ends the process with a line that names it.
#include "runner/code/compiled/target_instances.h"
#include "runner/code/interpreter/vm_message_pump.h"

namespace {

struct MissingHook {
    void (*run)();
    const char* message;
};

TEST(MissingHooksDeathTest, AnUnsetHookEndsTheProcessNamingIt) {
    const MissingHook cases[] = {
        {[] {
             VM_SetMessagePump(nullptr);
             VM_PumpMessages();
         },
         "no message pump is set"},
        {[] {
             Target_SetInstanceCalls({});
             Instance_FirstOfTarget(nullptr, nullptr, -3);
         },
         "no target instance calls are set"},
    };
    for (const MissingHook& c : cases)
        EXPECT_DEATH(c.run(), c.message);
}

} // namespace
