// The video player: opening, the pipeline's events, the frame step that closes and finishes a
// video, and the queries and controls of the video built-ins.
#include "runner/video/video_player.h"

#include "runner/core/system/console.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/video/video_audio.h"
#include "runner/video/video_grabber.h"
#include "runner/video/video_session.h"

#include <algorithm>
#include <atomic>

namespace {

// The picture size a new player reports until a file gives its own.
constexpr int32_t kDefaultWidth = 1280;
constexpr int32_t kDefaultHeight = 720;

// One object serves one video after another: it is kept once a video has finished and reused by
// the next Video_Open. The atomic fields are those that the pipeline's thread and the main thread
// both touch.
struct VideoPlayer {
    CVideoSession* session = nullptr;
    std::atomic<int32_t> state = VIDEO_STATE_NEW;
    uint64_t duration = 0;
    std::atomic<bool> loop = false;
    // Differs from the requested 1.0, so the first Video_Update sees a volume still to be applied.
    double appliedVolume = -1.0;
    double requestedVolume = 1.0;
    uint32_t height = kDefaultHeight;
    uint32_t width = kDefaultWidth;
    uint32_t stride = 0;
    std::atomic<uint32_t> capabilities = 0;
    SampleGrabberCallback* grabber = nullptr;
    std::atomic<int32_t> lastStatus = VIDEO_STATUS_OK;
};

VideoPlayer* g_VideoPlayer = nullptr;

void PostVideoEvent(const char* type) {
    int32_t map = DsMap_Create(0);
    DsMap_AddString(map, "type", type);
    Async_PostEvent(map, ASYNC_EVENT_SOCIAL);
}

// The pipeline's events, on its thread. A failing status ends the video like an error does,
// so that it can still be closed and replaced.
void Invoke(void* user, const VideoEvent& event) {
    auto* player = static_cast<VideoPlayer*>(user);
    // Kept for OpenPipeline, which gives up when the pipeline has already failed before Start.
    player->lastStatus = event.status;
    if (event.status < 0) {
        // Video_Update picks this state up and closes the session. A failed loop restart arrives
        // here as ME_SESSION_STARTED with a failing status, so no "video_start" is posted for it.
        player->state.exchange(VIDEO_STATE_CLOSE_REQUESTED);
        return;
    }
    switch (event.type) {
    case ME_SESSION_STARTED:
        player->state.exchange(VIDEO_STATE_PLAYING);
        // The session reports a start after a resume, a seek and a loop restart too, so this event
        // can come several times for one video.
        PostVideoEvent("video_start");
        break;
    case ME_SESSION_PAUSED:
        player->state.exchange(VIDEO_STATE_PAUSED);
        break;
    case ME_SESSION_STOPPED:
        player->state.exchange(VIDEO_STATE_STOPPED);
        break;
    case ME_SESSION_CLOSED:
        player->state.exchange(VIDEO_STATE_CLOSED);
        break;
    case ME_SESSION_CAPABILITIES_CHANGED:
        player->capabilities = event.value;
        break;
    case ME_END_OF_PRESENTATION:
        // StartAt only queues a command, which is why it may be called from the pipeline's own
        // thread; Seek would wait here for itself.
        if (player->loop)
            player->session->StartAt(0);
        else
            player->state.exchange(VIDEO_STATE_CLOSE_REQUESTED);
        break;
    case ME_ERROR:
        player->state.exchange(VIDEO_STATE_CLOSE_REQUESTED);
        break;
    default:
        break;
    }
}

void OnPicture(void* user, const VideoSample& picture) {
    auto* player = static_cast<VideoPlayer*>(user);
    player->grabber->OnProcessSample(picture.bytes, picture.size, int32_t(player->width),
                                     int32_t(player->height), int32_t(player->stride));
}

// Makes the grabber and the pipeline on the file and starts it; false when the file cannot
// be played.
bool OpenPipeline(VideoPlayer* player, const char* path) {
    // Made before the session, whose picture callback uses it without a check.
    if (!player->grabber) player->grabber = new SampleGrabberCallback();
    VideoStreamInfo info;
    player->session = CVideoSession::Create(path, Invoke, OnPicture, player, &info);
    if (!player->session) return false;
    // A zero duration or size in the info leaves the player's fields as they were.
    if (info.duration) player->duration = info.duration;
    if (info.width > 0 && info.height > 0) {
        player->width = uint32_t(info.width);
        player->height = uint32_t(info.height);
        // YUY2 packs two pixels into four bytes, so a row of 1280 pixels takes 2560 bytes.
        player->stride = uint32_t(info.width) * 2;
    }
    if (player->lastStatus < 0) return false;
    // Set before Start, or it could overwrite the PLAYING that the pipeline's thread stores as
    // soon as it runs the command.
    player->state.exchange(VIDEO_STATE_PREPARING);
    player->session->Start();
    return true;
}

void ReleasePipeline(VideoPlayer* player) {
    // Deleting the session joins its thread, so no picture can reach the grabber once that is
    // deleted below.
    delete player->session;
    player->session = nullptr;
    delete player->grabber;
    player->grabber = nullptr;
}

// Needs a player; both callers have made sure of one.
void FreePlayer() {
    RunnerConsole->Output("Video player being freed\n");
    ReleasePipeline(g_VideoPlayer);
    delete g_VideoPlayer;
    g_VideoPlayer = nullptr;
}

void ApplyVolume(VideoPlayer* player) {
    CVideoAudio* audio = player->session ? player->session->Volume() : nullptr;
    // Without a sound the applied volume stays as it is, so the request remains pending and
    // Video_Update tries again.
    if (!audio) return;
    player->appliedVolume = player->requestedVolume;
    audio->SetVolume(float(player->requestedVolume));
}

} // namespace

