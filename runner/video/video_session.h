// The media pipeline of one video: a thread that decodes the file, hands each picture to the
// grabber when its time on the presentation clock comes, feeds the sound to the audio layer,
// and reports what it did as pipeline events.
#pragma once

#include "platform/video/video_decoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class CVideoAudio;

enum VideoEventType : int32_t {
    ME_SESSION_STARTED = 0,
    ME_SESSION_PAUSED = 1,
    ME_SESSION_STOPPED = 2,
    ME_SESSION_CLOSED = 3,
    ME_SESSION_CAPABILITIES_CHANGED = 4,
    ME_END_OF_PRESENTATION = 5,
    ME_ERROR = 6,
};

// Capability bits of the pipeline.
constexpr uint32_t MFSESSIONCAP_START = 0x1;
constexpr uint32_t MFSESSIONCAP_SEEK = 0x2;
constexpr uint32_t MFSESSIONCAP_PAUSE = 0x4;

constexpr int32_t VIDEO_STATUS_OK = 0;
constexpr int32_t VIDEO_STATUS_FAILED = int32_t(0x80004005);

struct VideoEvent {
    int32_t type = 0;
    // Negative for a failure.
    int32_t status = VIDEO_STATUS_OK;
    // The capability bits of ME_SESSION_CAPABILITIES_CHANGED.
    uint32_t value = 0;
};

// Both run on the pipeline's thread.
using VideoEventSink = void (*)(void* user, const VideoEvent& event);
using VideoPictureSink = void (*)(void* user, const VideoSample& picture);

// The decoder's seek, replaceable by tests; null restores the real one.
using VideoSeekHook = bool (*)(VideoDecoder* decoder, uint64_t position);
void VideoSession_SetSeekHook(VideoSeekHook hook);

class CVideoSession {
  public:
    // Opens the file and starts the pipeline's thread, which waits for Start; null when the
    // file cannot be opened.
    static CVideoSession* Create(const char* path, VideoEventSink events, VideoPictureSink pictures,
                                 void* user, VideoStreamInfo* info);
    // Joins the thread and releases the source and the sound.
    ~CVideoSession();
    CVideoSession(const CVideoSession&) = delete;
    CVideoSession& operator=(const CVideoSession&) = delete;

    // Plays on from where it stands, or from the position (100-nanosecond units). A failed
    // restart at a position ends the video.
    void Start();
    void StartAt(uint64_t position);
    // Plays from the position once the pipeline has moved there; a failure leaves it playing
    // where it was and is returned (VIDEO_STATUS_FAILED). Never from the pipeline's thread.
    int32_t Seek(uint64_t position);
    void Pause();
    // Stops playing; ME_SESSION_CLOSED follows.
    void Close();
    // The presentation clock in 100-nanosecond units.
    int64_t Time();
    // The sound's volume service: null without a sound stream or an audio layer.
    CVideoAudio* Volume() { return m_audio; }

  private:
    enum CommandKind { START, START_AT, PAUSE, CLOSE, QUIT };
    struct Command {
        CommandKind kind;
        uint64_t position;
        // A seek whose caller waits for its status.
        bool answered = false;
    };

    CVideoSession() = default;
    void Post(CommandKind kind, uint64_t position);
    // Moves the decoder to the command's position; false when it cannot.
    bool MoveTo(const Command& command);
    void Answer(int32_t status);
    void Run();
    // Runs one command; false when the thread is to end.
    bool Execute(const Command& command);
    // Reads or hands on one sample: 0 to go on at once, the clock deadline of the waiting
    // sample, or -1 to wait for a command.
    int64_t Step();
    void Emit(int32_t type, int32_t status = VIDEO_STATUS_OK, uint32_t value = 0);

    VideoDecoder* m_decoder = nullptr;
    CVideoAudio* m_audio = nullptr;
    VideoEventSink m_events = nullptr;
    VideoPictureSink m_pictures = nullptr;
    void* m_user = nullptr;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Command> m_commands;
    // The status of the last answered seek, under m_lock.
    std::condition_variable m_seekDone;
    bool m_seekAnswered = false;
    int32_t m_seekStatus = VIDEO_STATUS_OK;
    // The thread's own, except the clock fields that Time reads.
    std::atomic<bool> m_playing = false;
    bool m_ended = false;
    bool m_closed = false;
    // Clock microseconds at presentation time 0 while playing.
    std::atomic<int64_t> m_clockBase = 0;
    // The presentation time where it stands while not playing (100-nanosecond units).
    std::atomic<int64_t> m_stoppedAt = 0;
    bool m_sampleWaiting = false;
    VideoReadResult m_sampleKind = VIDEO_READ_END;
    VideoSample m_sample;
};
