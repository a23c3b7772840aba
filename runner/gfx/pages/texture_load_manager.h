// The texture load manager: moves texture pages from texture-group files into the texture
// table and fetches the images of sprites added at run time. Page, image and group requests are
// queued, their files read and images decoded on the job manager's workers, and each request is
// finished on the main thread by the per-frame pump.
#pragma once

#include "runner/core/threads/mutex.h"

#include <atomic>
#include <cstdint>

struct ImageLoadRequest;
struct TextureRecord;

// Page request states.
enum TextureRequestState : int32_t {
    TEXTURE_REQUEST_NEW = 0,
    TEXTURE_REQUEST_FIND_FILE = 1,
    TEXTURE_REQUEST_READING = 2,
    TEXTURE_REQUEST_START_DECODE = 3,
    TEXTURE_REQUEST_DECODING = 4,
    TEXTURE_REQUEST_FROM_FILE = 5,
    TEXTURE_REQUEST_FROM_PIXELS = 6,
    TEXTURE_REQUEST_MAKE_RESIDENT = 7,
    TEXTURE_REQUEST_DONE = 8,
    TEXTURE_REQUEST_CANCELLED = 9,
    TEXTURE_REQUEST_ENDED = 10,
    TEXTURE_REQUEST_NO_ROW = 11,
    TEXTURE_REQUEST_NOT_READ = 12,
    TEXTURE_REQUEST_NOT_DECODED = 13,
};

// Group request states.
enum GroupRequestState : int32_t {
    GROUP_REQUEST_NEW = 0,
    GROUP_REQUEST_WAITING = 1,
    GROUP_REQUEST_DONE = 2,
    GROUP_REQUEST_CANCELLED = 3,
    GROUP_REQUEST_ENDED = 4,
    GROUP_REQUEST_INVALID = 5,
    GROUP_REQUEST_PAGE_FAILED = 6,
};

// Image kinds of a page request's file.
enum TextureRequestImageKind : int32_t {
    TEXTURE_FILE_UNKNOWN = -1,
    TEXTURE_FILE_PNG = 1,
    TEXTURE_FILE_QOIF = 2,
    TEXTURE_FILE_GIF = 3,
    TEXTURE_FILE_JPEG = 4,
    TEXTURE_FILE_OTHER = 5,
};

struct TextureLoadRequest {
    int32_t id = 0;
    int32_t textureId = -1;
    uint8_t upload = 1; // make the page resident, not only read it into memory
    char* fileName = nullptr;
    uint8_t* fileData = nullptr;
    int32_t fileSize = 0;
    uint8_t* pixels = nullptr;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    int32_t imageKind = TEXTURE_FILE_UNKNOWN;
    std::atomic<int32_t> state{TEXTURE_REQUEST_NEW};
    uint8_t cancelled = 0;
    TextureRecord* row = nullptr;
    TextureLoadRequest* next = nullptr;
    TextureLoadRequest* previous = nullptr;
};

struct GroupLoadRequest {
    int32_t id = 0;
    int32_t group = -1;
    uint8_t upload = 1;
    std::atomic<int32_t> state{GROUP_REQUEST_NEW};
    uint8_t cancelled = 0;
    GroupLoadRequest* next = nullptr;
    GroupLoadRequest* previous = nullptr;
};

// A doubly linked list appended at the tail.
template <typename Request> struct RequestQueue {
    Request* head = nullptr;
    Request* tail = nullptr;
    int32_t count = 0;

    void Append(Request* request) {
        request->previous = tail;
        request->next = nullptr;
        (tail ? tail->next : head) = request;
        tail = request;
        ++count;
    }
    void Unlink(Request* request) {
        (request->previous ? request->previous->next : head) = request->next;
        (request->next ? request->next->previous : tail) = request->previous;
        --count;
    }
    // The first queued request that matches, or null.
    template <typename Match> Request* Find(Match match) const {
        Request* request = head;
        while (request && !match(*request))
            request = request->next;
        return request;
    }
};

// Steps a request run synchronously until it ends; false once it stops moving (it waits for a
// job), else the answer of its last step.
template <typename Request, typename Step>
bool Request_RunToEnd(Request* request, int32_t ended, Step step) {
    bool answer = false;
    while (request->state != ended) {
        const int32_t before = request->state;
        answer = step(request);
        if (request->state == before) return false;
    }
    return answer;
}

