// The writer and reader of the saved game state: instance records, values with shared objects
// written once, and references to instances by their position in the save order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runner/rollback/state_bytes.h"

class CAnimCurve;
class CInstance;
class VVObjectBase;
struct RValue;

// Reference kinds of shared objects.
constexpr uint8_t STATE_REF_NEW = 0;
constexpr uint8_t STATE_REF_SEEN = 1;
constexpr uint8_t STATE_REF_OWNER = 2;
constexpr uint8_t STATE_REF_ANONYMOUS = 3;

class RollbackSerializer {
  public:
    explicit RollbackSerializer(const std::vector<CInstance*>& instances);

    void WriteInstance(CStateWriter& out, CInstance* instance);
    void WriteRValue(CStateWriter& out, VVObjectBase* owner, const RValue* value);
    void WriteObject(CStateWriter& out, VVObjectBase* owner, VVObjectBase* object);
    // True when the object was written before and nothing more follows.
    bool WriteReference(CStateWriter& out, VVObjectBase* owner, const void* object);
    void WriteVariables(CStateWriter& out, VVObjectBase* owner, VVObjectBase* object);

  private:
    void WriteArray(CStateWriter& out, VVObjectBase* owner, const RValue* value);
    void WriteObjectContents(CStateWriter& out, VVObjectBase* owner, VVObjectBase* object);

    std::unordered_map<int32_t, int32_t> m_positions;
    std::unordered_map<const void*, int32_t> m_ids;
    int32_t m_nextId = 0;
};

class RollbackDeserializer {
  public:
    // A detached reader makes its curves outside the curve table: for instances of no room and
    // values handed to scripts.
    RollbackDeserializer(std::vector<int32_t> table, bool detached = false);
    ~RollbackDeserializer();
    RollbackDeserializer(const RollbackDeserializer&) = delete;
    RollbackDeserializer& operator=(const RollbackDeserializer&) = delete;

    bool ReadInstance(CStateReader& in, CInstance* instance, bool setObject);
    // False when a value inside could not be read.
    bool ReadRValue(CStateReader& in, VVObjectBase* owner, VVObjectBase* parent, RValue* out);
    void ResolvePendingInstances();
    // The curves this reader made, in the order made.
    const std::vector<CAnimCurve*>& Curves() const { return m_curves; }

  private:
    bool ReadObject(CStateReader& in, VVObjectBase* owner, VVObjectBase* parent, RValue* out);
    // True when the destination was filled from an earlier object and nothing more follows.
    bool ReadReference(CStateReader& in, VVObjectBase* owner, VVObjectBase* parent, RValue* out,
                       int32_t kind);
    bool CreateObject(RValue* out, int32_t kind, VVObjectBase* parent);
    bool ReadVariables(CStateReader& in, VVObjectBase* owner, VVObjectBase* object);
    bool ReadObjectContents(CStateReader& in, VVObjectBase* owner, VVObjectBase* object);
    void Remember(int32_t id, const RValue* value);

    // An instance not in the room yet: where it goes once it is.
    struct Pending {
        VVObjectBase* holder;
        RValue* cell;
        int32_t id;
        int32_t objectIndex;
    };

    std::vector<int32_t> m_table;
    bool m_detached;
    std::vector<CAnimCurve*> m_curves;
    std::map<int32_t, std::unique_ptr<RValue>> m_objects;
    std::vector<Pending> m_pending;
};
