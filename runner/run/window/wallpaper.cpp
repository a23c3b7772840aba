// The live-wallpaper settings: built from the game's definition, replaced by the companion's
// updates, and announced to the game by Other events 79 and 81.
#include "runner/run/window/wallpaper.h"

#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/data/json/json_convert.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/frame_timer.h"
#include "runner/run/window/wallpaper_link.h"

#include <json-c/json_object.h>

#include <cstring>
#include <memory>

namespace {

// Keeps two script-visible values, the configuration and the subscription data, in step with a
// companion program that talks JSON over g_WallpaperLink. The script's calls build the values and
// the matching message texts; incoming packets replace a value and then raise its Other event, so
// handlers read the new state. The texts are stored because the companion may connect later, and
// its "connected" packet makes the runner send them again. Wallpaper_Reset drops the link, both
// values and the texts together.
constexpr int32_t kConfigChanged = 79;
constexpr int32_t kSubscriptionChanged = 81;

// A holder {type, value}, kept alive in the object container while it is current.
struct Holder {
    VVObjectBase* object = nullptr;

    // The old object leaves the container before the new one enters it. Passing null just lets the
    // current one go.
    void Replace(VVObjectBase* next) {
        if (object) ObjectContainer_Remove(object);
        object = next;
        if (object) ObjectContainer_Add(object);
    }
    // Null until a holder has been set; callers use that to tell that the script has not defined
    // anything yet.
    RValue* Value() const { return object ? object->FindVarByName("value") : nullptr; }
};

Holder g_config;
Holder g_subscription;
// Message texts ready to be sent again on "connected". The defaults are stored as text too, so a
// reset parses a fresh value that earlier changes cannot have touched.
std::string g_definitionText;
std::string g_defaultsText;
std::string g_subscriptionsText;

std::string JsonText(const RValue* value) {
    JsonObjectPtr json(Json_FromRValue(nullptr, value));
    // The characters belong to the JSON object, so they are copied into the returned string before
    // json releases it.
    return json_object_to_json_string_ext(json.get(), JSON_C_TO_STRING_PLAIN);
}

// A new holder {type: the type, value: the value}.
VVObjectBase* NewHolder(const char* type, const RValue* value) {
    RValue holder{};
    VVObjectBase* object = Struct_CreateValue(&holder);
    object->AddString("type", type, 7);
    object->AddRValue("value", value, 7);
    return object;
}

// {"type": type, "value": value} as text.
std::string MessageText(const char* type, const RValue* value) {
    RValue message{};
    VVObjectBase* object = Struct_CreateValue(&message);
    std::string text;
    {
        COwnerScope owner(object);
        object->AddString("type", type, 7);
        object->AddRValue("value", value, 7);
        text = JsonText(&message);
    }
    RValue_Free(&message);
    return text;
}

void SendText(const std::string& text) {
    // Without a link the text is dropped here; the definition and subscriptions still reach a
    // later companion through their stored copies.
    if (g_WallpaperLink) g_WallpaperLink->Send(text.c_str(), uint32_t(text.size()));
}

void SendConfig() {
    if (RValue* value = g_config.Value()) SendText(MessageText("config", value));
}

bool IsObject(const RValue* value) {
    // A value of object kind with a null pointer does not count, so callers may use pObj directly
    // after this test.
    return value && value->Kind() == VALUE_OBJECT && value->pObj;
}

// The member's value, or null when the object has no such member.
RValue* Member(VVObjectBase* object, const char* name) {
    RValue* cell = object->FindVarByName(name);
    return cell && cell->Kind() != VALUE_UNSET ? cell : nullptr;
}

// Declared ahead because AddSetting and BuildSettings call each other for nested sections.
bool BuildSettings(const RValue* definition, RValue* out);

// One element of a definition into the struct; false after the error report.
bool AddSetting(VVObjectBase* settings, VVObjectBase* element) {
    const RValue* type = Member(element, "type");
    const RValue* name = Member(element, "name");
    const RValue* value = Member(element, "value");
    const RValue* children = Member(element, "children");
    // Only a section that also has children is nested. One without them is treated below as an
    // ordinary setting, which needs a name and a value.
    const bool section = type && type->Kind() == VALUE_STRING && type->pRefString &&
                         std::strcmp(type->pRefString->text, "section") == 0;
    const char* key =
        name && name->Kind() == VALUE_STRING && name->pRefString ? name->pRefString->text : nullptr;
    if (section && children) {
        if (children->Kind() != VALUE_ARRAY) {
            Error_Report("Error in LiveWallpaper config definition. Expected array in children "
                         "property in section.");
            return false;
        }
        RValue nested{};
        if (!BuildSettings(children, &nested)) {
            RValue_Free(&nested);
            return false;
        }
        // A section without a name is still checked in full, and an error in it fails the
        // definition, but its settings are left out of the result.
        if (key) settings->AddRValue(key, &nested, 7);
        RValue_Free(&nested);
        return true;
    }
    // An element lacking a usable name or a value is passed over without an error, and the rest of
    // the definition still counts.
    if (!key || !value) return true;
    RValue copy{};
    switch (value->Kind()) {
    case VALUE_REAL:
    // Booleans are stored as reals, so a setting defined as true reads back as 1.
    case VALUE_BOOL:
        copy.val = value->val;
        copy.kind = VALUE_REAL;
        break;
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
        RValue_Copy(&copy, value);
        break;
    // Arrays, structs and other kinds cannot be setting values; one of them rejects the whole
    // definition.
    default:
        Error_Report("Error in LiveWallpaper config definition. Unsupported value of property "
                     "'%s' of kind '%i'.",
                     key, int(value->Kind()));
        return false;
    }
    settings->AddRValue(key, &copy, 7);
    RValue_Free(&copy);
    return true;
}

// Turns a definition array into a struct of names and values, recursing through AddSetting. An
// element named "a" of type "section" whose children hold "b" with value 5 gives {a: {b: 5}}. The
// definition must already be known to be an array; a null array pointer gives an empty struct. On
// false, out holds a partly filled struct, so the caller frees it in either case.
bool BuildSettings(const RValue* definition, RValue* out) {
    VVObjectBase* settings = Struct_CreateValue(out);
    RValueArray* array = definition->pRefArray;
    const int32_t count = array ? array->Length() : 0;
    COwnerScope owner(settings);
    for (int32_t i = 0; i < count; ++i) {
        const RValue* element = array->Item(i);
        if (!IsObject(element)) {
            Error_Report("Error in LiveWallpaper config definition. Array members should be "
                         "objects.");
            return false;
        }
        if (!AddSetting(settings, element->pObj)) return false;
    }
    return true;
}

// Replaces the holder's value with the update and sends the event; false when the update is no
// object.
void ApplyUpdate(Holder& holder, const RValue* update, int32_t event) {
    // A packet without a "value" member arrives here as null and is reported like one of the wrong
    // kind.
    if (!IsObject(update)) {
        Error_Report("Error in LiveWallpaper config update. Expected object as argument.");
        return;
    }
    RValue* current = holder.Value();
    // Until the script has set up this holder there is nothing to update, so the packet is ignored
    // and no event is raised.
    if (!IsObject(current)) return;
    {
        COwnerScope owner(holder.object);
        // The update replaces the value as a whole; members it leaves out are not carried over
        // from the old one.
        holder.object->AddRValue("value", update, 7);
    }
    PerformEventAll(EVENT_OTHER, event);
}

// As ApplyUpdate, but from stored text. The parsed value is freed on both paths.
void ApplyText(Holder& holder, const std::string& text, int32_t event, const char* parseError) {
    RValue value{};
    if (!Json_Parse(&value, text.c_str())) {
        RValue_Free(&value);
        Error_Report("%s", parseError);
        return;
    }
    ApplyUpdate(holder, &value, event);
    RValue_Free(&value);
}

void F_wallpaper_set_config(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetUndefined(result);
    if (args[0].Kind() != VALUE_ARRAY) {
        Error_Report("Error in LiveWallpaper config definition. Expected array.");
        return;
    }
    RValue settings{};
    // Everything is built before anything is stored, so a bad definition leaves the earlier
    // configuration and texts in force.
    if (!BuildSettings(&args[0], &settings)) {
        RValue_Free(&settings);
        Error_Report("Error parsing LiveWallpaper initial config.");
        return;
    }
    // The companion gets the script's own definition array, while the configuration and the
    // defaults come from the struct built out of it.
    g_definitionText = MessageText("config_definition", &args[0]);
    g_config.Replace(NewHolder("config", &settings));
    // Taken before the event is raised, so nothing a handler does to the configuration gets into
    // the defaults.
    g_defaultsText = JsonText(&settings);
    RValue_Free(&settings);
    PerformEventAll(EVENT_OTHER, kConfigChanged);
    // The configuration and its event work outside wallpaper mode too; only the sending depends on
    // it. The definition goes out ahead of the values.
    if (g_RunnerSettings.wallpaper) {
        SendText(g_definitionText);
        SendConfig();
    }
}

void F_wallpaper_set_subscriptions(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                   RValue* args) {
    Result_SetUndefined(result);
    if (!g_RunnerSettings.wallpaper) return;
    RValue names{};
    RValueArray* copy = Array_MakeNew(&names);
    // Anything but an array counts as an empty list, which cancels the earlier subscriptions and
    // turns the mouse hook mode off.
    const RValueArray* given = args[0].Kind() == VALUE_ARRAY ? args[0].pRefArray : nullptr;
    const int32_t count = given ? given->Length() : 0;
    bool mouse = false;
    for (int32_t i = 0; i < count; ++i) {
        const RValue* name = &given->items[i];
        // A member that is no string stops the call before the hook mode, the stored text or the
        // holder has changed.
        if (name->Kind() != VALUE_STRING) {
            RValue_Free(&names);
            Error_Report("Error in LiveWallpaper subscriptions definition. Array members should "
                         "be strings.");
            return;
        }
        // One "desktop_mouse" entry anywhere in the list is enough to turn the mouse hook mode on.
        mouse = mouse || (name->pRefString && name->pRefString->text &&
                          std::strcmp(name->pRefString->text, "desktop_mouse") == 0);
        ArrayResult_Append(copy, name);
    }
    Run_SetMouseHookMode(mouse);
    RValue value{};
    VVObjectBase* inner = Struct_CreateValue(&value);
    {
        COwnerScope owner(inner);
        inner->AddString("subscriber", "win_runner", 7);
        inner->AddRValue("subscriptions", &names, 7);
    }
    // For a list holding only "desktop_mouse" the text is
    // {"type":"subscriptions","value":{"subscriber":"win_runner","subscriptions":["desktop_mouse"]}}.
    g_subscriptionsText = MessageText("subscriptions", &value);
    RValue_Free(&value);
    RValue_Free(&names);
    // The data starts as an empty struct because ApplyUpdate ignores packets for a holder whose
    // value is not an object.
    RValue empty{};
    Struct_CreateValue(&empty);
    g_subscription.Replace(NewHolder("subscription_data", &empty));
    RValue_Free(&empty);
    SendText(g_subscriptionsText);
}

// False, with out untouched, while the holder has no value.
bool ReadHolder(const Holder& holder, RValue* out) {
    RValue* value = holder.Value();
    if (!value) return false;
    RValue_Copy(out, value);
    return true;
}

bool GetConfig(VVObjectBase*, int32_t, RValue* out) {
    return ReadHolder(g_config, out);
}

bool GetSubscriptionData(VVObjectBase*, int32_t, RValue* out) {
    return ReadHolder(g_subscription, out);
}

const InstanceBuiltinRow kVariableRows[] = {
    {"wallpaper_config", GetConfig, nullptr},
    {"wallpaper_subscription_data", GetSubscriptionData, nullptr},
};

const BuiltinFunction kRows[] = {
    {"wallpaper_set_config", Builtin_Fixed<1, F_wallpaper_set_config>, 1},
    {"wallpaper_set_subscriptions", Builtin_Fixed<1, F_wallpaper_set_subscriptions>, 1},
};

} // namespace