class TextureLoadManager {
  public:
    TextureLoadManager() = default;
    ~TextureLoadManager();
    TextureLoadManager(const TextureLoadManager&) = delete;
    TextureLoadManager& operator=(const TextureLoadManager&) = delete;

    // Makes "TextureLoadMutex" once.
    void InitMutex();

    // Loads a dynamic group's pages (resident too with upload); the answer of texturegroup_load.
    bool LoadGroup(int32_t group, bool upload, bool async);
    // Frees the pages of a dynamic group; false for a group that cannot be unloaded.
    bool UnloadGroup(int32_t group);
    // The per-frame pump: one step for every queued request; ended requests leave the queues.
    void Update();

    // Advance a request; with async false run it to its end (the caller frees it then). A new
    // request handed over with async true joins its queue and belongs to the manager.
    bool ProcessTextureRequest(TextureLoadRequest* request, bool async);
    bool ProcessGroupRequest(GroupLoadRequest* request, bool async);
    // A decoded image fills its sprite; every ending posts the Image Loaded event.
    bool ProcessImageRequest(ImageLoadRequest* request, bool async);

    TextureLoadRequest* FindTextureRequest(int32_t id);
    // The queued page request for a texture id (with upload set when asked), or null.
    TextureLoadRequest* FindTextureRequestFor(int32_t textureId, bool upload);
    // The id of a queued request of the group (with upload nonzero, only one with upload), -1.
    int32_t FindGroupRequest(int32_t group, int32_t upload);
    // Whether the group request of that id is still queued.
    bool GroupRequestQueued(int32_t id);
    ImageLoadRequest* FindImageRequest(int32_t id);

    void CancelTexture(int32_t textureId, bool withGroup);
    void CancelGroup(int32_t group, bool withPages);
    void CancelGroupRequest(GroupLoadRequest* request, bool withPages);
    // Marks the image requests of the sprite (it was deleted); their events report it.
    void CancelImageRequest(int32_t spriteIndex);

    // Completion callbacks of the jobs, on worker threads.
    static void OnFileRead(uint8_t* data, int32_t size, int64_t requestId);
    static void OnDecodeDone(uint8_t* pixels, int32_t width, int32_t height, int64_t requestId);

    // Next request ids; each counter goes back to 0 before it would turn negative.
    int32_t NextTextureRequestId();
    int32_t NextGroupRequestId();

    void Lock();
    void Unlock();

    RequestQueue<TextureLoadRequest> textures;
    RequestQueue<ImageLoadRequest> images;
    RequestQueue<GroupLoadRequest> groups;
    uint8_t autoLoad = 1;
    uint8_t debug = 0;
    uint8_t async = 1;
    int32_t placeholderSprite = -1;

  private:
    // One step of a page request; true while it should go on at once (synchronous runs).
    bool StepTexture(TextureLoadRequest* request, bool async);
    bool StepGroup(GroupLoadRequest* request);
    bool StepImage(ImageLoadRequest* request);
    void FindFile(TextureLoadRequest* request, bool async);
    void StartDecode(TextureLoadRequest* request);
    void MakeTexture(TextureLoadRequest* request, bool fromPixels);

    Mutex* m_mutex = nullptr;
    int32_t m_nextTextureId = 0;
    int32_t m_nextGroupId = 0;
};

// Made at start-up, before the data file is read; lives until the process ends.
extern TextureLoadManager* g_TextureLoadManager;
// Makes the manager and its lock when there is none yet.
void TextureLoadManager_Create();

// The page file's name: "dir/group_N.ext", "group_N.ext", or "texture_N.vvtex" without a group.
void TextureLoadManager_FileName(const TextureRecord& row, char* out, size_t capacity);

// Texture debug messages (texture_debug_messages): the "Loaded texture" line and the lines
// of textures unpacked and flushed; a texture of no group is reported only above level 1.
extern int32_t g_TextureDebugMessages;
void Texture_ReportUnpacked(int32_t textureId, int32_t width, int32_t height);
void Texture_ReportFlushed(int32_t textureId, int32_t width, int32_t height);
