// The time-source manager: roots, id table, the operations behind the built-ins and the
// frame passes.
#include "runner/lib/time/time_source_manager.h"

#include <memory>
#include <unordered_map>

#include "runner/code/compiled/method_call.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/system/console.h"
#include "runner/core/variables/global_object.h"
#include "runner/lib/time/time_source.h"

namespace {

// Owns the three root sources, maps ids to sources and carries out the operations behind the
// script functions. Script-made sources enter both their parent's child list and the table;
// call_later sources hang under a root that is absent from the table, so TimeSource_Cancel finds
// them by searching that tree. Time comes in through TimeSource_TickFrame and
// TimeSource_UpdateAll, and the latter also fires what has expired. Destroying a source whose
// callback is running just marks it, and the expiry pass deletes it later.
constexpr const char* kNoSource =
    "Error: Index %d does not correspond to an existing time source\n";
constexpr const char* kBuiltinDestroy = "Error: Cannot destroy a built-in time source\n";
constexpr const char* kStateless =
    "Error: Cannot change the state of a stateless built-in time source\n";
constexpr const char* kBuiltinReset = "Error: Cannot reset a built-in time source\n";

struct Roots {
    CTimeSource global{TIME_SOURCE_GLOBAL, TIME_SOURCE_ROOT};
    CStatefulTimeSource game{TIME_SOURCE_GAME, TIME_SOURCE_STATEFUL_ROOT, TIME_SOURCE_ACTIVE};
    CTimeSource callLater{TIME_SOURCE_CALL_LATER, TIME_SOURCE_ROOT};
    std::unordered_map<int32_t, CTimeSource*> table{{TIME_SOURCE_GLOBAL, &global},
                                                    {TIME_SOURCE_GAME, &game}};
    // Shared by time_source_create and call_later, so the two never hand out the same id at the
    // same time.
    int32_t nextId = 3;
    int32_t live = 0;
};

// Made on first use and kept for the run: the sources' destructors reach the collector, which
// is gone by the time static objects are destroyed.
Roots& R() {
    static Roots* roots = new Roots();
    return *roots;
}

bool IsRoot(const CTimeSource* s) {
    return s->kind == TIME_SOURCE_ROOT || s->kind == TIME_SOURCE_STATEFUL_ROOT;
}

void UnregisterTree(CTimeSource* source) {
    // Roots stay in the table, so a root can still be looked up after its tree has been destroyed.
    if (!IsRoot(source)) TimeSource_Forget(source);
    for (CTimeSource* child : source->children)
        UnregisterTree(child);
}

// The registered source whose state may change, or null with the refusal written.
// The source of a time source the script made; null when there is none, and after the error for
// a built-in one.
CConfigurableTimeSource* ConfigurableSource(int32_t id, const char* builtinError) {
    CTimeSource* source = TimeSource_Lookup(id);
    if (!source) return nullptr;
    // This test is also what makes the cast below valid.
    if (IsRoot(source)) {
        RunnerConsole->Output("%s", builtinError);
        return nullptr;
    }
    return static_cast<CConfigurableTimeSource*>(source);
}

CStatefulTimeSource* StatefulSource(int32_t id) {
    CTimeSource* source = TimeSource_Lookup(id);
    if (!source) return nullptr;
    // The stateful game root passes, so it can be started, paused and resumed, while
    // ConfigurableSource turns it away for stop and reset.
    if (source->kind == TIME_SOURCE_ROOT || source->kind == TIME_SOURCE_SELF_DESTRUCTING) {
        RunnerConsole->Output(kStateless);
        return nullptr;
    }
    return static_cast<CStatefulTimeSource*>(source);
}

} // namespace

void TimeSource_CountLive(int32_t change) {
    R().live += change;
}

void TimeSource_Forget(const CTimeSource* source) {
    auto at = R().table.find(source->id);
    // The pointer is compared as well as the id, so a source that was never entered cannot remove
    // an entry belonging to another.
    if (at != R().table.end() && at->second == source) R().table.erase(at);
}

void TimeSource_RunCallback(const RValue* callback, int32_t argc, RValue** args) {
    // Takes the callback's return value, which is dropped when this function ends.
    CHeldValue scratch;
    Method_Call(g_GlobalObject, g_GlobalObject, scratch.Get(), argc, callback, args);
}

void TimeSource_TickFrame(int64_t microseconds) {
    R().global.Tick(static_cast<uint64_t>(microseconds));
    R().callLater.Tick(static_cast<uint64_t>(microseconds));
}

void TimeSource_UpdateAll(int64_t deltaTime) {
    Roots& r = R();
    // All three trees are given their time before the first callback runs, so no callback can
    // change a tree while time is being handed out. The game root receives deltaTime here; the
    // other two were ticked by TimeSource_TickFrame.
    r.global.PropagateDelta();
    r.callLater.PropagateDelta();
    r.game.Tick(static_cast<uint64_t>(deltaTime));
    r.game.PropagateDelta();
    r.global.ProcessExpired();
    r.callLater.ProcessExpired();
    r.game.ProcessExpired();
}

CTimeSource* TimeSource_Lookup(int32_t id) {
    auto at = R().table.find(id);
    if (at != R().table.end()) return at->second;
    RunnerConsole->Output(kNoSource, id);
    return nullptr;
}

bool TimeSource_Exists(int32_t id) {
    return R().table.count(id) != 0;
}

