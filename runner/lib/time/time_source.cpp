// The time-source classes: ticking, expiry, firing, state changes and destruction of trees.
#include "runner/lib/time/time_source.h"

#include <algorithm>

#include "runner/lib/time/time_source_callback.h"
#include "runner/lib/time/time_source_manager.h"

// Runs trees of timers. Time enters through Tick, and a later ProcessExpired pass fires what is
// due and removes what is marked. A parent owns its children and deletes them. The base class only
// gathers and hands on time, the stateful class adds running states, and the configurable class
// adds the period, repetitions and callback. Destruction asked for through MarkForDestroy waits
// for the pass, so a source is not deleted inside its own callback.
CTimeSource::CTimeSource(int32_t sourceId, int32_t sourceKind) : kind(sourceKind), id(sourceId) {}

CTimeSource::~CTimeSource() {
    // The list is emptied before the first delete, so code reached from a child's destructor finds
    // no half-deleted siblings in it.
    std::vector<CTimeSource*> owned;
    owned.swap(children);
    for (CTimeSource* child : owned)
        delete child;
}

// Passing the source itself means emptying it: all its children go, but the source stays.
void CTimeSource::DestroyChild(CTimeSource* child) {
    if (child != this) {
        RemoveChild(child);
        return;
    }
    std::vector<CTimeSource*> owned;
    owned.swap(children);
    for (CTimeSource* c : owned)
        delete c;
}

// The base class is its own parent, so a climb up the tree ends where GetParent returns the same
// source.
CTimeSource* CTimeSource::GetParent() {
    return this;
}

void CTimeSource::Tick(uint64_t delta) {
    // Deltas add up here until PropagateDelta hands them on as one: ticks of 5 and 7 reach the
    // children as a single Tick(12).
    pendingDelta += delta;
}

CTimeSource* CTimeSource::FindInCallback() {
    for (CTimeSource* child : children)
        if (CTimeSource* found = child->FindInCallback()) return found;
    return nullptr;
}

// The base class does not mark itself and deletes nothing here; ProcessExpired removes the marked
// sources later.
void CTimeSource::MarkForDestroy(bool recursive) {
    if (!recursive) return;
    for (CTimeSource* child : children)
        child->MarkForDestroy(true);
}

void CTimeSource::PropagateDelta() {
    for (CTimeSource* child : children)
        child->Tick(pendingDelta);
    pendingDelta = 0;
}

CTimeSource* CTimeSource::FindById(int32_t sourceId) {
    if (id == sourceId) return this;
    for (CTimeSource* child : children)
        if (CTimeSource* found = child->FindById(sourceId)) return found;
    return nullptr;
}

// Takes the child out of the list first, then deletes it with its whole subtree. Pointers to it
// are dead afterwards; a child that is not in the list is left alone.
void CTimeSource::RemoveChild(CTimeSource* child) {
    auto at = std::find(children.begin(), children.end(), child);
    if (at == children.end()) return;
    children.erase(at);
    delete child;
}

bool CTimeSource::HasChild(const CTimeSource* child) const {
    return std::find(children.begin(), children.end(), child) != children.end();
}

void CTimeSource::ProcessExpired() {
    // Callbacks may add or destroy children: walk a copy and skip those no longer here. Ids
    // are never reused, so a new child at a freed address is told apart by its id.
    struct Entry {
        CTimeSource* source;
        int32_t id;
    };
    std::vector<Entry> walk;
    walk.reserve(children.size());
    for (CTimeSource* child : children)
        walk.push_back({child, child->id});
    for (const Entry& e : walk) {
        // Only the pointer is compared at first; the id is read from the list's own entry, never
        // through a pointer that may be dead.
        auto at = std::find(children.begin(), children.end(), e.source);
        if (at == children.end() || (*at)->id != e.id) continue;
        auto* c = static_cast<CConfigurableTimeSource*>(e.source);
        if (c->pendingDestroy) {
            RemoveChild(c);
            continue;
        }
        // At most one firing per pass, however far the source has run over.
        if (c->state == TIME_SOURCE_ACTIVE && c->IsExpired()) c->Fire();
        // Descendants are processed even if this source is paused or did not fire, and after its
        // callback, so they see the changes it made.
        c->ProcessExpired();
        // Catches a source marked during this step, by its callback or by its last firing.
        if (c->pendingDestroy) RemoveChild(c);
    }
}

CStatefulTimeSource::CStatefulTimeSource(int32_t sourceId, int32_t sourceKind, int32_t initialState)
    : CTimeSource(sourceId, sourceKind), state(initialState) {}

void CStatefulTimeSource::SetDescendantsState(int32_t newState) {
    for (CTimeSource* child : children) {
        auto* c = static_cast<CStatefulTimeSource*>(child);
        c->state = newState;
        c->SetDescendantsState(newState);
    }
}

void CStatefulTimeSource::Start() {
    state = TIME_SOURCE_ACTIVE;
    SetDescendantsState(TIME_SOURCE_ACTIVE);
}

void CStatefulTimeSource::PauseTree() {
    // Only running sources become paused, so ResumeTree does not wake the ones that were stopped
    // or never started.
    if (state == TIME_SOURCE_ACTIVE) state = TIME_SOURCE_PAUSED;
    for (CTimeSource* child : children)
        static_cast<CStatefulTimeSource*>(child)->PauseTree();
}

void CStatefulTimeSource::ResumeTree() {
    if (state == TIME_SOURCE_PAUSED) state = TIME_SOURCE_ACTIVE;
    for (CTimeSource* child : children)
        static_cast<CStatefulTimeSource*>(child)->ResumeTree();
}

