// The system built-ins: the machine description, configuration, locale, connectivity, pause
// state, timer, the fixed answers of other platforms, the clipboard and opening addresses.
#include "runner/lib/system/os_builtins.h"

#include <cctype>
#include <string>

#include "platform/window/window.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/threads/game_clock.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"
#include "runner/gfx/device/display_device.h"
#include "runner/lib/system/os_pause_event.h"
#include "runner/lib/system/os_system.h"
#include "runner/run/loader/game_header.h"

namespace {

// Handlers take their arguments from an RValue array, get the answer from the operating-system,
// clipboard, display or file code and write it into the result slot. Two tables at the end bind
// the handlers to script names, and each has its own registrar because the tables belong to
// different function groups. Rows made with Row wrap the handler in a fixed argument count, while
// the network and URL rows name their handlers directly. The URL path decides first between a
// local file and an address, then hands the text to OpenURL.
constexpr uint32_t kMapRefTag = 0x02000002;
constexpr size_t kPathSize = 1024;

// Scripts receive the map as a reference made of the tag and the index, not as a bare number.
void SetMapRef(RValue* result, int32_t index) {
    RValue_SetRef(result, kMapRefTag, index);
}

// Stores a null of pointer kind, so the key exists in the map even though there is no object to
// point at.
void AddPointer(int32_t map, const char* key) {
    RValue value;
    value.ptr = nullptr;
    value.flags = 0;
    value.kind = VALUE_PTR;
    DsMap_AddValue(map, key, &value);
}

void F_os_get_info(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Held until the function returns, so the map is created and filled under a single lock.
    DsLock lock;
    const int32_t map = DsMap_Create(0);
    const GpuAdapterDesc& a = g_DisplayDevice.adapter;
    DsMap_AddString(map, "video_adapter_description", a.description);
    DsMap_AddReal(map, "video_adapter_vendorid", a.vendorId);
    DsMap_AddReal(map, "video_adapter_deviceid", a.deviceId);
    DsMap_AddReal(map, "video_adapter_subsysid", a.subSysId);
    DsMap_AddReal(map, "video_adapter_revision", a.revision);
    // Script numbers are doubles, which hold whole sizes exactly up to 2^53.
    DsMap_AddReal(map, "video_adapter_dedicatedvideomemory", double(a.dedicatedVideoMemory));
    DsMap_AddReal(map, "video_adapter_dedicatedsystemmemory", double(a.dedicatedSystemMemory));
    DsMap_AddReal(map, "video_adapter_sharedsystemmemory", double(a.sharedSystemMemory));
    AddPointer(map, "video_d3d11_device");
    AddPointer(map, "video_d3d11_context");
    AddPointer(map, "video_d3d11_swapchain");
    DsMap_AddString(map, "udid", OS_GetDeviceId().c_str());
    DsMap_AddReal(map, "is64bit", 1);
    SetMapRef(r, map);
}

void F_os_get_config(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_SetString(r, g_GameHeader.configName.c_str());
}

void F_os_get_language(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The temporary string dies at the end of this statement, so RValue_SetString has to take its
    // own copy of the characters during the call.
    RValue_SetString(r, OS_GetLanguage().c_str());
}

void F_os_get_region(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_SetString(r, OS_GetRegion().c_str());
}

void F_os_is_network_connected(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    // The argument is optional; a call without it counts as mode 1.
    const int32_t mode = argc >= 1 ? Arg_GetInt32(a, 0) : 1;
    // Set before the range check so that the error return below still leaves a defined result.
    Result_SetBool(r, false);
    if (mode < 0 || mode > 3) {
        Error_Report("os_is_network_connected called with unsupported attempt_connection "
                     "parameter (%d)\n",
                     mode);
        return;
    }
    // The mode takes no part in the query: 0, 1, 2 and 3 give the same answer.
    Result_SetBool(r, OS_IsNetworkConnected());
}

void F_os_is_paused(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, OS_PauseEventLatched() ? 1 : 0);
}

void F_os_powersave_enable(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    // The argument is fetched and its value dropped; the result is undefined whatever was passed.
    Arg_GetBool(a, 0);
    Result_SetUndefined(r);
}

void F_os_lock_orientation(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Arg_GetInt32(a, 0);
    Result_SetReal(r, 0);
}

void F_os_set_orientation_lock(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Arg_GetBool(a, 0);
    Arg_GetBool(a, 1);
    Result_SetReal(r, 0);
}

// Shared by rows of different argument counts; the count comes from the Row entry, as the handler
// looks at no argument.
void F_zero(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, 0);
}

void F_get_timer(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, double(GameClock_Now()));
}

void F_clipboard_has_text(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, OsClipboard_HasText() ? 1 : 0);
}

void F_clipboard_get_text(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // An empty clipboard, or one without text, gives an empty string rather than undefined.
    RValue_SetString(r, OsClipboard_HasText() ? OsClipboard_GetText().c_str() : "");
}

