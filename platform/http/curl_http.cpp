// The HTTP layer on libcurl: one easy handle per request, redirects bounded, time-outs for the
// connection and for a server that goes quiet, and a bound on the body.
#include "platform/http/http.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {

// Unsafe characters of a URL (spaces, say) are encoded rather than refused.
constexpr unsigned int kUrlFlags = CURLU_URLENCODE;

// Guards g_options, which is copied whole under the lock, so a reader never sees a half-written
// set of limits.
std::mutex g_optionsMutex;
HttpOptions g_options;

std::once_flag g_initOnce;
// Written inside the call_once and read after it, so every later caller gets the first outcome; a
// failed initialisation is not tried again.
CURLcode g_initResult = CURLE_OK;

// One request's state, seen by the callbacks.
struct Transfer {
    CURL* curl = nullptr;
    HttpResponseSink* sink = nullptr;
    std::string rawHeaders;
    bool headersSent = false;
    // Body bytes counted so far, including the piece that crosses maxBody.
    int64_t received = 0;
    int64_t maxBody = 0;
    // Tells a stop caused by the size bound from one the sink asked for, since both end the
    // transfer by returning 0 to libcurl.
    bool overBound = false;

    // Reached from the first body piece and again at the end of Http_Perform; the flag makes the
    // second call do nothing. It queries the easy handle, so it has to run before that handle is
    // cleaned up.
    void SendHeaders() {
        if (headersSent) return;
        headersSent = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        sink->OnHeaders(static_cast<int32_t>(status), rawHeaders, length);
    }
};

// Header lines of every response pass here; a status line starts the headers afresh, so the
// final response's lines are the ones kept.
size_t OnHeaderLine(char* bytes, size_t size, size_t count, void* argument) {
    auto* transfer = static_cast<Transfer*>(argument);
    size_t length = size * count;
    // With a 302 followed by a 200, the second status line drops the 302's lines. The length test
    // comes first because libcurl does not end the line with a zero.
    if (length >= 5 && std::memcmp(bytes, "HTTP/", 5) == 0) transfer->rawHeaders.clear();
    transfer->rawHeaders.append(bytes, length);
    return length;
}

size_t OnBodyPiece(char* bytes, size_t size, size_t count, void* argument) {
    auto* transfer = static_cast<Transfer*>(argument);
    size_t length = size * count;
    // The sink must hear of the status and headers before any body byte, even when this piece is
    // then refused.
    transfer->SendHeaders();
    transfer->received += static_cast<int64_t>(length);
    // A body of exactly maxBody passes: with a bound of 100, pieces of 60 and 40 are delivered,
    // and one more byte stops the transfer before the sink sees it.
    if (transfer->received > transfer->maxBody) {
        transfer->overBound = true;
        return 0;
    }
    if (!transfer->sink->OnBody(reinterpret_cast<const uint8_t*>(bytes), length)) return 0;
    return length;
}

bool HasHeader(const char* headers, const char* name) {
    size_t nameLength = std::strlen(name);
    for (const char* line = headers; line && *line;) {
        // The colon must follow the name directly, so "Content-Type-X:" does not count as
        // "Content-Type". A match of nameLength characters means the index is at worst the
        // terminating zero.
        if (strncasecmp(line, name, nameLength) == 0 && line[nameLength] == ':') return true;
        const char* end = std::strchr(line, '\n');
        if (!end) break;
        line = end + 1;
    }
    return false;
}

// The request's header lines, and the ones that stop libcurl adding its own.
curl_slist* HeaderList(const HttpRequestSpec& spec) {
    curl_slist* list = nullptr;
    std::string line;
    for (const char* c = spec.headers; c && *c; ++c) {
        // CR and LF each end a line; the LF of a CR LF pair finds the line empty and adds nothing.
        // libcurl copies the text, so the buffer can be reused.
        if (*c == '\r' || *c == '\n') {
            if (!line.empty()) list = curl_slist_append(list, line.c_str());
            line.clear();
        } else {
            line += *c;
        }
    }
    if (!line.empty()) list = curl_slist_append(list, line.c_str());
    // A name with no value removes libcurl's own header: here the wait for a "100 Continue", below
    // the form content type it gives to posted data.
    list = curl_slist_append(list, "Expect:");
    if (spec.body && !HasHeader(spec.headers, "Content-Type"))
        list = curl_slist_append(list, "Content-Type:");
    return list;
}

