// The physics tests' compiled code: one event that logs itself and runs the test's hook.
#include <iterator>

#include "runner/code/compiled/code_entry.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/code_link.h"
#include "runner/run/events/current_event.h"
#include "tests/motion/physics_game.h"

// Supplies the compiled code that the data file's single code row runs. The loader is given
// PhysicsGame_FillCode, which hands over the entry table, and its Log function appends a line to
// the shared log and then calls the test's hook.
std::vector<std::string> g_PhysicsLog;
std::function<void(VVObjectBase* self)> g_PhysicsEventHook;

namespace {

void Log(VVObjectBase* self, VVObjectBase*) {
    // The kind is checked before the cast; a null self or another kind of object logs -1.
    const int32_t id =
        self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self)->id : -1;
    g_PhysicsLog.push_back(std::to_string(g_EventType) + "/" + std::to_string(g_EventNumber) + " " +
                           std::to_string(id));
    // The hook runs after the push, so it already finds its own event in the log.
    if (g_PhysicsEventHook) g_PhysicsEventHook(self);
}

CodeEntry g_entries[] = {{kPhysicsGameCodeNames[0], {.event = Log}, nullptr}};
// Compares only the counts; the order of the rows has to be kept by hand.
static_assert(std::size(g_entries) == std::size(kPhysicsGameCodeNames));

} // namespace

int32_t PhysicsGame_FillCode(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}
