// Secured maps: the header is derived from the machine's identifier by two SHA-1 digests; the
// body is the base64 of the map's JSON text with its terminating zero.
#include "runner/lib/digest/ds_map_secure.h"

#include <cstring>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/util/base64.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/digest/sha1.h"
#include "runner/data/ds/ds_handle.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/files/load_save.h"
#include "runner/data/json/json_convert.h"
#include "runner/lib/system/os_system.h"

namespace {

// Stores a ds_map as text tied to one machine and loads it again. Both save built-ins get their
// text from SecuredText, and both load built-ins end in LoadSecured, which checks the header
// before it decodes the body and builds a new map. The header depends on the device identifier
// alone and not on the map, so a machine with another identifier refuses the text. The load
// built-ins set their result to -1 before reading, so an early return reports failure.
constexpr uint32_t kBufferTag = 0x8000001;
constexpr int32_t kTextType = 13;

std::string Sha1Hex(const std::string& text) {
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, text.data(), text.size());
    SHA1_Result(&context);
    // Holds the 40 digits of a 20-byte digest and the terminating zero.
    char hex[41];
    SHA1_ToHex(&context, hex);
    return hex;
}

// The header of this machine and the base64 of the map's JSON text.
std::string SecuredText(int32_t map) {
    char* json = nullptr;
    DsMap_ToJsonText(map, &json);
    // When no JSON text is produced, an empty object is stored, so the body is never empty.
    std::string text = json ? json : "{ }";
    MemoryManager::Free(json);
    // The terminating zero is counted and so encoded as well, which lets the decoded text end by
    // itself.
    const int32_t length = int32_t(text.size()) + 1;
    // Four characters for each started group of three bytes, and one for the zero. The text "{ }"
    // with its zero is 4 bytes and needs 4 * 2 + 1 = 9.
    std::vector<char> encoded(size_t(4 * ((length + 2) / 3) + 1), 0);
    Base64_Encode(reinterpret_cast<const uint8_t*>(text.c_str()), length, encoded.data(),
                  int32_t(encoded.size()));
    return DsSecure_MakeHeader() + encoded.data();
}

void SetMapRef(RValue* result, int32_t index) {
    RValue_SetRef(result, DS_TAG_MAP, index);
}

// The map built from the body after a checked header; the result stays -1 when the header is
// refused.
void LoadSecured(RValue* result, const char* text, size_t length) {
    // The length is tested first because the header check compares 80 bytes without knowing where
    // the text ends.
    if (length < size_t(DS_SECURE_HEADER_LENGTH) || !DsSecure_CheckHeader(text)) return;
    const std::string body(text + DS_SECURE_HEADER_LENGTH, length - DS_SECURE_HEADER_LENGTH);
    // A body of 8 characters gets 9 * 3 / 4 + 4 = 10 bytes, of which 9 are offered to the decoder.
    // The last one stays zero, so the JSON text is terminated even if the body did not encode a
    // zero.
    std::vector<uint8_t> decoded((body.size() + 1) * 3 / 4 + 4, 0);
    Base64_Decode(body.c_str(), int32_t(decoded.size() - 1), decoded.data(), true);
    SetMapRef(result, Json_TextToDsMap(reinterpret_cast<const char*>(decoded.data()), -1));
}

void F_ds_map_secure_save(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const int32_t map = DsArg_GetLive(a, 0, g_DsMapPool);
    const std::string name = Arg_GetString(a, 1);
    Result_SetReal(r, 0);
    // Nothing is written for a map that isn't live; the result is 0 on this path as on the other.
    if (map < 0) return;
    const std::string text = SecuredText(map);
    LoadSave_WriteSaveFile(name.c_str(), text.data(), int32_t(text.size()));
}

void F_ds_map_secure_save_buffer(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const int32_t map = DsArg_GetLive(a, 0, g_DsMapPool);
    // A reference keeps its index in the low 32 bits of v64, which the cast extracts; other kinds
    // go through the usual number conversion.
    const int32_t buffer =
        a[1].Kind() == VALUE_REF ? static_cast<int32_t>(a[1].v64) : Arg_GetInt32(a, 1);
    Result_SetReal(r, -1);
    if (map < 0) return;
    RValue text;
    RValue_InitString(&text, SecuredText(map).c_str());
    // A bad buffer index throws in a game: the text goes either way.
    try {
        Result_SetReal(r, Buffer_WriteValueAt(buffer, kTextType, &text));
    } catch (...) {
        RValue_Free(&text);
        throw;
    }
    RValue_Free(&text);
}

void F_ds_map_secure_load(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string name = Arg_GetString(a, 0);
    Result_SetReal(r, -1);
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(name.c_str(), &size);
    if (!bytes) return;
    LoadSecured(r, reinterpret_cast<const char*>(bytes), size_t(size));
    // LoadSecured works on its own copy of the body, so the block can be released as soon as it
    // returns.
    MemoryManager::Free(bytes);
}

void F_ds_map_secure_load_buffer(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const int32_t index = Arg_GetRefIndex(a, 0, kBufferTag, false);
    Result_SetReal(r, -1);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return;
    // The array has no room for a terminating zero and needs none, since the check compares a
    // fixed length.
    char header[DS_SECURE_HEADER_LENGTH];
    if (buffer->ReadBytes(header, 1, DS_SECURE_HEADER_LENGTH) != DS_SECURE_HEADER_LENGTH ||
        !DsSecure_CheckHeader(header))
        return;
    // This is taken from the size of the whole buffer; the count that ReadBytes returns decides
    // how much is really appended.
    const int32_t rest = buffer->size - DS_SECURE_HEADER_LENGTH;
    // The header goes back in front because LoadSecured expects the full text and checks it again.
    std::string text(header, DS_SECURE_HEADER_LENGTH);
    if (rest > 0) {
        std::vector<char> body(size_t(rest), 0);
        const int32_t got = buffer->ReadBytes(body.data(), 1, rest);
        text.append(body.data(), size_t(got > 0 ? got : 0));
    }
    // Cuts the text at its first zero, so buffer bytes after the stored text are not taken for
    // base64.
    text.resize(std::strlen(text.c_str()));
    LoadSecured(r, text.c_str(), text.size());
}

const BuiltinFunction kRows[] = {
    {"ds_map_secure_save", Builtin_Fixed<2, F_ds_map_secure_save>, 2},
    {"ds_map_secure_load", Builtin_Fixed<1, F_ds_map_secure_load>, 1},
    {"ds_map_secure_load_buffer", Builtin_Fixed<1, F_ds_map_secure_load_buffer>, 1},
    {"ds_map_secure_save_buffer", Builtin_Fixed<2, F_ds_map_secure_save_buffer>, 2},
};

} // namespace

std::string DsSecure_MakeHeader() {
    const std::string id = OS_GetDeviceId();
    // Two digests of 40 characters make up the 80 of DS_SECURE_HEADER_LENGTH. The prefixes are
    // part of the stored format: changing either one makes maps that were saved earlier fail the
    // check.
    return Sha1Hex("secured map header 0:" + id) + Sha1Hex("secured map header 1:" + id);
}

// The expected header is computed anew on each call, and a null text is refused before the
// comparison.
bool DsSecure_CheckHeader(const char* text) {
    return text && std::memcmp(text, DsSecure_MakeHeader().c_str(), DS_SECURE_HEADER_LENGTH) == 0;
}

void DsSecure_AddBuiltins() {
    Function_AddRows(kRows);
}
