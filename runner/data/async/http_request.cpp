// HTTP request records and their worker threads: a worker performs one request through the
// HTTP layer into its own record's data block and publishes the record's status fields through
// atomics, which the main thread copies into the record; the main thread reaps the worker and
// completes the record. Workers still running at shut-down are left to end on their own.
#include "runner/data/async/http_request.h"

#include "platform/http/http.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/mutex.h"
#include "runner/core/values/counted_string.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

bool HttpBuiltinUsed = false;

namespace {

constexpr size_t kErrorTextSize = 512;
constexpr const char* kAgent = "Ludoforge HTTP";

// What a worker shares with the main thread, owned by both.
struct WorkerShare {
    explicit WorkerShare(HTTP_REQ_CONTEXT_WIN32* record) : request(record) {}

    HTTP_REQ_CONTEXT_WIN32* const request;
    // Held while the worker writes into the record or calls into the runner; once abandoned is
    // set the worker does neither again.
    std::mutex lock;
    bool abandoned = false;
    std::atomic<bool> ended{false};
    // The record's fields that the main thread reads while the worker runs; a status of 0 and
    // an HTTP status of -1 mean "not set yet".
    std::atomic<int32_t> status{0};
    std::atomic<int32_t> httpStatus{-1};
    std::atomic<int32_t> contentLength{-1};
    std::atomic<int32_t> dataLength{0};
};

using HttpWorker = int32_t (*)(WorkerShare* share);

// Runs the step unless the worker was abandoned; whether it ran.
template <class Step> bool WhileKept(WorkerShare* share, Step&& step) {
    std::lock_guard<std::mutex> hold(share->lock);
    if (share->abandoned) return false;
    step();
    return true;
}

// The shares of workers left running at shut-down: their records stay allocated, as the
// worker may still hold them, and are never delivered.
std::vector<std::shared_ptr<WorkerShare>>* g_abandoned = nullptr;

// Marks the worker abandoned and lets its thread go.
void Abandon(std::thread& thread, const std::shared_ptr<WorkerShare>& share) {
    {
        std::lock_guard<std::mutex> hold(share->lock);
        share->abandoned = true;
    }
    if (!g_abandoned) g_abandoned = new std::vector<std::shared_ptr<WorkerShare>>;
    g_abandoned->push_back(share);
    thread.detach();
}

struct HttpThread {
    HttpThread() = default;
    HttpThread(const HttpThread&) = delete;
    HttpThread& operator=(const HttpThread&) = delete;
    // A worker still running when its entry goes is abandoned, never joined here.
    ~HttpThread() {
        if (thread.joinable()) Abandon(thread, share);
    }

    std::thread thread;
    std::shared_ptr<WorkerShare> share;
};

// The running workers; entries are removed by moving the last one into their place.
std::unique_ptr<HttpThread> g_threads[HTTP_MAX_THREADS];
int32_t g_threadCount = 0;

// Copies what the worker published into its record (main thread).
void Publish(const WorkerShare& share) {
    HTTP_REQ_CONTEXT_WIN32* request = share.request;
    if (const int32_t status = share.status.load(); status != 0) request->status = status;
    if (const int32_t code = share.httpStatus.load(); code >= 0) request->httpStatus = code;
    request->contentLength = share.contentLength.load();
    request->dataLength = share.dataLength.load();
}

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
// data block, which grows by half its capacity when a piece does not fit. An abandoned worker
// stops the request at the next piece.
class RecordSink : public HttpResponseSink {
  public:
    explicit RecordSink(WorkerShare* share) : m_share(share), m_request(share->request) {}

