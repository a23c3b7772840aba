// HTTP requests: the request records, the worker threads that perform them (at most 8 at once,
// the rest waiting), the reaping of finished workers by the asynchronous stage, and the workers
// left to end on their own at shut-down.
#pragma once

#include "runner/data/async/async_request.h"

#include <cstdint>
#include <string>

// A GET or form POST request.
struct HTTP_REQ_CONTEXT_WIN32 : HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT_WIN32(const char* url, int32_t dataSize, RequestProcess process,
                           RequestCleanup cleanup, void* userData);
    ~HTTP_REQ_CONTEXT_WIN32() override;

    // Bytes of the request body at the front of the data block.
    int32_t bodyLength = 0;
    // 512 bytes, made on the first error; null before.
    char* errorText = nullptr;
};

// A request of any method with header lines of the script's.
struct HTTP_REQ_CONTEXT_FULL : HTTP_REQ_CONTEXT_WIN32 {
    HTTP_REQ_CONTEXT_FULL(const char* url, int32_t dataSize, RequestProcess process,
                          RequestCleanup cleanup, void* userData);
    ~HTTP_REQ_CONTEXT_FULL() override;

    char* method = nullptr;
    char* headers = nullptr;
    bool noCookies = false;
};

// Set once a script used an HTTP request built-in: worker errors are printed from then on.
extern bool HttpBuiltinUsed;

// The data block of a new request.
constexpr int32_t HTTP_DATA_SIZE = 0x20000;
constexpr int32_t HTTP_MAX_THREADS = 8;

// Each starts a request with the id NextRequestId had before the call; the callbacks and user
// data go to the record. When the HTTP layer cannot be opened no request is made and the
// clean-up, when given, gets the user data back at once.
void Http_Get(const char* url, RequestProcess process, RequestCleanup cleanup, void* userData);
void Http_Post(const char* url, const char* body, RequestProcess process, RequestCleanup cleanup,
               void* userData);
// bodyLength -1 takes the body's text length; a null body sends none.
void Http_Request(const char* url, const char* method, const char* headers, const uint8_t* body,
                  RequestProcess process, RequestCleanup cleanup, void* userData,
                  int32_t bodyLength, bool noCookies);
// Copies into each running request's record what its worker published (status, HTTP status,
// content length, bytes received), completes the requests whose workers ended (status 7) and
// starts the oldest waiting request when a worker became free. Main thread, before the stage
// takes its locks.
void Http_ReapThreads();
// Shut-down: the running workers are not waited for. Each writes nothing more into its record
// or the runner and stops its transfer at the next piece of the body; their records are never
// completed, and the next pass starts with every worker free.
void Http_AbandonThreads();
// "name: message" on the console.
void Http_ReportError(const std::string& message, const char* name);
// "name: message" into the request's error text.
void Http_SetError(const std::string& message, const char* name, HTTP_REQ_CONTEXT_WIN32* request);

// The header lines of a ds_map, with the body length and the no-cookies flag adjusted by the
// "Content-Length" and "Cookie" entries. Owned by the caller (MemoryManager).
char* Http_BuildHeaders(int32_t mapIndex, int32_t* bodyLength, bool* noCookies);
// Fills the request's response-header map from raw header lines.
void ResponseHeaders_Parse(HTTP_REQ_CONTEXT* request, const std::string& rawHeaders);

// The process callbacks; each answers the HTTP event's subtype.
int32_t Http_ResultText(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);
int32_t Http_ResultToFile(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);
int32_t Http_ResultToBuffer(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);
// The clean-ups of the user data of Http_ResultToFile (the path) and Http_ResultToBuffer (the
// buffer's pending operation, when the process callback did not end it).
void Http_FreePath(HTTP_REQ_CONTEXT* request);
void Http_ReleaseBuffer(HTTP_REQ_CONTEXT* request);
