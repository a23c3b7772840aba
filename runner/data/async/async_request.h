// Asynchronous requests: one record per pending operation or posted event, the list the
// frame's asynchronous stage delivers from, and the posting of finished events.
#pragma once

#include <cstdint>

class Mutex;
struct HTTP_REQ_CONTEXT;

// Called once when the record completes: may make a ds_map and store its index through the
// out argument; answers the event subtype (60 and above fire an event).
using RequestProcess = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);
// Called after the completed record's event, before the record is deleted.
using RequestCleanup = void (*)(HTTP_REQ_CONTEXT* request);
// Called on the main thread each time the stage's walk reaches the active record.
using RequestPoll = void (*)(HTTP_REQ_CONTEXT* request);
// Runs the asynchronous Other event of the subtype.
using AsyncDispatch = void (*)(int32_t subtype);

enum RequestStatus : int32_t {
    REQUEST_PENDING = 1,
    REQUEST_PROGRESS = 3,
    REQUEST_SENT = 5,
    REQUEST_SENT_POST = 6,
    REQUEST_COMPLETE = 7,
    REQUEST_WAITING_POST = 8,
    REQUEST_WAITING_GET = 9,
    REQUEST_WAITING_FULL = 10,
};

// Event subtypes posted through the list.
constexpr int32_t ASYNC_EVENT_FIRST = 60;
constexpr int32_t ASYNC_EVENT_HTTP = 62;
constexpr int32_t ASYNC_EVENT_SAVE_LOAD = 72;

struct HTTP_REQ_CONTEXT {
    // Builds the record and links it into the RequestList: at the end with the append flag,
    // else at the front.
    HTTP_REQ_CONTEXT(const char* url, int32_t dataSize, RequestProcess process,
                     RequestCleanup cleanup, void* userData, bool append);
    // A record that is never listed and takes no id of its own, holding the URL and the user
    // data: what a clean-up callback is handed for a request that could not be made.
    HTTP_REQ_CONTEXT(const char* url, RequestCleanup cleanup, void* userData);
    // Frees the record's data, URL and response-header map; the record is already unlinked.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* next = nullptr;
    // Owned data block (memory manager), or null.
    uint8_t* data = nullptr;
    void* userData = nullptr;
    char* url = nullptr;
    RequestProcess process = nullptr;
    RequestCleanup cleanup = nullptr;
    RequestPoll poll = nullptr;
    uint8_t active = 1;
    int32_t status = REQUEST_PENDING;
    int32_t id = 0;
    int32_t httpStatus = 200;
    // The response-header ds_map, -1 while none was made.
    int32_t headerMap = -1;
    int32_t kind = 0;
    int32_t dataCapacity = 0;
    int32_t dataLength = 0;
    int32_t contentLength = -1;
};

// The pending records, linked through next; guarded by "HttpMutex".
extern HTTP_REQ_CONTEXT* RequestList;
// The id of the next record; shared by every kind of request.
extern int32_t NextRequestId;

// "HttpMutex", created on first use; always taken before "DsMutex".
Mutex* HttpMutex_Get();
// Unlinks the record wherever it is and deletes it; nothing when it is not listed.
void RequestList_Remove(HTTP_REQ_CONTEXT* request);
// Posts a finished event with its map, delivered in posting order; the map is destroyed after
// the event.
HTTP_REQ_CONTEXT* Async_PostEvent(int32_t mapIndex, int32_t subtype);
// As Async_PostEvent, and the buffer of the index is deleted after the event.
HTTP_REQ_CONTEXT* Async_PostEventWithBuffer(int32_t mapIndex, int32_t subtype, int32_t bufferIndex);
// The process callback of posted events: writes the map index, answers the subtype.
int32_t Async_EventProcess(HTTP_REQ_CONTEXT* request, void* posted, int32_t* mapIndex);
// The cleanup callback of posted events: destroys a map still there, deletes the buffer.
void Async_EventCleanup(HTTP_REQ_CONTEXT* request);
// The asynchronous stage's walk, run with "HttpMutex" and "DsMutex" held: polls active records,
// reports progress (status 3) and delivers completed ones (status 7), with the map of each
// event in *asyncLoad while dispatch runs; -1 there otherwise.
void RequestList_Deliver(int32_t* asyncLoad, AsyncDispatch dispatch);
// At shut-down: closes the binary files, leaves the HTTP workers still running to end on their
// own and abandons the RequestList undelivered.
void File_Shutdown();
