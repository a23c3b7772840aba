// The RequestList of pending asynchronous operations and posted events, under "HttpMutex".
#include "runner/data/async/async_request.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/mutex.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/async/http_request.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/files/file_builtins.h"

#include <cstring>

// Keeps requests and posted events in one linked list, which RequestList_Deliver walks to turn
// each record's status into an event dispatch. Listed records link themselves in when constructed;
// a posted event is a record marked complete at once and appended at the tail, so events keep
// their posting order. A complete record is unlinked, its process callback supplies the map and
// subtype, the dispatch runs, and cleanup and deletion follow.
HTTP_REQ_CONTEXT* RequestList = nullptr;
int32_t NextRequestId = 0;

namespace {

// What a posted event delivers.
struct PostedEvent {
    int32_t map;
    int32_t subtype;
    // -1 for none.
    int32_t buffer;
};

// Unlinks the record; false when it is not listed.
bool Unlink(HTTP_REQ_CONTEXT* request) {
    // Walking the links instead of the records lets the head be removed like any other entry.
    for (HTTP_REQ_CONTEXT** link = &RequestList; *link; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return true;
        }
    }
    return false;
}

} // namespace

Mutex* HttpMutex_Get() {
    static Mutex mutex("HttpMutex");
    return &mutex;
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* requestUrl, int32_t dataSize,
                                   RequestProcess processCallback, RequestCleanup cleanupCallback,
                                   void* user, bool append) {
    // HttpMutex is taken before DsLock here and in the destructor; opposite orders on two threads
    // could deadlock.
    LockGuard http(HttpMutex_Get());
    DsLock ds;
    if (dataSize > 0) {
        data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(dataSize), false));
        if (data) std::memset(data, 0xFF, static_cast<size_t>(dataSize));
    }
    // A failed allocation leaves the capacity at 0, so it matches the missing buffer.
    dataCapacity = data ? dataSize : 0;
    if (append && RequestList) {
        HTTP_REQ_CONTEXT* last = RequestList;
        while (last->next)
            last = last->next;
        last->next = this;
    } else {
        next = RequestList;
        RequestList = this;
    }
    process = processCallback;
    cleanup = cleanupCallback;
    userData = user;
    url = String_Duplicate(requestUrl);
    id = NextRequestId++;
    headerMap = DsMap_Create(0);
}

// This form neither links the record into the list nor advances NextRequestId.
HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* requestUrl, RequestCleanup cleanupCallback,
                                   void* user)
    : userData(user), url(String_Duplicate(requestUrl)), cleanup(cleanupCallback),
      id(NextRequestId) {}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    LockGuard http(HttpMutex_Get());
    MM_FREE(data);
    MM_FREE(url);
    if (headerMap != -1) {
        DsLock ds;
        DsMap_DestroyIfExists(headerMap);
    }
}

void RequestList_Remove(HTTP_REQ_CONTEXT* request) {
    LockGuard http(HttpMutex_Get());
    // The record is deleted only if it was still listed, so a pointer already taken off the list
    // is left alone.
    if (request && Unlink(request)) delete request;
}

HTTP_REQ_CONTEXT* Async_PostEvent(int32_t mapIndex, int32_t subtype) {
    return Async_PostEventWithBuffer(mapIndex, subtype, -1);
}

HTTP_REQ_CONTEXT* Async_PostEventWithBuffer(int32_t mapIndex, int32_t subtype,
                                            int32_t bufferIndex) {
    auto* posted = new PostedEvent{mapIndex, subtype, bufferIndex};
    // Held until the status is set, so no other holder of the mutex sees the record half prepared.
    // The constructor locks it again on the same thread, so the mutex must allow that.
    LockGuard http(HttpMutex_Get());
    auto* request =
        new HTTP_REQ_CONTEXT(nullptr, 0, Async_EventProcess, Async_EventCleanup, posted, true);
    request->status = REQUEST_COMPLETE;
    return request;
}

int32_t Async_EventProcess(HTTP_REQ_CONTEXT*, void* posted, int32_t* mapIndex) {
    auto* event = static_cast<PostedEvent*>(posted);
    *mapIndex = event->map;
    return event->subtype;
}

void Async_EventCleanup(HTTP_REQ_CONTEXT* request) {
    auto* event = static_cast<PostedEvent*>(request->userData);
    if (!event) return;
    // Delivery has normally destroyed this map after the dispatch, hence the variant that accepts
    // a missing one.
    DsMap_DestroyIfExists(event->map);
    if (event->buffer >= 0) Buffer_Delete(event->buffer);
    delete event;
    // Clearing the pointer makes a second cleanup return early instead of deleting the event
    // twice.
    request->userData = nullptr;
}

void RequestList_Deliver(int32_t* asyncLoad, AsyncDispatch dispatch) {
    *asyncLoad = -1;
    HTTP_REQ_CONTEXT* request = RequestList;
    while (request) {
        if (!request->active) {
            request = request->next;
            continue;
        }
        if (request->poll) request->poll(request);
        // A progress event gets a temporary map, destroyed after the dispatch, and the record
        // stays listed for later passes.
        if (request->status == REQUEST_PROGRESS && request->process) {
            *asyncLoad = DsMap_Create(
                5, "id", static_cast<double>(request->id), nullptr, "status", 1.0, nullptr, "url",
                0.0, request->url, "contentLength", static_cast<double>(request->contentLength),
                nullptr, "sizeDownloaded", static_cast<double>(request->dataLength), nullptr);
            if (dispatch) dispatch(ASYNC_EVENT_HTTP);
            DsMap_DestroyIfExists(*asyncLoad);
            *asyncLoad = -1;
        } else if (request->status == REQUEST_COMPLETE) {
            // Unlinked before any callback runs, so a handler that calls RequestList_Remove on
            // this record finds nothing and cannot delete it in mid-delivery.
            Unlink(request);
            *asyncLoad = -1;
            if (request->process) {
                int32_t subtype = request->process(request, request->userData, asyncLoad);
                // A subtype below ASYNC_EVENT_FIRST means no event, but the map is still
                // destroyed.
                if (subtype >= ASYNC_EVENT_FIRST && dispatch) dispatch(subtype);
                if (*asyncLoad >= 0) DsMap_DestroyIfExists(*asyncLoad);
            }
            *asyncLoad = -1;
            if (request->cleanup) request->cleanup(request);
            delete request;
            // The walk restarts at the head, because Unlink cleared this record's next link and
            // the handlers may have changed the list.
            request = RequestList;
            continue;
        }
        request = request->next;
    }
}

void File_Shutdown() {
    FileBin_Shutdown();
    Http_AbandonThreads();
    LockGuard http(HttpMutex_Get());
    RequestList = nullptr;
}
