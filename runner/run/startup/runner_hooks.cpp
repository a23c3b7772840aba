// Runner_InstallHooks: hands the lower layers what they ask of the layers above them: the error
// display, the window's message pump, the object table, the instance iterator, the room and the
// game options of run, the interpreter's function-object call of code, the method cache, the
// asset names and references of lib, the debug file's source texts, the debugger link's side of
// the network server, and what instances ask of the room and of sprites and skeletons.
#include "runner/run/startup/runner_hooks.h"

#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/target_instances.h"
#include "runner/code/compiled/variable_get_error.h"
#include "runner/code/interpreter/vm_message_pump.h"
#include "runner/code/objects/script_ref_call.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/objects/script_call.h"
#include "runner/data/files/path_map.h"
#include "runner/data/json/json_special_text.h"
#include "runner/debug/link/debug_link.h"
#include "runner/debug/link/line_info.h"
#include "runner/draw/instances/instance_shape_install.h"
#include "runner/lib/assets/asset_names.h"
#include "runner/lib/assets/ref_exists.h"
#include "runner/net/debugger_peer.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/objects/instance_iterator.h"
#include "runner/run/objects/instance_room.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"
#include "runner/run/window/error_display.h"
#include "runner/run/window/message_pump.h"

namespace {

void EachOfTarget(int32_t target, VVObjectBase* self, VVObjectBase* other,
                  void (*visit)(VVObjectBase* instance, void* context), void* context) {
    InstanceIterator it;
    for (it.Init(target, self, other); it.Current(); it.Next())
        visit(it.Current(), context);
}

VVObjectBase* FirstOfTarget(int32_t target, VVObjectBase* self, VVObjectBase* other) {
    InstanceIterator it;
    it.Init(target, self, other);
    return it.Current();
}

CInstance* RoomFirstActive() {
    return Run_CurrentRoom ? Run_CurrentRoom->active.first : nullptr;
}

bool SandboxOff() {
    return g_GameOptions.fileSandboxOff;
}

} // namespace

void Runner_InstallHooks() {
    Error_SetDisplay({&Error_ReportScriptError, &Error_ShowFatal});
    JS_SetFunctionRunner(&ScriptRef_Call);
    GC_SetShutdownForget(&Method_ForgetCache);
    VM_SetMessagePump(&Runner_PumpMessages);
    VM_SetObjectNamer(&Object_GetName);
    Code_SetSourceLookup(&LineInfo_SourceOf);
    Target_SetInstanceCalls({&EachOfTarget, &FirstOfTarget, &RoomFirstActive});
    LoadSave_SetSandboxOffQuery(&SandboxOff);
    JsonSpecial_SetAssetCalls({&Asset_FindByName, &Asset_GetName, &Ref_Exists});
    Net_SetDebuggerPeer({&Debug_AcceptsPeer, &Debug_ToolConnected, &ProcessDebugPacket,
                         &Debug_ToolLeft});
    Instance_InstallRoom();
    Instance_InstallShape();
}
