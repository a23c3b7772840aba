// HTTP request records and their worker threads: a worker performs one request through the
// HTTP layer and writes only its own record; the main thread reaps it and completes the record.
#include "runner/data/http_request.h"

#include "platform/http/http.h"
#include "runner/core/console.h"
#include "runner/core/counted_string.h"
#include "runner/core/lock_guard.h"
#include "runner/core/memory_manager.h"
#include "runner/core/mutex.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

bool HttpBuiltinUsed = false;

namespace {

constexpr size_t kErrorTextSize = 512;
constexpr const char* kAgent = "Ludoforge HTTP";

struct HttpThread {
    std::thread thread;
    HTTP_REQ_CONTEXT_WIN32* request = nullptr;
    std::atomic<bool> ended{false};
};

// The running workers; entries are removed by moving the last one into their place.
std::unique_ptr<HttpThread> g_threads[HTTP_MAX_THREADS];
int32_t g_threadCount = 0;

// Grows the record's data block to the capacity, keeping its bytes.
bool Reserve(HTTP_REQ_CONTEXT* request, int64_t capacity) {
    if (capacity <= request->dataCapacity) return true;
    if (capacity > INT32_MAX) return false;
    auto* grown = static_cast<uint8_t*>(MM_REALLOC(request->data, static_cast<uint64_t>(capacity)));
    if (!grown) return false;
    request->data = grown;
    request->dataCapacity = static_cast<int32_t>(capacity);
    return true;
}

// Receives the response into the record: status and headers, then the body appended to the
// data block, which grows by half its capacity when a piece does not fit.
class RecordSink : public HttpResponseSink {
  public:
    explicit RecordSink(HTTP_REQ_CONTEXT_WIN32* record) : m_request(record) {}

    void OnHeaders(int32_t status, const std::string& rawHeaders, int64_t contentLength) override {
        m_request->httpStatus = status;
        ResponseHeaders_Parse(m_request, rawHeaders);
        m_request->status = REQUEST_PROGRESS;
        if (contentLength >= 0 && contentLength < INT32_MAX) {
            m_request->contentLength = static_cast<int32_t>(contentLength);
            if (contentLength > m_request->dataCapacity) Reserve(m_request, contentLength + 1);
        }
    }
    bool OnBody(const uint8_t* bytes, size_t length) override {
        int64_t needed = static_cast<int64_t>(m_request->dataLength) + static_cast<int64_t>(length);
        int64_t capacity = std::max<int64_t>(m_request->dataCapacity, 1);
        while (capacity < needed)
            capacity = capacity * 3 / 2 + 1;
        if (!Reserve(m_request, capacity)) return false;
        std::memcpy(m_request->data + m_request->dataLength, bytes, length);
        m_request->dataLength = static_cast<int32_t>(needed);
        return true;
    }

