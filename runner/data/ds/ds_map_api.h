// The C-level ds_map operations of the rest of the runner (asynchronous event maps, system
// queries, JSON) and of the native-extension interface. Indices are plain map indices.
#pragma once

#include <cstdarg>
#include <cstdint>

class CDS_Map;
struct RValue;

// A new map of 256 buckets filled with count triples {const char* key, double real,
// const char* text or null} (a text makes a string value, else the real; a repeated key
// keeps its first value), then published under DsMutex. Answers the index.
int32_t DsMap_Create(int32_t count, ...);
int32_t DsMap_CreateV(int32_t count, va_list triples);
// Under DsMutex: CDS_Map::Add on a live map; false when the key exists or no map is there.
bool DsMap_AddString(int32_t index, const char* key, const char* text);
bool DsMap_AddReal(int32_t index, const char* key, double real);
bool DsMap_AddInt64(int32_t index, const char* key, int64_t value);
// Under DsMutex: false for a missing key text or an index that names no map, else Add
// (a present key keeps its value) and true.
bool DsMap_TryAddReal(int32_t index, const char* key, double real);
bool DsMap_TryAddBool(int32_t index, const char* key, uint8_t b);
// Under DsMutex: the index checked as a map handle (texts name the built-in being run), then
// Add with a string key.
bool DsMap_AddValue(int32_t index, const char* key, const RValue* value);
// The map at the index, or null; read under DsMutex.
CDS_Map* DsMap_Get(int32_t index);
// Destroys the map at the index as ds_map_destroy does; nothing when there is none.
void DsMap_DestroyIfExists(int32_t index);
// ds_map_add called directly by compiled scripts: "Data structure with index %d, does not
// exist" for an index that names no map.
bool Direct_ds_map_add(int32_t index, const RValue* key, const RValue* value);

// Native-extension entries.
int32_t MapNew(int32_t count, ...);
bool MapPutReal(int32_t index, const char* key, double real);
bool MapPutText(int32_t index, const char* key, const char* text);
bool MapPutInt64(int32_t index, const char* key, int64_t value);
bool MapPutBool(int32_t index, const char* key, uint8_t b);
bool MapPutValue(int32_t index, const char* key, const RValue* value);
void MapDelete(int32_t index);
// Runs ds_map_add_list(index, key, list).
void MapPutList(int32_t index, const char* key, int32_t list);
// Under DsMutex: the index checked as a map handle, then the map cleared.
void MapEmpty(int32_t index);