    void OnHeaders(int32_t status, const std::string& rawHeaders, int64_t contentLength) override {
        WhileKept(m_share, [&] {
            m_share->httpStatus.store(status);
            ResponseHeaders_Parse(m_request, rawHeaders);
            m_share->status.store(REQUEST_PROGRESS);
            if (contentLength >= 0 && contentLength < INT32_MAX) {
                m_share->contentLength.store(static_cast<int32_t>(contentLength));
                if (contentLength > m_request->dataCapacity) Reserve(m_request, contentLength + 1);
            }
        });
    }
    bool OnBody(const uint8_t* bytes, size_t length) override {
        bool stored = false;
        WhileKept(m_share, [&] {
            int64_t needed = static_cast<int64_t>(m_length) + static_cast<int64_t>(length);
            int64_t capacity = std::max<int64_t>(m_request->dataCapacity, 1);
            while (capacity < needed)
                capacity = capacity * 3 / 2 + 1;
            if (!Reserve(m_request, capacity)) return;
            std::memcpy(m_request->data + m_length, bytes, length);
            m_length = static_cast<int32_t>(needed);
            m_share->dataLength.store(m_length);
            stored = true;
        });
        return stored;
    }

  private:
    WorkerShare* m_share;
    HTTP_REQ_CONTEXT_WIN32* m_request;
    int32_t m_length = 0;
};

// Sends the request and receives its response; a body that did not arrive whole is dropped, so
// the record completes as failed rather than with a cut body.
int32_t Perform(WorkerShare* share, const char* method, const char* headers) {
    HTTP_REQ_CONTEXT_WIN32* request = share->request;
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
        WhileKept(share, [&] {
            Http_ReportError(error, "InternetCanonicalizeUrl");
            Http_SetError(error, "InternetConnect", request);
        });
        return -1;
    }
    // The layer copies the body before the response is received into the same block.
    if (request->bodyLength > 0) {
        spec.body = request->data;
        spec.bodyLength = static_cast<size_t>(request->bodyLength);
    }
    RecordSink sink(share);
    HttpOutcome outcome = Http_Perform(spec, &sink, &error);
    if (outcome == HTTP_DONE) return 0;
    WhileKept(share, [&] {
        switch (outcome) {
        case HTTP_DONE:
            break;
        case HTTP_FAILED_URL:
            Http_ReportError(error, "InternetCanonicalizeUrl");
            Http_SetError(error, "InternetConnect", request);
            break;
        case HTTP_FAILED_SEND:
            Http_SetError(error, "HttpSendRequest", request);
            break;
        case HTTP_FAILED_READ:
            Http_SetError(error, "InternetReadFile", request);
            share->dataLength.store(0);
            break;
        }
    });
    return -1;
}

int32_t Http_WorkerGet(WorkerShare* share) {
    share->status.store(REQUEST_SENT);
    return Perform(share, "GET", nullptr);
}

int32_t Http_WorkerPost(WorkerShare* share) {
    share->status.store(REQUEST_SENT);
    return Perform(share, "POST", "Content-Type: application/x-www-form-urlencoded\r\n");
}

int32_t Http_WorkerRequest(WorkerShare* share) {
    auto* full = static_cast<HTTP_REQ_CONTEXT_FULL*>(share->request);
    const char* method = full->method ? full->method : "GET";
    if (std::strcmp(method, "POST") == 0)
        share->status.store(REQUEST_SENT_POST);
    else if (std::strcmp(method, "GET") == 0)
        share->status.store(REQUEST_SENT);
    return Perform(share, method, full->headers ? full->headers : "");
}

// Starts the worker on a thread of its own; false when all 8 are busy.
bool StartThread(HTTP_REQ_CONTEXT_WIN32* request, HttpWorker worker) {
    if (g_threadCount >= HTTP_MAX_THREADS) return false;
    auto entry = std::make_unique<HttpThread>();
    entry->share = std::make_shared<WorkerShare>(request);
    try {
        entry->thread = std::thread([share = entry->share, worker] {
            worker(share.get());
            share->ended.store(true, std::memory_order_release);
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
    if (!StartThread(request, worker)) request->status = waitingStatus;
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

void Http_ReapThreads() {
    for (int32_t i = 0; i < g_threadCount;) {
        HttpThread* entry = g_threads[i].get();
        if (!entry->share->ended.load(std::memory_order_acquire)) {
            Publish(*entry->share);
            ++i;
            continue;
        }
        entry->thread.join();
        Publish(*entry->share);
        HTTP_REQ_CONTEXT_WIN32* request = entry->share->request;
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
        StartThread(waiting, worker);
    }
}

void Http_AbandonThreads() {
    while (g_threadCount > 0)
        g_threads[--g_threadCount].reset();
}
