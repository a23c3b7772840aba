// The managed instances of the room saved and loaded.
#include "runner/rollback/game_state.h"

#include <cstring>
#include <map>
#include <set>

#include "runner/core/instances/instance.h"
#include "runner/rollback/state_curves.h"
#include "runner/rollback/state_serializer.h"
#include "runner/run/frame/frame.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/room.h"

namespace {

// Smallest instance record without a path part.
constexpr size_t kInstanceRecordBytes = 194;

// The curves a load drops leave the table however the load ends.
class CDroppedCurves {
  public:
    // The curves held now are recorded in m_before, so this object must be made before the load
    // destroys or reads anything.
    CDroppedCurves(CRoom* room, const RollbackDeserializer& reader)
        : m_room(room), m_reader(reader), m_before(Rollback_HeldCurves(room)) {}
    // Runs on every return of the load, failures included. It reads m_reader, so the reader must
    // be declared first and thus outlive this object.
    ~CDroppedCurves() { Rollback_ForgetDroppedCurves(m_room, m_before, m_reader.Curves()); }
    // A copy would run the clean-up a second time.
    CDroppedCurves(const CDroppedCurves&) = delete;
    CDroppedCurves& operator=(const CDroppedCurves&) = delete;

  private:
    CRoom* m_room;
    const RollbackDeserializer& m_reader;
    const CurveSet m_before;
};

} // namespace

std::vector<CInstance*> Rollback_ManagedInstances() {
    std::vector<CInstance*> list;
    if (!Run_CurrentRoom) return list;
    for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom)
        if (i->IsManaged() && !i->IsDead() && !i->IsDestroyDeferred()) list.push_back(i);
    return list;
}

std::vector<int32_t> Rollback_SaveGameState(CStateWriter& out) {
    const std::vector<CInstance*> instances = Rollback_ManagedInstances();
    std::vector<int32_t> ids;
    // The ids follow the order of the records, because a load pairs table entries with records by
    // position alone.
    for (CInstance* i : instances)
        ids.push_back(i->id);
    RollbackSerializer serializer(instances);
    out.S32(int32_t(instances.size()));
    for (CInstance* i : instances)
        serializer.WriteInstance(out, i);
    return ids;
}

bool Rollback_LoadGameState(CStateReader& in, const std::vector<int32_t>* table) {
    CRoom* room = Run_CurrentRoom;
    if (!room) return false;
    // With a null table nothing is wanted, so the managed instances in the room are cleared to
    // make way for new ones.
    const std::set<int32_t> wanted =
        table ? std::set<int32_t>(table->begin(), table->end()) : std::set<int32_t>{};
    RollbackDeserializer reader(table ? *table : std::vector<int32_t>{});
    const CDroppedCurves dropped(room, reader);
    std::map<int32_t, CInstance*> kept;
    // Collected during the walk and destroyed after it, so that destruction cannot disturb the
    // list being followed.
    std::vector<CInstance*> removed;
    for (CInstance* i = room->active.first; i; i = i->nextInRoom) {
        if (!i->IsManaged() || i->IsDead()) continue;
        if (wanted.count(i->id)) {
            kept[i->id] = i;
        } else if (!(i->IsDestroyDeferred() && i->destroyStamp <= Run_GetStepStamp())) {
            removed.push_back(i);
        }
    }
    for (CInstance* i : removed)
        Instance_DestroyByTarget(i, i, i->id, false, true);
    const int32_t count = in.Count(kInstanceRecordBytes);
    // A false return does not roll back: the instances destroyed above stay destroyed.
    if (!in.Whole()) return false;
    auto readNew = [&](CStateReader& r) {
        // Made at the origin with object index -1 as a blank, which the record then fills.
        CInstance* made = room->CreateInstance(0.0f, 0.0f, -1);
        return reader.ReadInstance(r, made, true);
    };
    if (table || count == 0) {
        // The table, not the count, decides how many records are read. For ids 7 and 9 with just 7
        // alive, the first record goes into the existing instance and the second into a new one.
        for (int32_t id : table ? *table : std::vector<int32_t>{}) {
            auto found = kept.find(id);
            const bool ok =
                found != kept.end() ? reader.ReadInstance(in, found->second, false) : readNew(in);
            if (!ok) return false;
        }
    } else {
        for (int32_t n = 0; n < count; ++n)
            if (!readNew(in)) return false;
    }
    // Done after the last record, since a reference may name an instance that is read later.
    reader.ResolvePendingInstances();
    return true;
}

bool Rollback_ReadInstancesDetached(CStateReader& in, std::vector<CInstance*>* instances) {
    RollbackDeserializer reader({}, true);
    const int32_t count = in.Count(kInstanceRecordBytes);
    for (int32_t n = 0; n < count && in.Whole(); ++n) {
        // The copied reader looks 4 bytes ahead for the object index while the position of in
        // stays at the start of the record.
        CStateReader peek = in;
        peek.SetPosition(in.Position() + 4);
        const int32_t objectIndex = peek.S32();
        auto* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
        // Handed over before the read, so the caller can delete it even when its record fails.
        instances->push_back(instance);
        if (!reader.ReadInstance(in, instance, false)) return false;
        // The flags from the record are put back after SetObjectIndex, so whatever that call does
        // to them does not last.
        const uint32_t flags = instance->instanceFlags;
        instance->SetObjectIndex(objectIndex, false);
        instance->instanceFlags = flags;
    }
    return in.Whole();
}

void Rollback_DeleteDetached(std::vector<CInstance*>& instances) {
    for (CInstance* i : instances)
        delete i;
    // Emptied so that no pointer to a deleted instance remains with the caller.
    instances.clear();
}

std::vector<uint8_t> Rollback_PackTable(const std::vector<int32_t>& ids) {
    CStateWriter out;
    out.S32(int32_t(ids.size()));
    for (int32_t id : ids)
        out.S32(id);
    // bytes is a member of a local, so without the move it would be copied.
    return std::move(out.bytes);
}

std::vector<int32_t> Rollback_UnpackTable(const uint8_t* bytes, int32_t size) {
    std::vector<int32_t> ids;
    // Fewer than 4 bytes cannot hold the count, so the table comes back empty.
    if (!bytes || size < 4) return ids;
    CStateReader in(bytes, size_t(size));
    const int32_t count = in.Count(4);
    for (int32_t n = 0; n < count && in.Whole(); ++n)
        ids.push_back(in.S32());
    return ids;
}