int32_t TimeSource_Create(int32_t parentId, double period, int32_t units, const RValue* callback,
                          const RValue* arguments, int64_t repetitions, int32_t expiry) {
    CTimeSource* parent = TimeSource_Lookup(parentId);
    if (!parent) return -1;
    int32_t id = R().nextId++;
    auto source = std::make_unique<CConfigurableTimeSource>(id, parent);
    // The source is linked only after its settings pass. On failure the unique_ptr deletes it and
    // neither parent nor table has seen it, but the id is used up: if 3 fails, the next source
    // gets 4.
    if (!source->Reconfigure(period, units, callback, arguments, repetitions, expiry)) return -1;
    parent->children.push_back(source.get());
    R().table[id] = source.release();
    return id;
}

void TimeSource_Destroy(int32_t id) {
    CConfigurableTimeSource* c = ConfigurableSource(id, kBuiltinDestroy);
    if (!c) return;
    if (!c->children.empty()) {
        RunnerConsole->Output("Error: Cannot destroy the time source (index %d) until its children "
                              "have been destroyed\n",
                              id);
        return;
    }
    // Forgotten at once, so scripts can no longer reach it by id even when deletion has to wait
    // for its callback.
    TimeSource_Forget(c);
    if (c->inCallback)
        c->MarkForDestroy(false);
    else
        c->GetParent()->DestroyChild(c);
}

void TimeSource_DestroyTree(int32_t id) {
    CTimeSource* source = TimeSource_Lookup(id);
    if (!source) return;
    UnregisterTree(source);
    // One running callback anywhere in the subtree is enough to defer, since deleting now would
    // free an object whose Fire is still on the stack. Otherwise the parent deletes the source; a
    // root is its own parent, so it loses its children and stays.
    if (source->FindInCallback())
        source->MarkForDestroy(true);
    else
        source->GetParent()->DestroyChild(source);
}

void TimeSource_Start(int32_t id) {
    if (CStatefulTimeSource* source = StatefulSource(id)) source->Start();
}

void TimeSource_Pause(int32_t id) {
    if (CStatefulTimeSource* source = StatefulSource(id)) source->PauseTree();
}

void TimeSource_Resume(int32_t id) {
    if (CStatefulTimeSource* source = StatefulSource(id)) source->ResumeTree();
}

void TimeSource_Stop(int32_t id) {
    if (CConfigurableTimeSource* c =
            ConfigurableSource(id, "Error: Cannot stop a built-in time source\n"))
        c->StopTree();
}

void TimeSource_Reset(int32_t id) {
    if (CConfigurableTimeSource* c = ConfigurableSource(id, kBuiltinReset)) c->Reset();
}

void TimeSource_Reconfigure(int32_t id, double period, int32_t units, const RValue* callback,
                            const RValue* arguments, int64_t repetitions, int32_t expiry) {
    if (CConfigurableTimeSource* c = ConfigurableSource(id, kBuiltinReset))
        c->Reconfigure(period, units, callback, arguments, repetitions, expiry);
}

const std::vector<CTimeSource*>* TimeSource_GetChildren(int32_t id) {
    CTimeSource* source = TimeSource_Lookup(id);
    // This is the source's own list, not a copy: read it before any operation that adds or
    // destroys children.
    return source ? &source->children : nullptr;
}

int32_t TimeSource_AddCallLater(double period, int32_t units, const RValue* callback, bool loop) {
    Roots& r = R();
    int32_t id = r.nextId++;
    auto source = std::make_unique<CSelfDestructingTimeSource>(id, &r.callLater);
    if (!source->Reconfigure(period, units, callback, nullptr, loop ? -1 : 1, TIME_SOURCE_AFTER))
        return -1;
    source->kind = TIME_SOURCE_SELF_DESTRUCTING;
    // Must follow Reconfigure, which leaves the state initial. A call_later source thus runs
    // without a separate start.
    source->state = TIME_SOURCE_ACTIVE;
    r.callLater.children.push_back(source.release());
    return id;
}

void TimeSource_Cancel(int32_t id) {
    CTimeSource& root = R().callLater;
    // Searches the call_later tree alone, so an id from time_source_create is reported as not
    // existing. The search includes the root itself, hence the test for it below.
    CTimeSource* source = root.FindById(id);
    if (!source) {
        RunnerConsole->Output(kNoSource, id);
        return;
    }
    if (source == &root) {
        RunnerConsole->Output(kBuiltinDestroy);
        return;
    }
    auto* c = static_cast<CConfigurableTimeSource*>(source);
    if (c->inCallback)
        c->MarkForDestroy(false);
    else
        root.DestroyChild(c);
}

int32_t TimeSource_Count() {
    return R().live;
}

void TimeSource_FreeAll() {
    Roots& r = R();
    // A root passed to its own DestroyChild loses its children and is itself kept.
    r.global.DestroyChild(&r.global);
    r.game.DestroyChild(&r.game);
    r.callLater.DestroyChild(&r.callLater);
    // Time collected but not yet handed on is dropped; otherwise sources made later would be given
    // it.
    r.global.pendingDelta = 0;
    r.game.pendingDelta = 0;
    r.callLater.pendingDelta = 0;
    // A script may have paused the game root, and that must not carry over.
    r.game.state = TIME_SOURCE_ACTIVE;
    // Numbering starts again, so an id kept from before this call can later name a different
    // source.
    r.nextId = 3;
}