CConfigurableTimeSource::CConfigurableTimeSource(int32_t sourceId, CTimeSource* owner)
    : CStatefulTimeSource(sourceId, TIME_SOURCE_CONFIGURABLE, TIME_SOURCE_INITIAL), parent(owner) {
    // Set by hand to undefined, so the destructor can release both values even if no callback was
    // ever given.
    callback.v64 = 0;
    callback.flags = 0;
    callback.kind = VALUE_UNDEFINED;
    argumentCopy.v64 = 0;
    argumentCopy.flags = 0;
    argumentCopy.kind = VALUE_UNDEFINED;
    TimeSource_CountLive(1);
}

CConfigurableTimeSource::~CConfigurableTimeSource() {
    ReleaseCallback(callbackProxy, &callback, &argumentCopy);
    for (auto& r : m_retired)
        ReleaseCallback(r->proxy, &r->callback, &r->arguments);
    TimeSource_Forget(this);
    TimeSource_CountLive(-1);
}

void CConfigurableTimeSource::DestroyChild(CTimeSource* child) {
    RemoveChild(child);
}

CTimeSource* CConfigurableTimeSource::GetParent() {
    return parent;
}

void CConfigurableTimeSource::Tick(uint64_t delta) {
    // Kept for IsExpired, which uses the latest delta as its guess for the next one; it replaces
    // the old value, unlike the base class sum.
    pendingDelta = delta;
    // A source not counted in seconds advances by 1 per tick. Children are ticked whatever this
    // state is.
    if (state == TIME_SOURCE_ACTIVE)
        elapsed += units == TIME_SOURCE_SECONDS ? static_cast<int64_t>(delta) : 1;
    for (CTimeSource* child : children)
        child->Tick(delta);
}

CTimeSource* CConfigurableTimeSource::FindInCallback() {
    return inCallback ? this : CTimeSource::FindInCallback();
}

void CConfigurableTimeSource::MarkForDestroy(bool recursive) {
    pendingDestroy = true;
    CTimeSource::MarkForDestroy(recursive);
}

void CConfigurableTimeSource::Start() {
    // Starts afresh only when the repetitions are used up; otherwise the time already elapsed is
    // kept.
    if (repetitionsRemaining == 0) {
        repetitionsRemaining = repetitions;
        elapsed = 0;
    }
    CStatefulTimeSource::Start();
}

// Clears the counters of this source alone; descendants just get the initial state.
void CConfigurableTimeSource::Reset() {
    state = TIME_SOURCE_INITIAL;
    repetitionsRemaining = repetitions;
    elapsed = 0;
    fireCount = 0;
    SetDescendantsState(TIME_SOURCE_INITIAL);
}

void CConfigurableTimeSource::StopTree() {
    // Sources that never started or have finished keep their state and elapsed time.
    if (state != TIME_SOURCE_INITIAL && repetitionsRemaining != 0) {
        state = TIME_SOURCE_STOPPED;
        elapsed = 0;
    }
    for (CTimeSource* child : children)
        static_cast<CConfigurableTimeSource*>(child)->StopTree();
}

bool CConfigurableTimeSource::IsExpired() const {
    if (elapsed >= period) return true;
    if (expiry != TIME_SOURCE_NEAREST || units != TIME_SOURCE_SECONDS) return false;
    // Early when the time still missing is less than the overshoot a pass as long as this
    // one would bring.
    int64_t remaining = period - elapsed;
    int64_t d = static_cast<int64_t>(pendingDelta);
    // With period 100 and delta 16, elapsed 95 lacks 5 and the next tick would overshoot by 11, so
    // it fires now. Elapsed 90 lacks 10 against 6 and waits.
    return remaining <= d && remaining < elapsed + d - period;
}

void CConfigurableTimeSource::Fire() {
    // Counting comes before the callback, so a callback that restarts the source after its last
    // repetition is not overwritten.
    CountFiring(false);
    CallCallback();
}

void CConfigurableTimeSource::CountFiring(bool selfDestructs) {
    fireCount += 1;
    // A negative count is never lowered and never reaches 0, so such a source repeats without end.
    if (repetitionsRemaining > 0) repetitionsRemaining -= 1;
    if (repetitionsRemaining == 0) {
        if (selfDestructs)
            pendingDestroy = true;
        else
            state = TIME_SOURCE_STOPPED;
        elapsed = period;
    } else {
        // An early firing lengthens the next period; whole periods beyond the first are dropped.
        elapsed = elapsed < period ? elapsed - period : elapsed % period;
    }
}

void CConfigurableTimeSource::CallCallback() {
    // The destructor runs on every way out of the call. Retired callbacks are released only then,
    // as one of them may be the one still running. The source must therefore outlive its callback.
    struct InCallback {
        CConfigurableTimeSource* source;
        ~InCallback() {
            source->inCallback = false;
            for (auto& r : source->m_retired)
                ReleaseCallback(r->proxy, &r->callback, &r->arguments);
            source->m_retired.clear();
        }
    } scope{this};
    inCallback = true;
    TimeSource_RunCallback(&callback, static_cast<int32_t>(argumentPointers.size()),
                           argumentPointers.data());
}

CSelfDestructingTimeSource::CSelfDestructingTimeSource(int32_t sourceId, CTimeSource* owner)
    : CConfigurableTimeSource(sourceId, owner) {}

// The last firing sets pendingDestroy instead of the stopped state. The callback still runs, and
// ProcessExpired removes the source afterwards.
void CSelfDestructingTimeSource::Fire() {
    CountFiring(true);
    CallCallback();
}