void F_clipboard_set_text(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    OsClipboard_SetText(Arg_GetString(a, 0));
    Result_SetUndefined(r);
}

// A text whose only colon is its second character is a drive letter, not a scheme.
bool NamesLocalFile(const std::string& text) {
    const size_t colon = text.find(':');
    // With "notes.txt" there is no colon and with "c:/a.txt" the only one is at index 1, so both
    // are local. "mailto:x" has its colon at 6 and "c:a:b" has a second one, so both count as
    // addresses.
    return colon == std::string::npos || (colon == 1 && text.find(':', 2) == std::string::npos);
}

// Only the text is lowered, so the prefix must be given in lower case. A text shorter than the
// prefix doesn't match.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

void F_url_open(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    // The early returns below rely on this: they report an error and leave 0 as the result.
    Result_SetReal(r, 0);
    if (argc != 1) {
        Error_Report("Illegal argument count");
        return;
    }
    // Numbers are refused, not converted, so the type is tested before the text is read.
    if (a[0].Kind() != VALUE_STRING) {
        Error_Report("Illegal argument type");
        return;
    }
    const std::string text = Arg_GetString(a, 0);
    if (NamesLocalFile(text)) {
        char path[kPathSize] = {};
        // The save area is asked first, so a saved file hides a bundled file of the same name. The
        // name is turned into a full path only after the file is known to exist.
        if (LoadSave_SaveFileExists(text.c_str()))
            LoadSave_MapSavePath(path, sizeof path, text.c_str());
        else if (LoadSave_BundleFileExists(text.c_str()))
            LoadSave_MapBundlePath(path, sizeof path, text.c_str());
        else {
            Error_Report("Protocol missing from URL. Should start with http, https, mailto etc or "
                         "reference a saved or included file.");
            return;
        }
        Result_SetReal(r, OpenURL((std::string("file:/") + path).c_str()));
        return;
    }
    // The match ignores case, so "FILE:/x" is refused as well. Other schemes go on to OpenURL,
    // which applies its own test.
    if (StartsWithNoCase(text, "file:/") || StartsWithNoCase(text, "javascript:")) {
        Error_Report("Requested URI protocol is not supported.");
        return;
    }
    Result_SetReal(r, OpenURL(text.c_str()));
}

// F_url_open insists on exactly one argument, so the count is cut to 1 and the extra arguments are
// ignored. With none, 0 is passed on and the count error is reported.
void F_url_open_more(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* a) {
    F_url_open(r, self, other, argc > 0 ? 1 : 0, a);
}

void F_url_get_domain(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_SetString(r, "localhost");
}

// N is used for both the wrapper and the table entry, so the two counts can't drift apart: Row<2,
// H> yields Builtin_Fixed<2, H> with a count of 2.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// The network row states 0 arguments although its handler accepts an optional one, which is why it
// isn't built with Row. The URL openers likewise check argc themselves.
const BuiltinFunction kRows[] = {
    Row<0, F_os_get_info>("os_get_info"),
    Row<0, F_os_get_config>("os_get_config"),
    Row<0, F_os_get_language>("os_get_language"),
    Row<0, F_os_get_region>("os_get_region"),
    {"os_is_network_connected", F_os_is_network_connected, 0},
    Row<0, F_os_is_paused>("os_is_paused"),
    Row<1, F_os_powersave_enable>("os_powersave_enable"),
    Row<1, F_os_lock_orientation>("os_lock_orientation"),
    Row<2, F_os_set_orientation_lock>("os_set_orientation_lock"),
    Row<1, F_zero>("os_request_permission"),
    Row<1, F_zero>("os_check_permission"),
    Row<0, F_get_timer>("get_timer"),
    Row<0, F_zero>("device_get_tilt_x"),
    Row<0, F_zero>("device_get_tilt_y"),
    Row<0, F_zero>("device_get_tilt_z"),
    Row<0, F_zero>("device_is_keypad_open"),
    Row<0, F_zero>("Vumo_IsKeypadOpen"),
    {"url_open", F_url_open, 1},
    {"url_open_ext", F_url_open_more, 2},
    {"url_open_full", F_url_open_more, 3},
    {"url_get_domain", F_url_get_domain, 1},
};

// Kept apart from kRows because InitMiscFunctions adds these through ClipboardBuiltins_AddRows.
const BuiltinFunction kClipboardRows[] = {
    Row<0, F_clipboard_has_text>("clipboard_has_text"),
    Row<1, F_clipboard_set_text>("clipboard_set_text"),
    Row<0, F_clipboard_get_text>("clipboard_get_text"),
};

} // namespace

void OsBuiltins_AddRows() {
    Function_AddRows(kRows);
}

void ClipboardBuiltins_AddRows() {
    Function_AddRows(kClipboardRows);
}
