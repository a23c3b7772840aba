// JSON text and json-c objects to script values: structs, arrays, special texts and the reviver.
#include "runner/data/json/json_convert.h"

#include <cstdio>

#include <json-c/json_object.h>
#include <json-c/linkhash.h>
#include <json-c/json_tokener.h>

#include "runner/code/compiled/method_call.h"
#include "runner/code/objects/held_value.h"
#include "runner/code/objects/rvalue_callable.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/global_object.h"
#include "runner/data/json/json_reader.h"
#include "runner/data/json/json_special_text.h"
#include "runner/data/json/json_state.h"

namespace {

// Attributes of the members of a parsed struct: enumerable, writable, configurable.
constexpr uint32_t kMemberAttributes = 7;

// Each member is converted completely, its own children and the reviver included, before it is
// added. Whatever the reviver returned is what the struct gets, undefined too.
void ToStruct(RValue* out, json_object* json) {
    VVObjectBase* object = Struct_CreateValue(out);
    Struct_InitObject(out);
    object->className = "___struct___";
    json_object_object_foreach(json, name, member) {
        CHeldValue value;
        Json_ToRValue(value.Get(), name, member);
        object->AddRValue(name, value.Get(), kMemberAttributes);
    }
}

void ToArray(RValue* out, json_object* json) {
    Array_MakeNew(out);
    auto length = static_cast<int32_t>(json_object_array_length(json));
    char key[16];
    // Going down from the last index makes the first write reach the full length, so later ones
    // need not lengthen the array. It also sets the order a reviver sees: three elements arrive
    // with the keys "2", "1", "0".
    for (int32_t i = length - 1; i >= 0; --i) {
        std::snprintf(key, sizeof key, "%d", i);
        CHeldValue element;
        Json_ToRValue(element.Get(), key, json_object_array_get_idx(json, size_t(i)));
        RValue_SetIndexed(out, element.Get(), nullptr, i);
    }
}

void ToString(RValue* out, json_object* json) {
    const char* text = json_object_get_string(json);
    // With the flag set, "@@nan$$" stays a string; otherwise it becomes the real NaN.
    if (!JsonKeepSpecialText && JsonSpecial_Decode(text, out)) return;
    RValue_InitString(out, text);
}

// The result goes to a slot of its own, and out is freed only after the call has returned, so the
// old value stays whole while the reviver runs.
void Revive(RValue* out, const char* key) {
    CHeldValue arguments[2];
    RValue_InitString(arguments[0].Get(), key ? key : "");
    RValue_Copy(arguments[1].Get(), out);
    RValue* pointers[2] = {arguments[0].Get(), arguments[1].Get()};
    CHeldValue revived;
    Method_Call(g_GlobalObject, g_GlobalObject, revived.Get(), 2, JsonReviver, pointers);
    RValue_Free(out);
    RValue_CopyInto(out, revived.Get());
}

} // namespace

// The old value of out is freed first, so out must be initialised. Children are converted inside
// ToStruct and ToArray, so the reviver at the end sees inner values before the containers that
// hold them.
void Json_ToRValue(RValue* out, const char* key, json_object* json) {
    RValue_Free(out);
    RValue_InitUndefined(out);
    switch (json_object_get_type(json)) {
    case json_type_boolean:
        out->val = json_object_get_boolean(json) ? 1.0 : 0.0;
        out->kind = VALUE_BOOL;
        break;
    case json_type_double:
        out->val = json_object_get_double(json);
        out->kind = VALUE_REAL;
        break;
    case json_type_int: {
        int64_t v = json_object_get_int64(json);
        // The lower bound is one above the 32-bit minimum: 2147483647 and -2147483647 become
        // reals, while 2147483648 and -2147483648 become 64-bit integers.
        if (v > 2147483647 || v < -2147483647) {
            out->v64 = v;
            out->kind = VALUE_INT64;
        } else {
            out->val = static_cast<double>(v);
            out->kind = VALUE_REAL;
        }
        break;
    }
    case json_type_object:
        ToStruct(out, json);
        break;
    case json_type_array:
        ToArray(out, json);
        break;
    case json_type_string:
        ToString(out, json);
        break;
    case json_type_null:
        // Out is already undefined, which is what JSON null becomes.
        break;
    }
    if (JsonReviver && RValue_IsCallable(JsonReviver)) Revive(out, key);
}

json_object* Json_Tokenize(const char* text, int32_t* errorCode) {
    *errorCode = 0;
    json_tokener* tokener = json_tokener_new_ex(JSON_MAX_DEPTH);
    if (!tokener) {
        *errorCode = json_tokener_error_size;
        return nullptr;
    }
    json_object* json = json_tokener_parse_ex(tokener, text, -1);
    // The error must be read before the tokener is freed; the parsed object outlives it and
    // belongs to the caller.
    enum json_tokener_error error = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    // Text that ends too early gives json_tokener_continue, which counts as a failure here as
    // well.
    if (error != json_tokener_success) {
        json_object_put(json);
        *errorCode = error;
        return nullptr;
    }
    return json;
}

// Null or empty text succeeds and leaves out undefined.
bool Json_Parse(RValue* out, const char* text) {
    RValue_Free(out);
    RValue_InitUndefined(out);
    if (!text || !*text) return true;
    bool revived = JsonReviver && RValue_IsCallable(JsonReviver);
    // The direct reader is used only without a callable reviver. When it does not accept the text,
    // json-c parses it again and supplies the error description.
    if (!revived && JsonReader_Read(out, text)) return true;
    int32_t error = 0;
    JsonObjectPtr json(Json_Tokenize(text, &error));
    if (!json) {
        // The text "null" gives a null pointer with error 0, so it is told from a failure by the
        // code alone and ends here without a reviver call.
        if (error == 0) return true;
        JsonLastError = json_tokener_error_desc(static_cast<json_tokener_error>(error));
        return false;
    }
    Json_ToRValue(out, "", json.get());
    return true;
}
