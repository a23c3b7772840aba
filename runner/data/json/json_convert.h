// Conversions between script values, ds containers and json-c objects, and the parse of JSON
// text with the runner's nesting bound.
#pragma once

#include <cstdint>
#include <memory>

struct json_object;
struct RValue;
class CDS_List;
class CDS_Map;
class VVObjectBase;

// The deepest nesting of arrays and objects written or read.
constexpr int32_t JSON_MAX_DEPTH = 1000;

// Releases a json-c object (json_object_put).
struct JsonObjectPut {
    void operator()(json_object* json) const;
};
using JsonObjectPtr = std::unique_ptr<json_object, JsonObjectPut>;

// The JSON form of the value (key null for the top); null stands for JSON null.
json_object* Json_FromRValue(const char* key, const RValue* value);
// A JSON object of the map's entries in iteration order.
json_object* Json_FromDsMap(CDS_Map* map);
// A JSON object of the object's variables and those of its prototypes; the first of a name wins.
json_object* Struct_GetVariableNames(VVObjectBase* object);

// The script value of the JSON (structs, arrays, special texts decoded), revived when a reviver
// is installed; key is the text handed to the reviver.
void Json_ToRValue(RValue* out, const char* key, json_object* json);
// The value a ds container stores for a JSON scalar.
void Json_ToDsValue(json_object* json, RValue* out);
// Builders of json_decode: a new map or list filled from the JSON, then given its slot.
int32_t Json_ToDsMap(json_object* json);
int32_t Json_ToDsList(json_object* json);
void Json_FillDsMap(json_object* json, CDS_Map* map);
void Json_FillDsList(json_object* json, CDS_List* list);

// Tokenizes the text; null with the tokenizer's error code (0 for none) when no document.
json_object* Json_Tokenize(const char* text, int32_t* errorCode);
// The text's value into out (undefined first). False, with JsonLastError set, on a parse error.
bool Json_Parse(RValue* out, const char* text);
// The text's members into the map at the index (a key there keeps its value), or a new map
// for an index below 0, whose index is answered; -1 otherwise and on a parse error.
int32_t Json_TextToDsMap(const char* text, int32_t mapIndex);
// The map's plain JSON text replaces *text (a memory-manager block, freed first) when the
// map exists.
void DsMap_ToJsonText(int32_t mapIndex, char** text);
