// The object table by index and name, and loading it from the object chunk.
#pragma once

#include <cstdint>
#include <vector>

// Reads the object chunk (a count, then offsets of object entries, 0 for a gap; offsets from the
// start of the image), links parents, flattens inherited events and expands collision events,
// then adds the internal object. The bytecode version picks the entry layout. False, with an
// "Error on load" line on the runner console, when an offset or count leaves the chunk or image.
bool Object_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize,
                 int32_t bytecodeVersion);
// Links parents, flattens inherited events and builds the collision lists of every object.
void Object_LinkParents();
// Prints the count of objects to prepare.
void Object_Prepare();
// Frees every object, the internal object first, with their events (shut-down).
void Object_Free();

// Objects in the table, the internal object included.
extern int32_t g_ObjectNumber;
// The object the runner's own instances belong to; -1 before loading.
extern int32_t g_InternalObjectIndex;
// Set when some object is managed.
extern bool g_SomeObjectManaged;

// Whether the index names an object of the table.
bool Object_Exists(int32_t index);
// The object's name, or "<undefined>".
const char* Object_GetName(int32_t index);
// The index of the first object in table order named exactly so, or -1.
int32_t Object_Find(const char* name);
// True when the index is the object's parent or a further ancestor.
bool Object_IsDescendantOf(int32_t object, int32_t ancestor);
// The indices of every object but the internal ones, in table order.
std::vector<int32_t> Object_GetAllIds();
