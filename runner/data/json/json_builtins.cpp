// The JSON built-ins: json_stringify and json_parse on script values, json_encode and
// json_decode on ds maps.
#include "runner/data/json/json_builtins.h"

#include <string>

#include <json-c/json_object.h>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/ds/ds_value.h"
#include "runner/data/json/json_convert.h"
#include "runner/data/json/json_state.h"
#include "runner/data/json/json_text.h"

namespace {

// The text is built in a buffer kept from call to call, so that its growth is paid once; a
// replacer's own json_stringify builds in a buffer of its own.
thread_local std::string t_scratch;
thread_local bool t_scratchBusy = false;

// Claims the kept buffer for one call. Whether it got it is decided once, in the constructor, and
// kept in m_mine, so that Text() answers the same string for the object's whole life even though
// the flag changes meanwhile.
class CScratchText {
  public:
    CScratchText() : m_mine(!t_scratchBusy) {
        if (m_mine) {
            t_scratchBusy = true;
            t_scratch.clear();
        }
    }
    ~CScratchText() {
        // A nested instance must leave the flag up: lowering it would let the next nested call
        // clear the text the outer call is still appending to.
        if (m_mine) t_scratchBusy = false;
    }
    CScratchText(const CScratchText&) = delete;
    CScratchText& operator=(const CScratchText&) = delete;

    std::string& Text() { return m_mine ? t_scratch : m_own; }

  private:
    bool m_mine;
    std::string m_own;
};

void json_stringify(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) {
        Error_Report("json_stringify expects a parameter");
        return;
    }
    bool pretty = argc >= 2 && Arg_GetBool(args, 1);
    // Only the replacer changes for this call; the current reviver and special-text setting are
    // passed on as they are.
    JsonStateScope scope(argc >= 3 ? &args[2] : nullptr, JsonReviver, JsonKeepSpecialText);
    CScratchText text;
    JsonText_Append(text.Text(), &args[0], pretty);
    RValue_SetString(result, text.Text().c_str());
}

void json_parse(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1 || args[0].Kind() != VALUE_STRING) {
        Error_Report("json_parse : expects a string argument");
        return;
    }
    // An undefined reviver counts as none, so a caller can give the third argument without one.
    const RValue* reviver = argc >= 2 && args[1].Kind() != VALUE_UNDEFINED ? &args[1] : nullptr;
    bool keep = argc >= 3 && Arg_GetBool(args, 2);
    JsonStateScope scope(JsonReplacer, reviver, keep);
    // The parse fills a value of its own, so a parse error leaves result as it was.
    CHeldValue value;
    if (!Json_Parse(value.Get(), RValue_GetText(&args[0]))) {
        Error_Report("JSON parse error : %s", JsonLastError.c_str());
        return;
    }
    RValue_Free(result);
    RValue_CopyInto(result, value.Get());
}

void json_encode(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) {
        RValue_SetString(result, "");
        return;
    }
    int32_t index = Arg_GetRefIndex(args, 0, DS_TAG_MAP, true);
    bool pretty = argc >= 2 && Arg_GetBool(args, 1);
    // Taken before the lookup and held until the text is built, so the map pointer is used under
    // the same lock that found it.
    DsLock lock;
    CDS_Map* map = g_DsMapPool.Get(index);
    if (!map) {
        RValue_SetString(result, "");
        return;
    }
    std::string text;
    JsonText_AppendMap(text, map, pretty);
    RValue_SetString(result, text.c_str());
}

// A map holding the one key "default".
int32_t DefaultMap(json_object* value) {
    JsonObjectPtr wrapper(json_object_new_object());
    // The wrapper takes over the value's reference and frees it with itself; a null value is
    // stored as JSON null.
    json_object_object_add(wrapper.get(), "default", value);
    return Json_ToDsMap(wrapper.get());
}

void json_decode(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    int32_t index = -1;
    if (argc >= 1 && args[0].Kind() == VALUE_STRING) {
        const char* text = RValue_GetText(&args[0]);
        int32_t error = 0;
        JsonObjectPtr json(Json_Tokenize(text ? text : "", &error));
        // An object such as {"a":1} becomes the map itself. Other valid JSON, such as [1,2] or
        // null, goes under "default", and release() hands its reference over so that it is not put
        // twice. Text that does not tokenize is kept as a plain string under "default".
        if (json_object_is_type(json.get(), json_type_object))
            index = Json_ToDsMap(json.get());
        else if (error == 0)
            index = DefaultMap(json.release());
        else
            index = DefaultMap(json_object_new_string(text ? text : ""));
    } else {
        // An argument that is not a string is read as a number, and a missing one as 0, so
        // json_decode(5) gives a map with "default" at 5.
        index = DefaultMap(json_object_new_double(argc >= 1 ? Arg_GetReal(args, 0) : 0.0));
    }
    DsResult_Handle(result, DS_TAG_MAP, index);
}

const BuiltinFunction kRows[] = {
    {"json_encode", json_encode, -1},
    {"json_decode", json_decode, 1},
    {"json_stringify", json_stringify, -1},
    {"json_parse", json_parse, 1},
};

} // namespace

void JsonBuiltins_Register() {
    Function_AddRows(kRows);
}
