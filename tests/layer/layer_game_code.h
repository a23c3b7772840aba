// The layer game's compiled code: obj_drawer's events log themselves and then run a hook the
// test sets; the script scr_hook runs another.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CodeLinkRecord;
class VVObjectBase;

// "<event type>/<subtype> <instance id>" for every event the game's code ran.
extern std::vector<std::string> g_LayerLog;
// Draw events (subtype 0) add " @x,y,w,h", the viewport they ran in.
extern bool g_LogViewport;
// What scr_hook (script 0) does, and what the logging event does after it logged; with the
// running instance as self.
extern std::function<void(VVObjectBase* self)> g_LayerScriptHook;
extern std::function<void(VVObjectBase* self)> g_LayerEventHook;

// The link record's fill for TestGame_Load.
int32_t LayerGame_FillCode(CodeLinkRecord* record);
