// Request header lines built from a script's ds_map, and response header lines parsed into the
// request's response-header map.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/data/async/http_request.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/ds/ds_mutex.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns a script's map into request header text, and raw response headers into entries of the
// record's map. Both directions hold the DsLock throughout, which matters because parsing runs on
// an HTTP worker thread while scripts may use maps. Built text is a memory-manager copy that the
// caller frees.
char* CopyText(const std::string& text) {
    auto* copy = static_cast<char*>(MM_ALLOC(text.size() + 1, false));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

char* Http_BuildHeaders(int32_t mapIndex, int32_t* bodyLength, bool* noCookies) {
    DsLock ds;
    CDS_Map* map = DsMap_Get(mapIndex);
    // A missing map still yields an allocated empty string, and leaves the body length and cookie
    // flag untouched.
    if (!map) return CopyText("");
    // A separate first pass settles the length, so the second writes the final number wherever the
    // entry sits in the map.
    map->ForEach([&](const CDS_MapEntry* entry) {
        if (entry->key.Kind() != VALUE_STRING) return;
        std::string key = RValue_ToText(&entry->key);
        if (strcasecmp(key.c_str(), "Content-Length") == 0) {
            int32_t n = static_cast<int32_t>(
                std::strtol(RValue_ToText(&entry->value).c_str(), nullptr, 10));
            // The header can shorten a known body but not lengthen it: with 100 bytes, 40 gives 40
            // and 500 stays 100.
            if (*bodyLength < 0 || n < *bodyLength) *bodyLength = n;
        } else if (strcasecmp(key.c_str(), "Cookie") == 0) {
            *noCookies = true;
        }
    });
    std::string text;
    map->ForEach([&](const CDS_MapEntry* entry) {
        std::string key = RValue_ToText(&entry->key);
        text += key;
        text += ": ";
        if (entry->key.Kind() == VALUE_STRING && key == "Content-Length")
            text += std::to_string(*bodyLength);
        else
            text += RValue_ToText(&entry->value);
        text += "\r\n";
    });
    return CopyText(text);
}

void ResponseHeaders_Parse(HTTP_REQ_CONTEXT* request, const std::string& rawHeaders) {
    DsLock ds;
    CDS_Map* map = DsMap_Get(request->headerMap);
    if (!map) {
        RunnerConsole->Output("Unable to find ResponseHeaders map\n");
        return;
    }
    size_t start = 0;
    while (start < rawHeaders.size()) {
        size_t end = rawHeaders.find_first_of("\r\n", start);
        if (end == std::string::npos) end = rawHeaders.size();
        std::string piece = rawHeaders.substr(start, end - start);
        // Steps over one character, so "\r\n" leaves an empty piece that the colon test skips.
        start = end + 1;
        size_t colon = piece.find(": ");
        // Also drops the status line, such as "HTTP/1.1 200 OK".
        if (colon == std::string::npos) continue;
        map->AddCStr(piece.substr(0, colon).c_str(), 0, piece.c_str() + colon + 2);
    }
}
