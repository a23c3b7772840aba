// The RefType table: category 0x01 assets (low byte the asset type), 0x02 data structures,
// 0x04 run-time objects, 0x08 native resources.
#include "runner/core/values/ref_type.h"

#include <cstring>

// Translates between ref tags and their names by walking one table from the top, in either
// direction. Tags and names are each unique here, and a new row must keep them so, since the first
// match wins.
const RefTypeRow RefTypeTable[] = {
    {0x04000001, "instance"},
    {0x02000001, "ds_list"},
    {0x02000002, "ds_map"},
    {0x02000004, "ds_grid"},
    {0x02000008, "ds_queue"},
    {0x02000010, "ds_stack"},
    {0x02000020, "ds_priority"},
    {0x01000000, "object"},
    {0x01000001, "sprite"},
    {0x01000002, "sound"},
    {0x01000003, "room"},
    {0x01000004, "path"},
    {0x01000005, "script"},
    {0x01000006, "font"},
    {0x01000007, "timeline"},
    {0x01000008, "shader"},
    {0x01000009, "sequence"},
    {0x0100000A, "animcurve"},
    {0x0100000B, "particle_system_resource"},
    {0x04000002, "dbgref"},
    {0x04000004, "particle_system_instance"},
    {0x04000008, "particle_emitter"},
    {0x04000010, "particle_type"},
    {0x08000001, "buffer"},
    {0x08000002, "vertex_buffer"},
    {0x08000003, "vertex_format"},
    {0x08000004, "surface"},
    {0x08000005, "time_source"},
    {0x08000006, "layer"},
    {0x0100000C, "tilemap"},
    {0x0100000D, "tileset"},
};
// The header declares the table without a size, so code outside needs this count to walk it.
const int32_t RefTypeCount = sizeof RefTypeTable / sizeof RefTypeTable[0];

// The whole tag is compared, since low bytes repeat across categories: 0x01000001 is "sprite",
// 0x02000001 is "ds_list".
const char* RefType_Name(uint32_t tag) {
    for (const RefTypeRow& row : RefTypeTable)
        if (row.tag == tag) return row.name;
    return "unknown";
}

// Case counts: "Sprite" is not found.
uint32_t RefType_FromName(const char* name) {
    if (!name) return 0xFFFFFFFFu;
    for (const RefTypeRow& row : RefTypeTable)
        if (std::strcmp(row.name, name) == 0) return row.tag;
    return 0xFFFFFFFFu;
}