  private:
    HTTP_REQ_CONTEXT_WIN32* m_request;
};

// Sends the request and receives its response; a body that did not arrive whole is dropped, so
// the record completes as failed rather than with a cut body.
int32_t Perform(HTTP_REQ_CONTEXT_WIN32* request, const char* method, const char* headers) {
    HttpRequestSpec spec;
    spec.method = method;
    spec.url = request->url ? request->url : "";
    spec.headers = headers;
    spec.agent = kAgent;
    std::string error;
    HttpUrlParts parts;
    if (Http_CrackUrl(spec.url, &parts, &error)) {
        spec.secure = parts.scheme == "https" || parts.port == 443;
    } else {
        Http_ReportError(error, "InternetCanonicalizeUrl");
        Http_SetError(error, "InternetConnect", request);
        return -1;
    }
    // The layer copies the body before the response is received into the same block.
    if (request->bodyLength > 0) {
        spec.body = request->data;
        spec.bodyLength = static_cast<size_t>(request->bodyLength);
    }
    RecordSink sink(request);
    HttpOutcome outcome = Http_Perform(spec, &sink, &error);
    switch (outcome) {
    case HTTP_DONE:
        return 0;
    case HTTP_FAILED_URL:
        Http_ReportError(error, "InternetCanonicalizeUrl");
        Http_SetError(error, "InternetConnect", request);
        return -1;
    case HTTP_FAILED_SEND:
        Http_SetError(error, "HttpSendRequest", request);
        return -1;
    case HTTP_FAILED_READ:
        Http_SetError(error, "InternetReadFile", request);
        request->dataLength = 0;
        return -1;
    }
    return -1;
}

int32_t Http_WorkerGet(HTTP_REQ_CONTEXT_WIN32* request) {
    request->status = REQUEST_SENT;
    return Perform(request, "GET", nullptr);
}

int32_t Http_WorkerPost(HTTP_REQ_CONTEXT_WIN32* request) {
    request->status = REQUEST_SENT;
    return Perform(request, "POST", "Content-Type: application/x-www-form-urlencoded\r\n");
}

int32_t Http_WorkerRequest(HTTP_REQ_CONTEXT_WIN32* request) {
    auto* full = static_cast<HTTP_REQ_CONTEXT_FULL*>(request);
    const char* method = full->method ? full->method : "GET";
    if (std::strcmp(method, "POST") == 0)
        request->status = REQUEST_SENT_POST;
    else if (std::strcmp(method, "GET") == 0)
        request->status = REQUEST_SENT;
    return Perform(request, method, full->headers ? full->headers : "");
}

// Opens the layer before a record is made. When it cannot be opened: false after the console
// line, with the user data handed back to the caller's clean-up, as no record will carry it.
bool OpenLayer(const char* url, RequestCleanup cleanup, void* userData) {
    std::string error;
    if (Http_Open(&error)) return true;
    Http_ReportError(error, "InternetOpen");
    if (cleanup) {
        HTTP_REQ_CONTEXT unmade(url, cleanup, userData);
        cleanup(&unmade);
    }
    return false;
}

// Copies the body into the record's data block, enlarged when the body is longer.
void StoreBody(HTTP_REQ_CONTEXT_WIN32* request, const uint8_t* body, int32_t length) {
    if (!Reserve(request, length)) return;
    if (length > 0) std::memcpy(request->data, body, static_cast<size_t>(length));
    request->bodyLength = length;
}

// Starts the worker, or leaves the record waiting with the status when all are busy.
void Start(HTTP_REQ_CONTEXT_WIN32* request, HttpWorker worker, int32_t waitingStatus) {
    if (!Http_StartThread(request, worker)) request->status = waitingStatus;
}

} // namespace

HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* requestUrl, int32_t dataSize,
                                               RequestProcess processCallback,
                                               RequestCleanup cleanupCallback, void* user)
    : HTTP_REQ_CONTEXT(requestUrl, dataSize, processCallback, cleanupCallback, user, false) {}

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32() {
    MM_FREE(errorText);
}

HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* requestUrl, int32_t dataSize,
                                             RequestProcess processCallback,
                                             RequestCleanup cleanupCallback, void* user)
    : HTTP_REQ_CONTEXT_WIN32(requestUrl, dataSize, processCallback, cleanupCallback, user) {}

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL() {
    MM_FREE(method);
    MM_FREE(headers);
}

void Http_ReportError(const std::string& message, const char* name) {
    RunnerConsole->Output("%s: %s\n", name, message.c_str());
}

void Http_SetError(const std::string& message, const char* name, HTTP_REQ_CONTEXT_WIN32* request) {
    if (!request->errorText) {
        request->errorText = static_cast<char*>(MM_ALLOC(kErrorTextSize, true));
        if (!request->errorText) return;
    }
    std::snprintf(request->errorText, kErrorTextSize, "%s: %s", name, message.c_str());
}