// The count is written by hand and must match the number of entries in kVariableRows.
const InstanceBuiltinGroup g_WallpaperVariableRows = {kVariableRows, 2};

// Handles one packet of the form {"type": ..., "value": ...}. Text that does not parse and packets
// that are no object are reported; an unknown type, or one that is no string, matches no branch
// and is ignored without a report.
void Wallpaper_HandleMessage(const std::string& text) {
    RValue message{};
    if (!Json_Parse(&message, text.c_str())) {
        RValue_Free(&message);
        Error_Report("JSON parse error of packet.");
        return;
    }
    if (!IsObject(&message)) {
        RValue_Free(&message);
        Error_Report("Unsupported structure of packet.");
        return;
    }
    COwnerScope owner(message.pObj);
    const RValue* typeValue = Member(message.pObj, "type");
    const RValue* value = Member(message.pObj, "value");
    const std::string type = typeValue && typeValue->Kind() == VALUE_STRING && typeValue->pRefString
                                 ? typeValue->pRefString->text
                                 : "";
    if (type == "config_update") {
        // The new configuration is not sent back, unlike after a reset, where the companion does
        // not yet have the values.
        ApplyUpdate(g_config, value, kConfigChanged);
    } else if (type == "config_reset") {
        ApplyText(g_config, g_defaultsText, kConfigChanged,
                  "JSON parse error of LiveWallpaper config update.");
        SendConfig();
    } else if (type == "connected") {
        // The value is optional here. It is applied first, so the configuration sent below already
        // contains what the companion brought along.
        if (value) ApplyUpdate(g_config, value, kConfigChanged);
        // Brings a newly connected companion up to date: the definition, then the current values,
        // then the subscriptions, each only if the script has set it.
        if (!g_definitionText.empty()) SendText(g_definitionText);
        SendConfig();
        if (!g_subscriptionsText.empty()) SendText(g_subscriptionsText);
    } else if (type == "subscription_data") {
        ApplyUpdate(g_subscription, value, kSubscriptionChanged);
    }
    RValue_Free(&message);
}

void Wallpaper_Start(int32_t port) {
    // A second start replaces the link but keeps the configuration and the stored texts, which
    // then serve the new connection.
    delete g_WallpaperLink;
    g_WallpaperLink = new NetworkManager(port, Wallpaper_HandleMessage);
}

void Wallpaper_Process() {
    if (g_WallpaperLink) g_WallpaperLink->Process();
}

void Wallpaper_Reset() {
    // The link goes first, so no further text can be sent while the values are being cleared.
    delete g_WallpaperLink;
    g_WallpaperLink = nullptr;
    g_config.Replace(nullptr);
    g_subscription.Replace(nullptr);
    g_definitionText.clear();
    g_defaultsText.clear();
    g_subscriptionsText.clear();
    // The subscription that may have turned the mouse hook mode on is gone, so the mode must not
    // outlive it.
    Run_SetMouseHookMode(false);
}

void Wallpaper_AddRows() {
    Function_AddRows(kRows);
}
