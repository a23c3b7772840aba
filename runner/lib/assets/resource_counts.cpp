// The resource counts of debug_event: each family's live count, highest live index and table
// size, then the single counts of the asset tables and the current room's instances.
#include "runner/lib/assets/resource_counts.h"

#include <string>

#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/lib/time/time_source_manager.h"
#include "runner/motion/paths/motion_grid.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/particles/particles.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"

namespace {

// Counts the live run-time resources and reports them as struct members and, unless silent, as
// console lines. Kinds with an index table are gathered by Counted into a Family and written by
// FamilyMembers as three members; kinds with one number go through Single. Both write through
// Int32Member before they look at the silent flag, so the struct is filled either way.
// ResourceCounts_Report sets the order of members and lines.
struct Family {
    int32_t count = 0;
    int32_t maxIndex = -1;
    int32_t size = 0;
};

// The counting function returns the live count and writes the highest index and table size through
// the pointers; a value it leaves alone keeps its default, -1 or 0.
template <class CountLive> Family Counted(CountLive countLive) {
    Family f;
    f.count = countLive(&f.maxIndex, &f.size);
    return f;
}

// The number and its kind are set together, since the kind tells readers which field of the value
// to use. A name not yet known gets a variable id on the way.
void Int32Member(VVObjectBase* out, const std::string& name, int32_t number) {
    RValue value{};
    value.v32 = number;
    value.kind = VALUE_INT32;
    Variable_SetOnObject(out, Variable_GetIdOrAdd(name.c_str()), ARRAY_INDEX_NONE, &value);
}

// The member names are built from the prefix: "list" gives listCount, listMaxIndex and
// listArrayAllocatedSize. The label brings its own colon and spacing, as the number is printed
// right after it.
void FamilyMembers(VVObjectBase* out, const char* prefix, const char* label, const Family& f,
                   bool silent) {
    Int32Member(out, std::string(prefix) + "Count", f.count);
    Int32Member(out, std::string(prefix) + "MaxIndex", f.maxIndex);
    Int32Member(out, std::string(prefix) + "ArrayAllocatedSize", f.size);
    if (!silent)
        RunnerConsole->Output("%s%d (Max Index %d Allocated Size %d)\n", label, f.count, f.maxIndex,
                              f.size);
}

// The format must hold exactly one %d, because the number is the only argument passed with it.
void Single(VVObjectBase* out, const char* name, const char* format, int32_t number, bool silent) {
    Int32Member(out, name, number);
    if (!silent) RunnerConsole->Output(format, number);
}

// Tests each id below the counter, so the cost grows with the counter and not with the number of
// surfaces in use.
int32_t LiveSurfaces() {
    int32_t live = 0;
    for (int32_t id = 0; id < GR_Surface_IdCounter(); ++id)
        if (GR_Surface_IsInUse(id)) ++live;
    return live;
}

// Room_Number is only the upper bound: with 5 positions of which 2 hold no room, the result is 3.
int32_t LiveRooms() {
    int32_t live = 0;
    for (int32_t i = 0; i < Room_Number(); ++i)
        if (Room_Exists(i)) ++live;
    return live;
}

} // namespace

void ResourceCounts_Report(VVObjectBase* out, bool silent) {
    if (!silent) RunnerConsole->Output("Resource Counts\n");
    // Audio emitters have no run-time table yet: none live.
    const Family none;
    FamilyMembers(out, "list", "DS Lists: ", Counted(DsList_CountLive), silent);
    FamilyMembers(out, "map", "DS Maps: ", Counted(DsMap_CountLive), silent);
    FamilyMembers(out, "queue", "DS Queues: ", Counted(DsQueue_CountLive), silent);
    FamilyMembers(out, "grid", "DS Grids: ", Counted(DsGrid_CountLive), silent);
    FamilyMembers(out, "priority", "DS Priority: ", Counted(DsPriority_CountLive), silent);
    FamilyMembers(out, "stack", "DS Stacks: ", Counted(DsStack_CountLive), silent);
    FamilyMembers(out, "mpGrid", "MPGrids : ", Counted(Grid_Count), silent);
    FamilyMembers(out, "buffer", "Buffers : ", Counted(Buffer_CountLive), silent);
    Single(out, "surfaceCount", "Surfaces: %d\n", LiveSurfaces(), silent);
    FamilyMembers(out, "audioEmitter", "Audio Emitters : ", none, silent);
    FamilyMembers(out, "partSystem", "Particle Systems : ", Counted(ParticleSystem_CountLive),
                  silent);
    Single(out, "partEmitterCount", "Particle Emitters: %d\n", ParticleEmitter_CountExisting(),
           silent);
    FamilyMembers(out, "partType", "Particle Types : ", Counted(ParticleType_CountLive), silent);
    Single(out, "timeSourceCount", "Time Sources: %d\n", TimeSource_Count(), silent);
    Single(out, "spriteCount", "Sprites: %d\n", Sprite_CountLive(), silent);
    Single(out, "pathCount", "Paths: %d\n", Path_Count(), silent);
    Single(out, "fontCount", "Fonts: %d\n", Font_Count(), silent);
    Single(out, "roomCount", "Rooms: %d\n", LiveRooms(), silent);
    Single(out, "timelineCount", "Timelines: %d\n", TimeLine_Count(), silent);
    // Without a current room the instanceCount member is not written at all, so a reader of the
    // struct can't rely on finding it.
    if (Run_CurrentRoom)
        Single(out, "instanceCount", "Instances: %d\n", Run_CurrentRoom->active.count, silent);
}