void SetMethod(CURL* curl, const HttpRequestSpec& spec) {
    if (spec.body) {
        // The size has to be set before the copy, or libcurl would measure the body as a
        // zero-terminated string.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(spec.bodyLength));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, spec.body);
        if (std::strcmp(spec.method, "POST") != 0)
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, spec.method);
    } else if (std::strcmp(spec.method, "GET") == 0) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (std::strcmp(spec.method, "HEAD") == 0) {
        // Unlike a mere change of the method word, this also tells libcurl not to wait for a body
        // after the headers.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, spec.method);
    }
}

bool Init(std::string* error) {
    std::call_once(g_initOnce, [] { g_initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (g_initResult == CURLE_OK) return true;
    *error = curl_easy_strerror(g_initResult);
    return false;
}

} // namespace

HttpOptions Http_GetOptions() {
    std::lock_guard<std::mutex> lock(g_optionsMutex);
    return g_options;
}

void Http_SetOptions(const HttpOptions& options) {
    std::lock_guard<std::mutex> lock(g_optionsMutex);
    g_options = options;
}

bool Http_Open(std::string* error) {
    return Init(error);
}

bool Http_CrackUrl(const char* url, HttpUrlParts* parts, std::string* error) {
    if (!Init(error)) return false;
    CURLU* handle = curl_url();
    if (!handle) {
        *error = curl_url_strerror(CURLUE_OUT_OF_MEMORY);
        return false;
    }
    CURLUcode rc = curl_url_set(handle, CURLUPART_URL, url, kUrlFlags);
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (rc == CURLUE_OK) rc = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0);
    if (rc == CURLUE_OK) rc = curl_url_get(handle, CURLUPART_HOST, &host, 0);
    if (rc == CURLUE_OK) rc = curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    if (rc == CURLUE_OK) {
        parts->scheme = scheme;
        parts->host = host;
        parts->port = std::atoi(port);
    } else {
        *error = curl_url_strerror(rc);
    }
    // The strings belong to libcurl and were copied into parts above; those never fetched are
    // still null, which curl_free accepts.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(handle);
    return rc == CURLUE_OK;
}

HttpOutcome Http_Perform(const HttpRequestSpec& spec, HttpResponseSink* sink, std::string* error) {
    if (!Init(error)) return HTTP_FAILED_SEND;
    // A copy taken once, so a later Http_SetOptions does not change the limits of a request under
    // way.
    HttpOptions options = Http_GetOptions();
    CURLU* url = curl_url();
    CURLUcode urlResult =
        url ? curl_url_set(url, CURLUPART_URL, spec.url, kUrlFlags) : CURLUE_OUT_OF_MEMORY;
    // Only the scheme is replaced, so a port written in the URL stays.
    if (urlResult == CURLUE_OK && spec.secure)
        urlResult = curl_url_set(url, CURLUPART_SCHEME, "https", 0);
    if (urlResult != CURLUE_OK) {
        *error = curl_url_strerror(urlResult);
        curl_url_cleanup(url);
        return HTTP_FAILED_URL;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        *error = curl_easy_strerror(CURLE_FAILED_INIT);
        curl_url_cleanup(url);
        return HTTP_FAILED_SEND;
    }
    Transfer transfer;
    transfer.curl = curl;
    transfer.sink = sink;
    transfer.maxBody = options.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = "";
    curl_slist* headers = HeaderList(spec);

    // The easy handle uses this URL handle without owning it, so it is freed only after the
    // transfer.
    curl_easy_setopt(curl, CURLOPT_CURLU, url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectSeconds));
    // Under one byte per second for stallSeconds ends the request, which also covers a server that
    // accepts and never answers.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallSeconds));
    // Lets libcurl refuse a body by its announced length; OnBodyPiece counts the bytes for
    // responses that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options.maxBodyBytes));
    // Keeps libcurl from using signals for time-outs, which matters when requests run on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, spec.agent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyPiece);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    SetMethod(curl, spec);

    CURLcode rc = curl_easy_perform(curl);
    HttpOutcome outcome = HTTP_DONE;
    if (rc != CURLE_OK) {
        // libcurl reports a refused piece as a write error; this replaces it so that the reason
        // names the size.
        if (transfer.overBound) rc = CURLE_FILESIZE_EXCEEDED;
        *error = transfer.overBound || !errorText[0] ? curl_easy_strerror(rc) : errorText;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // A response whose headers came and whose body did not is a failed read.
        outcome = transfer.headersSent || status != 0 ? HTTP_FAILED_READ : HTTP_FAILED_SEND;
    }
    // Covers responses without a body, such as a 204, and those that failed before their first
    // piece.
    if (outcome != HTTP_FAILED_SEND) transfer.SendHeaders();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    curl_url_cleanup(url);
    return outcome;
}
