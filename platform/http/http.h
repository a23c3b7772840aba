// HTTP layer: performs one request on the calling thread (a worker) and hands the response to
// the caller as it arrives: first the status and raw headers, then the body in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Limits of every request; a request past one of them fails.
struct HttpOptions {
    // Seconds to open the connection (TLS included).
    int32_t connectSeconds = 30;
    // Seconds without a byte from the server once connected: a server that never answers or
    // stalls ends the request.
    int32_t stallSeconds = 60;
    // Redirects followed, at most.
    int32_t maxRedirects = 10;
    // Bytes of response body accepted, at most.
    int64_t maxBodyBytes = 256ll * 1024 * 1024;
};

// Prepares the layer once for all threads; false (with the reason) when it cannot be used.
bool Http_Open(std::string* error);

// The options used by requests started from now on.
HttpOptions Http_GetOptions();
void Http_SetOptions(const HttpOptions& options);

struct HttpRequestSpec {
    const char* method = "GET";
    const char* url = "";
    // Header lines, each ending in CR LF, or null.
    const char* headers = nullptr;
    // Null for no body; copied before the request starts.
    const uint8_t* body = nullptr;
    size_t bodyLength = 0;
    // A plain "http" URL is sent over TLS (an explicit port 443).
    bool secure = false;
    const char* agent = "";
};

// Receives the response on the worker thread.
class HttpResponseSink {
  public:
    virtual ~HttpResponseSink() = default;
    // Once, before the first body piece (or at the end when there is no body): the final
    // response's status, its raw header lines (status line first, CR LF after each) and the
    // announced body length, -1 when none.
    virtual void OnHeaders(int32_t status, const std::string& rawHeaders,
                           int64_t contentLength) = 0;
    // A piece of the body; false stops the request as failed.
    virtual bool OnBody(const uint8_t* bytes, size_t length) = 0;
};

// Where a request failed.
enum HttpOutcome {
    HTTP_DONE,
    // The URL could not be read.
    HTTP_FAILED_URL,
    // No response: name, connection, TLS, sending, or the wait for the headers.
    HTTP_FAILED_SEND,
    // The body could not be received whole.
    HTTP_FAILED_READ,
};

// Scheme, host and port of an absolute URL; false (with the reason) when it cannot be read.
struct HttpUrlParts {
    std::string scheme;
    std::string host;
    int32_t port = 0;
};
bool Http_CrackUrl(const char* url, HttpUrlParts* parts, std::string* error);

// Performs the request, following redirects; the reason of a failure goes to *error.
HttpOutcome Http_Perform(const HttpRequestSpec& spec, HttpResponseSink* sink, std::string* error);
