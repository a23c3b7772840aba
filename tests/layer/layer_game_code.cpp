// The layer game's compiled code table.
#include "tests/layer/layer_game_code.h"

#include <iterator>

#include "runner/code/compiled/code_entry.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/code_link.h"
#include "runner/gfx/state/viewport.h"
#include "runner/run/events/current_event.h"
#include "tests/layer/layer_game.h"

// Supplies the two compiled code rows the layer game runs, and the globals through which a test
// watches and steers them. The event row adds an entry to the log and then calls the event hook;
// the script row only calls its own hook. Either hook may be left empty. Nothing here clears the
// log or the hooks, so they carry over until other code resets them.
std::vector<std::string> g_LayerLog;
bool g_LogViewport = false;
std::function<void(VVObjectBase* self)> g_LayerScriptHook;
std::function<void(VVObjectBase* self)> g_LayerEventHook;

namespace {

int32_t IdOf(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self)->id : -1;
}

void Log(VVObjectBase* self, VVObjectBase*) {
    std::string entry = std::to_string(g_EventType) + "/" + std::to_string(g_EventNumber) + " " +
                        std::to_string(IdOf(self));
    // The event number alone decides, whatever the event's type.
    if (g_LogViewport && g_EventNumber == 0)
        entry += " @" + std::to_string(g_Viewport.x) + "," + std::to_string(g_Viewport.y) + "," +
                 std::to_string(g_Viewport.width) + "," + std::to_string(g_Viewport.height);
    // Logged before the hook runs, so events the hook triggers land after this one.
    g_LayerLog.push_back(entry);
    if (g_LayerEventHook) g_LayerEventHook(self);
}

RValue* RunHook(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    if (g_LayerScriptHook) g_LayerScriptHook(self);
    return result;
}

CodeEntry g_entries[] = {
    {kLayerGameCodeNames[0], {.event = Log}, nullptr},
    {kLayerGameCodeNames[1], {.script = RunHook}, nullptr},
};
// Compares the sizes only; the order of the rows must be kept by hand.
static_assert(std::size(g_entries) == std::size(kLayerGameCodeNames));

} // namespace

int32_t LayerGame_FillCode(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}
