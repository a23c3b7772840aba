// Time sources: timers in trees under three roots that count seconds or frames and call a
// script callback each time their period has passed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runner/core/values/rvalue.h"

struct RValueArray;
class TSCallback_GCProxy;

enum TimeSourceKind : int32_t {
    TIME_SOURCE_ROOT = 0,
    TIME_SOURCE_STATEFUL_ROOT = 1,
    TIME_SOURCE_CONFIGURABLE = 2,
    TIME_SOURCE_SELF_DESTRUCTING = 3,
};

enum TimeSourceState : int32_t {
    TIME_SOURCE_INITIAL = 0,
    TIME_SOURCE_ACTIVE = 1,
    TIME_SOURCE_PAUSED = 2,
    TIME_SOURCE_STOPPED = 3,
};

enum TimeSourceUnits : int32_t { TIME_SOURCE_SECONDS = 0, TIME_SOURCE_FRAMES = 1 };
enum TimeSourceExpiry : int32_t { TIME_SOURCE_NEAREST = 0, TIME_SOURCE_AFTER = 1 };

// A stateless source: a root that collects time and hands it to its children.
class CTimeSource {
  public:
    CTimeSource(int32_t id, int32_t kind);
    virtual ~CTimeSource();
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;

    // The child itself: destroys every child and keeps this source; otherwise unlinks and
    // destroys that child with its subtree.
    virtual void DestroyChild(CTimeSource* child);
    // The source that owns this one; a root is its own parent.
    virtual CTimeSource* GetParent();
    // Receives elapsed time in microseconds.
    virtual void Tick(uint64_t delta);
    // The first source of the subtree whose callback is running, or null.
    virtual CTimeSource* FindInCallback();
    virtual void MarkForDestroy(bool recursive);

    // Ticks every child with the pending delta, which then starts again from 0.
    void PropagateDelta();
    // Fires the expired children, depth first, and destroys those marked for destruction.
    void ProcessExpired();
    // The source of that id in this subtree (this one included), depth first; null if none.
    CTimeSource* FindById(int32_t sourceId);
    // Unlinks the child and deletes it with its subtree.
    void RemoveChild(CTimeSource* child);
    bool HasChild(const CTimeSource* child) const;

    uint64_t pendingDelta = 0;
    std::vector<CTimeSource*> children;
    int32_t kind;
    int32_t id;
};

// A source with a state: root 1 and every script-made source.
class CStatefulTimeSource : public CTimeSource {
  public:
    CStatefulTimeSource(int32_t id, int32_t kind, int32_t state);

    // Active, and every descendant's state active.
    virtual void Start();
    // The pause, resume and stop rules applied to this source and every descendant.
    void PauseTree();
    void ResumeTree();
    // Every descendant's state set to the value.
    void SetDescendantsState(int32_t newState);

    int32_t state;
};

// A source made by time_source_create: a period, a callback and its repetitions.
class CConfigurableTimeSource : public CStatefulTimeSource {
  public:
    CConfigurableTimeSource(int32_t id, CTimeSource* parent);
    ~CConfigurableTimeSource() override;

    void DestroyChild(CTimeSource* child) override;
    CTimeSource* GetParent() override;
    void Tick(uint64_t delta) override;
    CTimeSource* FindInCallback() override;
    void MarkForDestroy(bool recursive) override;
    void Start() override;
    // Counts the firing, carries the overshoot, then calls the callback.
    virtual void Fire();

    // Validates and stores the settings (script errors in the order of the checks); false
    // when a check failed and nothing was stored.
    bool Reconfigure(double period, int32_t units, const RValue* callback, const RValue* arguments,
                     int64_t repetitions, int32_t expiry);
    // Initial, repetitions reloaded, counts zero; descendants initial.
    void Reset();
    void StopTree();
    // Whether Fire is due in this pass.
    bool IsExpired() const;

    int64_t elapsed = 0;
    int64_t period = 1;
    bool pendingDestroy = false;
    CTimeSource* parent;
    TSCallback_GCProxy* callbackProxy = nullptr;
    RValue callback;
    RValue argumentCopy; // array value holding the private copy, or undefined
    std::vector<RValue*> argumentPointers;
    int32_t units = TIME_SOURCE_SECONDS;
    int64_t repetitions = 1;
    int64_t repetitionsRemaining = 0;
    int64_t fireCount = 0;
    int32_t expiry = TIME_SOURCE_AFTER;
    bool inCallback = false;

  protected:
    // The counts and the carry of a firing; the last repetition stops the source or, when it
    // destroys itself, marks it.
    void CountFiring(bool selfDestructs);
    // Runs the callback with the argument list; what a reconfigure replaced meanwhile is
    // released once it returns.
    void CallCallback();

  private:
    // A callback and argument list replaced while the callback ran.
    struct Retired {
        TSCallback_GCProxy* proxy;
        RValue callback;
        RValue arguments;
        std::vector<RValue*> pointers;
    };
    static void ReleaseCallback(TSCallback_GCProxy* proxy, RValue* callbackValue,
                                RValue* arguments);
    std::vector<std::unique_ptr<Retired>> m_retired;
};

// A source made by call_later: destroys itself after its last firing.
class CSelfDestructingTimeSource : public CConfigurableTimeSource {
  public:
    CSelfDestructingTimeSource(int32_t id, CTimeSource* parent);
    void Fire() override;
};