void Http_Get(const char* url, RequestProcess process, RequestCleanup cleanup, void* userData) {
    if (!OpenLayer(url, cleanup, userData)) return;
    auto* request = new HTTP_REQ_CONTEXT_WIN32(url, HTTP_DATA_SIZE, process, cleanup, userData);
    Start(request, Http_WorkerGet, REQUEST_WAITING_GET);
}

void Http_Post(const char* url, const char* body, RequestProcess process, RequestCleanup cleanup,
               void* userData) {
    if (!OpenLayer(url, cleanup, userData)) return;
    auto* request = new HTTP_REQ_CONTEXT_WIN32(url, HTTP_DATA_SIZE, process, cleanup, userData);
    size_t length = body ? std::strlen(body) : 0;
    StoreBody(request, reinterpret_cast<const uint8_t*>(body),
              static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
    Start(request, Http_WorkerPost, REQUEST_WAITING_POST);
}

void Http_Request(const char* url, const char* method, const char* headers, const uint8_t* body,
                  RequestProcess process, RequestCleanup cleanup, void* userData,
                  int32_t bodyLength, bool noCookies) {
    if (!OpenLayer(url, cleanup, userData)) return;
    auto* request = new HTTP_REQ_CONTEXT_FULL(url, HTTP_DATA_SIZE, process, cleanup, userData);
    if (body) {
        if (bodyLength < 0)
            bodyLength = static_cast<int32_t>(
                std::min<size_t>(std::strlen(reinterpret_cast<const char*>(body)), INT32_MAX));
        StoreBody(request, body, bodyLength);
    }
    request->method = String_Duplicate(method);
    request->headers = String_Duplicate(headers);
    request->noCookies = noCookies;
    Start(request, Http_WorkerRequest, REQUEST_WAITING_FULL);
}

bool Http_StartThread(HTTP_REQ_CONTEXT_WIN32* request, HttpWorker worker) {
    if (g_threadCount >= HTTP_MAX_THREADS) return false;
    auto entry = std::make_unique<HttpThread>();
    entry->request = request;
    HttpThread* running = entry.get();
    try {
        entry->thread = std::thread([running, worker] {
            worker(running->request);
            running->ended.store(true, std::memory_order_release);
        });
    } catch (const std::system_error& failure) {
        Http_ReportError(failure.what(), "Create Http Thread");
        if (request->cleanup) request->cleanup(request);
        RequestList_Remove(request);
        return true;
    }
    g_threads[g_threadCount++] = std::move(entry);
    return true;
}

void Http_ReapThreads() {
    for (int32_t i = 0; i < g_threadCount;) {
        HttpThread* entry = g_threads[i].get();
        if (!entry->ended.load(std::memory_order_acquire)) {
            ++i;
            continue;
        }
        entry->thread.join();
        HTTP_REQ_CONTEXT_WIN32* request = entry->request;
        if (request->errorText && HttpBuiltinUsed)
            RunnerConsole->Output("HttpError:%s\n", request->errorText);
        request->status = REQUEST_COMPLETE;
        g_threads[i] = std::move(g_threads[--g_threadCount]);
        if (g_threadCount != HTTP_MAX_THREADS - 1) continue;
        // The oldest waiting request is the one furthest back in the list.
        HTTP_REQ_CONTEXT_WIN32* waiting = nullptr;
        {
            LockGuard http(HttpMutex_Get());
            for (HTTP_REQ_CONTEXT* r = RequestList; r; r = r->next) {
                if (r->status >= REQUEST_WAITING_POST && r->status <= REQUEST_WAITING_FULL)
                    waiting = static_cast<HTTP_REQ_CONTEXT_WIN32*>(r);
            }
        }
        if (!waiting) continue;
        int32_t kind = waiting->status;
        waiting->status = REQUEST_PENDING;
        HttpWorker worker = kind == REQUEST_WAITING_POST   ? Http_WorkerPost
                            : kind == REQUEST_WAITING_FULL ? Http_WorkerRequest
                                                           : Http_WorkerGet;
        Http_StartThread(waiting, worker);
    }
}
