// The array form of a drop-down keeps script values (arrays, structs, methods) of its own: a
// collected stand-in marks them, so that the collector never frees what an item would write.
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/debug/debug_controls.h"

class DBGDropDown_GCProxy : public VVObjectBase {
  public:
    explicit DBGDropDown_GCProxy(DBGDropDown* owner)
        : VVObjectBase(0, VALUE_UNSET), dropDown(owner) {
        RegisterWithCollector();
        kind = OBJECT_KIND_CONTAINER;
        ObjectContainer_Add(this);
    }

    bool Mark(uint32_t* bitmap, int32_t bitCount) override {
        if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
        if (dropDown)
            for (const auto& value : dropDown->values)
                GC_MarkRValue(value->Get());
        return true;
    }
    void Free(bool compact) override {
        LetGo();
        FreeVariables(compact, nullptr);
        delete this;
    }
    void ThreadFree(bool compact, GCDecrementList* list) override {
        LetGo();
        FreeVariables(compact, list);
        delete this;
    }

    // Null once the drop-down has gone.
    DBGDropDown* dropDown;

  private:
    // The collector can free the stand-in first (the object container went with the game).
    void LetGo() {
        if (dropDown && dropDown->proxy == this) dropDown->proxy = nullptr;
        dropDown = nullptr;
    }
};

DBGDropDown::~DBGDropDown() {
    if (!proxy) return;
    proxy->dropDown = nullptr;
    ObjectContainer_Remove(proxy);
}

void DBGDropDown::AddValue(const RValue* value) {
    const uint32_t kind = value->Kind();
    const bool tracked = kind == VALUE_ARRAY || kind == VALUE_OBJECT || kind == VALUE_ACCESSOR;
    if (tracked && !proxy) proxy = new DBGDropDown_GCProxy(this);
    auto held = std::make_unique<CHeldValue>();
    if (proxy) GCOwner_Push(proxy);
    RValue_Copy(held->Get(), value);
    if (proxy) GCOwner_Pop(1);
    values.push_back(std::move(held));
}
