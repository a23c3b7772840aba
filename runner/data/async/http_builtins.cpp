// http_get, http_get_file, http_post_string, http_request and the cross-origin pair, and the
// callbacks that turn a finished request into the HTTP event's map.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/async/http_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/files/file_builtins.h"
#include "runner/data/files/file_utf8.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Backs the script functions that start HTTP requests, and turns each finished request into the
// map its event carries. A built-in checks its URL, answers the id the next record will take, and
// hands Http_Get, Http_Post or Http_Request a process callback, plus a clean-up callback where
// user data needs releasing. Once the record completes, the process callback builds the map and
// answers ASYNC_EVENT_HTTP. User data carries the destination across that wait: a duplicated path
// for a file, or the index of a buffer whose refCount stays raised until the operation ends.
constexpr size_t kPathCapacity = 1024;

// Raises the live-wallpaper error; true when the built-in must stop.
bool RefusedInWallpaper(const char* name) {
    if (!g_RunnerSettings.wallpaper) return false;
    Error_Report("Error :: %s invalid in a Live Wallpaper\n", name);
    return true;
}

// The common start of the request built-ins: false when the URL is refused.
bool AcceptUrl(RValue* result, const char* url) {
    // Http_ReapThreads prints a record's error text only once this flag is set; it is raised even
    // when the URL is then refused.
    HttpBuiltinUsed = true;
    // Stands as the answer for a refused URL; callers overwrite it with an id only after
    // acceptance.
    RealResult(result, -1);
    return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

// The body received, as text up to its first zero byte.
std::string BodyText(const HTTP_REQ_CONTEXT* request) {
    if (!request->data || request->dataLength <= 0) return std::string();
    const char* bytes = reinterpret_cast<const char*>(request->data);
    size_t length = static_cast<size_t>(request->dataLength);
    // The block carries no promised terminator, so the search for a zero byte is bounded by the
    // received length.
    return std::string(bytes, strnlen(bytes, length));
}

// The user data of a request into a buffer once its pending operation has ended.
void* const kBufferReleased = reinterpret_cast<void*>(intptr_t(-1));

// Lowers the pending-operation count of the request's buffer, once per request.
void EndPendingOperation(HTTP_REQ_CONTEXT* request) {
    // Both Http_ResultToBuffer and Http_ReleaseBuffer come here for a delivered request; the
    // marker turns the second call into a no-op, so the count drops once.
    if (request->userData == kBufferReleased) return;
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(reinterpret_cast<intptr_t>(request->userData)));
    request->userData = kBufferReleased;
    // The buffer is looked up by index again, so one deleted in the meantime is simply skipped.
    if (buffer && --buffer->refCount < 0)
        RunnerConsole->Output("Decrementing buffer ref count to less than zero\n");
}

bool LiveBuffer(int32_t index) {
    return Buffer_Get(index) != nullptr;
}

void F_HttpGet(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (RefusedInWallpaper("http_get")) return;
    const char* url = Arg_GetString(args, 0);
    if (!AcceptUrl(result, url)) return;
    // Must be read before Http_Get, since making the record uses up this id.
    RealResult(result, NextRequestId);
    Http_Get(url, Http_ResultText, nullptr, nullptr);
}

void F_HttpGetFile(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (RefusedInWallpaper("http_get_file")) return;
    const char* url = Arg_GetString(args, 0);
    if (!AcceptUrl(result, url)) return;
    char path[kPathCapacity];
    LoadSave_MapSavePath(path, sizeof path, Arg_GetString(args, 1));
    if (path[0]) File_CreateParentDirectories(path);
    RealResult(result, NextRequestId);
    // The path is duplicated because the local array is gone when the response arrives;
    // Http_FreePath releases the copy, also when no record could be made.
    Http_Get(url, Http_ResultToFile, Http_FreePath, String_Duplicate(path));
}

void F_HttpPostString(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (RefusedInWallpaper("http_post_string")) return;
    const char* url = Arg_GetString(args, 0);
    const char* body = Arg_GetString(args, 1);
    if (!AcceptUrl(result, url)) return;
    RealResult(result, NextRequestId);
    Http_Post(url, body, Http_ResultText, nullptr, nullptr);
}

// The fourth argument picks the mode: a string is sent as the body, a buffer with content is sent
// as bytes, and an empty buffer receives the response instead. With neither, the request goes out
// without a body and the response arrives as text.
void F_HttpRequest(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (RefusedInWallpaper("http_request")) return;
    const char* url = Arg_GetString(args, 0);
    const char* method = Arg_GetString(args, 1);
    const char* text = nullptr;
    int32_t bufferIndex = -1;
    IBuffer* buffer = nullptr;
    int32_t bodyLength = -1;
    if (args[3].Kind() == VALUE_STRING && (text = Arg_GetString(args, 3))) {
        bodyLength = static_cast<int32_t>(std::min<size_t>(std::strlen(text), INT32_MAX));
    } else {
        bufferIndex = Arg_GetHandleValidated(args, 3, REF_TAG_BUFFER, LiveBuffer, false, false);
        buffer = Buffer_Get(bufferIndex);
        // An empty buffer leaves the length at -1, meaning no body length is known, so a
        // Content-Length in the header map is then taken as given.
        if (buffer && buffer->usedSize != 0) bodyLength = buffer->usedSize;
    }
    bool noCookies = false;
    // Built before the URL is checked, so the text is freed at the end on both paths.
    char* headers =
        Http_BuildHeaders(Arg_GetRefIndex(args, 2, DS_TAG_MAP, true), &bodyLength, &noCookies);
    if (AcceptUrl(result, url)) {
        RealResult(result, NextRequestId);
        if (text) {
            // The length of -1 makes Http_Request measure the string itself.
            Http_Request(url, method, headers, reinterpret_cast<const uint8_t*>(text),
                         Http_ResultText, nullptr, nullptr, -1, noCookies);
        } else if (!buffer) {
            Http_Request(url, method, headers, nullptr, Http_ResultText, nullptr, nullptr, -1,
                         noCookies);
        } else if (buffer->usedSize != 0) {
            // Never more than the buffer holds, whatever the header said.
            int32_t length = std::clamp(bodyLength, 0, buffer->usedSize);
            // Http_Request copies the bytes into its record before returning, so the script may
            // change or delete the buffer afterwards and no count is held.
            Http_Request(url, method, headers, buffer->data, Http_ResultText, nullptr, nullptr,
                         length, noCookies);
        } else {
            // Raised before the call because Http_Request may run Http_ReleaseBuffer at once when
            // the layer cannot be opened, and that lowers the count again.
            ++buffer->refCount;
            Http_Request(url, method, headers, nullptr, Http_ResultToBuffer, Http_ReleaseBuffer,
                         reinterpret_cast<void*>(static_cast<intptr_t>(bufferIndex)), -1,
                         noCookies);
        }
    }
    MM_FREE(headers);
}

