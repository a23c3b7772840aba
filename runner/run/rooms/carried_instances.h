// The persistent instances collected at room end and waiting to enter the next room, each with
// the name of its layer (none for a dynamic layer or no layer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CInstance;

struct CarriedInstance {
    CInstance* instance;
    bool hasLayerName;
    std::string layerName;
};

extern std::vector<CarriedInstance> g_CarriedInstances;

// Whether an instance of that id is waiting to be carried over.
bool Carried_HasId(int32_t id);
// Empty, with room for ten.
void Carried_Reset();
// Lets a carried instance go: out of every list, to the collector (deleted at once when the
// collector is off). Its object may be freed before the collector frees it.
void Carried_Drop(CInstance* instance);
// Restart: drops every carried instance, letting it go to the collector (deleted at once when
// the collector is off), and empties the list.
void Carried_Release();
// Shut-down: deletes the carried instances still waiting (those the collector still knows,
// or all when it is off) and empties the list.
void Carried_FreeAll();