void Video_Open(const char* path) {
    if (!g_VideoPlayer) {
        g_VideoPlayer = new VideoPlayer();
    } else if (g_VideoPlayer->state != VIDEO_STATE_FINISHED) {
        // Refused in any state but FINISHED, even while the previous video is still closing.
        RunnerConsole->Output("Please close video player before attempting to play a new one\n");
        return;
    }
    g_VideoPlayer->appliedVolume = -1.0;
    g_VideoPlayer->requestedVolume = 1.0;
    if (!OpenPipeline(g_VideoPlayer, path)) FreePlayer();
}

void Video_RequestClose() {
    VideoPlayer* p = g_VideoPlayer;
    if (!p || !p->session) return;
    int32_t state = p->state;
    // The exchange succeeds only if the state is still the one just read, so an event that the
    // pipeline reports in between is not overwritten.
    if (state == VIDEO_STATE_PLAYING || state == VIDEO_STATE_PAUSED)
        p->state.compare_exchange_strong(state, VIDEO_STATE_CLOSE_REQUESTED);
}

// Drives the end of a video in two steps. A requested close becomes CLOSING and is passed to the
// session; when the session's thread has answered with CLOSED, this or a later call releases the
// pipeline and posts "video_end". Without these calls a video never reaches FINISHED.
void Video_Update() {
    VideoPlayer* p = g_VideoPlayer;
    if (!p) return;
    if (p->requestedVolume != p->appliedVolume && p->session) ApplyVolume(p);
    if (p->state == VIDEO_STATE_CLOSE_REQUESTED && p->session) {
        // Stored before Close is posted, so that the CLOSED coming back cannot be overwritten.
        p->state.exchange(VIDEO_STATE_CLOSING);
        p->session->Close();
    }
    if (p->state == VIDEO_STATE_CLOSED) {
        p->state.exchange(VIDEO_STATE_FINISHED);
        // The player itself stays, so its size and duration can still be asked for after the end.
        ReleasePipeline(p);
        PostVideoEvent("video_end");
    }
}