void F_HttpGetRequestCrossorigin(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    if (RefusedInWallpaper("http_get_request_crossorigin")) return;
    RValue_SetString(result, "");
}

void F_HttpSetRequestCrossorigin(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RefusedInWallpaper("http_set_request_crossorigin");
}

const BuiltinFunction kHttpFunctions[] = {
    {"http_get", F_HttpGet, 1},
    {"http_get_file", F_HttpGetFile, 2},
    {"http_post_string", F_HttpPostString, 2},
    {"http_request", F_HttpRequest, 4},
    {"http_get_request_crossorigin", F_HttpGetRequestCrossorigin, 0},
    {"http_set_request_crossorigin", F_HttpSetRequestCrossorigin, 1},
};

} // namespace

void HttpBuiltins_Register() {
    Function_AddRows(kHttpFunctions);
}

// Each map entry is a key, a number and a string, with a null string marking a numeric value.
// "status" depends on the body alone: 0 when at least one byte arrived, else -1, whatever the HTTP
// status says.
int32_t Http_ResultText(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
    std::string body = BodyText(request);
    *mapIndex = DsMap_Create(6, "id", static_cast<double>(request->id), nullptr, "url", 0.0,
                             request->url, "result", 0.0, body.c_str(), "http_status",
                             static_cast<double>(request->httpStatus), nullptr, "response_headers",
                             static_cast<double>(request->headerMap), nullptr, "status",
                             request->dataLength > 0 ? 0.0 : -1.0, nullptr);
    return ASYNC_EVENT_HTTP;
}

int32_t Http_ResultToFile(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex) {
    auto* path = static_cast<char*>(userData);
    // The write is attempted even for an empty response, and "status" reports whether it
    // succeeded, not whether a body came.
    bool written = LoadSave_WriteSaveFile(path, request->data, std::max(request->dataLength, 0));
    *mapIndex = DsMap_Create(6, "id", static_cast<double>(request->id), nullptr, "url", 0.0,
                             request->url, "result", 0.0, path ? path : "", "http_status",
                             static_cast<double>(request->httpStatus), nullptr, "response_headers",
                             static_cast<double>(request->headerMap), nullptr, "status",
                             written ? 0.0 : -1.0, nullptr);
    return ASYNC_EVENT_HTTP;
}

void Http_FreePath(HTTP_REQ_CONTEXT* request) {
    MM_FREE(request->userData);
    // Cleared so that nothing later finds the freed path in the record.
    request->userData = nullptr;
}

// Writes the body at the buffer's current position and answers the position after it as "result".
// For example, 20 bytes received at position 0 of a large enough buffer leave 20 there. A buffer
// that no longer exists gives 0, yet the event still fires.
int32_t Http_ResultToBuffer(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex) {
    int32_t index = static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
    IBuffer* buffer = Buffer_Get(index);
    int32_t position = buffer ? buffer->position : 0;
    if (buffer && request->dataLength > 0) {
        int32_t end = Buffer_CopyMemory(
            buffer, request->data, request->dataLength, 0, request->dataLength, buffer->position,
            buffer->type == BUFFER_GROW, buffer->type == BUFFER_WRAP, false);
        // A negative end means the copy gave no new position, so the old one is kept and reported.
        if (end >= 0) buffer->position = end;
        position = buffer->position;
    }
    *mapIndex = DsMap_Create(8, "id", static_cast<double>(request->id), nullptr, "url", 0.0,
                             request->url, "result", static_cast<double>(position), nullptr,
                             "http_status", static_cast<double>(request->httpStatus), nullptr,
                             "response_headers", static_cast<double>(request->headerMap), nullptr,
                             "contentLength", static_cast<double>(request->dataLength), nullptr,
                             "sizeDownloaded", static_cast<double>(request->dataLength), nullptr,
                             "status", request->dataLength > 0 ? 0.0 : -1.0, nullptr);
    // Comes after the last use of the buffer, as it may drop the count that marks the buffer as in
    // use.
    EndPendingOperation(request);
    return ASYNC_EVENT_HTTP;
}

// Matters for requests that end without their process callback, such as when the layer or the
// thread cannot be started; after a normal delivery it finds the marker and does nothing.
void Http_ReleaseBuffer(HTTP_REQ_CONTEXT* request) {
    EndPendingOperation(request);
}