void Video_Pause() {
    VideoPlayer* p = g_VideoPlayer;
    if (p && p->session && p->state != VIDEO_STATE_PAUSED) p->session->Pause();
}

void Video_Resume() {
    VideoPlayer* p = g_VideoPlayer;
    if (p && p->session) p->session->Start();
}

void Video_SeekTo(double milliseconds) {
    VideoPlayer* p = g_VideoPlayer;
    if (!p || !p->session) return;
    // The bit is set by the pipeline's first event, and only for a seekable file.
    if (!(p->capabilities & MFSESSIONCAP_SEEK)) {
        RunnerConsole->Output("Error seeking video (No capability)\n");
        return;
    }
    // Kept inside what a 64-bit count of 100-nanosecond units can hold.
    const double units = std::min(milliseconds * 10000, 0x1p63);
    // 1500 milliseconds become 15000000 units; a negative or NaN position becomes 0. The call
    // blocks until the pipeline's thread has answered.
    const int32_t status = p->session->Seek(units > 0 ? uint64_t(units) : 0);
    if (status != VIDEO_STATUS_OK)
        RunnerConsole->Output("Error seeking video 0x%x\n", uint32_t(status));
}

void Video_SetVolume(double volume) {
    VideoPlayer* p = g_VideoPlayer;
    if (!p || volume == p->appliedVolume) return;
    // Kept even when ApplyVolume finds no sound to set it on.
    p->requestedVolume = volume;
    ApplyVolume(p);
}

double Video_GetVolume() {
    VideoPlayer* p = g_VideoPlayer;
    CVideoAudio* audio = p && p->session ? p->session->Volume() : nullptr;
    // A video without sound answers 1.0, whatever volume was requested.
    return audio ? audio->Volume() : 1.0;
}

void Video_EnableLoop(double flag) {
    if (g_VideoPlayer) g_VideoPlayer->loop = flag > 0.5;
}

int32_t Video_IsLooping() {
    return g_VideoPlayer && g_VideoPlayer->loop ? 1 : 0;
}

double Video_GetDuration() {
    // The whole division drops the part below a millisecond: 15009999 units give 1500.
    return g_VideoPlayer ? double(g_VideoPlayer->duration / 10000) : 0;
}

double Video_GetPosition() {
    VideoPlayer* p = g_VideoPlayer;
    if (!p || !p->session) return 0;
    return double(p->session->Time() / 10000);
}

int32_t Video_GetStatus() {
    switch (g_VideoPlayer ? int32_t(g_VideoPlayer->state) : -1) {
    case VIDEO_STATE_PREPARING:
        return 1;
    case VIDEO_STATE_PLAYING:
        return 2;
    case VIDEO_STATE_PAUSED:
        return 3;
    default:
        return 0;
    }
}

int32_t Video_GetFormat() {
    return 0;
}

int32_t Video_GetWidth() {
    return g_VideoPlayer ? int32_t(g_VideoPlayer->width) : 0;
}

int32_t Video_GetHeight() {
    return g_VideoPlayer ? int32_t(g_VideoPlayer->height) : 0;
}

int32_t Video_GetErrorState() {
    return !g_VideoPlayer || g_VideoPlayer->state == VIDEO_STATE_FINISHED ? -1 : 0;
}

int32_t Video_CopyFrame(uint8_t* destination, int32_t width, int32_t height) {
    VideoPlayer* p = g_VideoPlayer;
    // The grabber goes with the pipeline, so a finished video answers -1 as well.
    if (!p || !p->grabber) return -1;
    return p->grabber->CopyFrame(destination, int64_t(width) * height * 4);
}

int32_t Video_State() {
    return g_VideoPlayer ? int32_t(g_VideoPlayer->state) : -1;
}

void Video_Shutdown() {
    if (g_VideoPlayer) FreePlayer();
}
