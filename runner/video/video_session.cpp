// The pipeline's thread: commands from the main thread, samples read in file order, each one
// handed on when the presentation clock reaches it (sound a little ahead, so the mixer never
// runs dry), and an event for every change.
#include "runner/video/video_session.h"

#include "runner/core/threads/clock.h"
#include "runner/video/video_audio.h"

#include <atomic>
#include <chrono>

namespace {

// Sound is handed to the mixer this far ahead of its presentation time (microseconds).
constexpr int64_t kSoundLead = 200000;

// Atomic because the pipeline's thread loads it for each move while another thread may replace it.
std::atomic<VideoSeekHook> g_seek{VideoDecoder_Seek};

} // namespace

void VideoSession_SetSeekHook(VideoSeekHook hook) {
    g_seek.store(hook ? hook : VideoDecoder_Seek);
}

CVideoSession* CVideoSession::Create(const char* path, VideoEventSink events,
                                     VideoPictureSink pictures, void* user, VideoStreamInfo* info) {
    VideoDecoder* decoder = VideoDecoder_Open(path, info);
    if (!decoder) return nullptr;
    auto* session = new CVideoSession();
    session->m_decoder = decoder;
    // May be null, for a file without sound or a run without audio; each use below checks for it.
    session->m_audio = CVideoAudio::Create(info->audioRate, info->audioChannels);
    session->m_events = events;
    session->m_pictures = pictures;
    session->m_user = user;
    const uint32_t caps =
        MFSESSIONCAP_START | MFSESSIONCAP_PAUSE | (info->seekable ? MFSESSIONCAP_SEEK : 0);
    // Started last, when the fields it reads are set. The capabilities are reported before any
    // command runs, so they precede the first start event.
    session->m_thread = std::thread([session, caps] {
        session->Emit(ME_SESSION_CAPABILITIES_CHANGED, VIDEO_STATUS_OK, caps);
        session->Run();
    });
    return session;
}

CVideoSession::~CVideoSession() {
    // QUIT queues behind the commands already posted, which still run and report their events. The
    // join must precede the deletes, since the thread uses both the sound and the decoder.
    Post(QUIT, 0);
    m_thread.join();
    delete m_audio;
    VideoDecoder_Close(m_decoder);
}

void CVideoSession::Start() {
    Post(START, 0);
}

void CVideoSession::StartAt(uint64_t position) {
    Post(START_AT, position);
}

int32_t CVideoSession::Seek(uint64_t position) {
    std::unique_lock<std::mutex> lock(m_lock);
    // Cleared under the lock before the command becomes visible, so the wait cannot take an
    // earlier seek's answer for its own.
    m_seekAnswered = false;
    m_commands.push_back({START_AT, position, true});
    m_wake.notify_one();
    m_seekDone.wait(lock, [this] { return m_seekAnswered; });
    return m_seekStatus;
}

void CVideoSession::Pause() {
    Post(PAUSE, 0);
}

void CVideoSession::Close() {
    Post(CLOSE, 0);
}

int64_t CVideoSession::Time() {
    if (!m_playing) return m_stoppedAt;
    // Ten units per microsecond: with the base at 5000000 and the clock at 6500000 the time is
    // 15000000, or 1.5 seconds.
    return (Clock_Get()->Now() - m_clockBase) * 10;
}

void CVideoSession::Post(CommandKind kind, uint64_t position) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_commands.push_back({kind, position});
    }
    // Notified after the lock is released, so the woken thread does not run straight into it.
    m_wake.notify_one();
}

void CVideoSession::Emit(int32_t type, int32_t status, uint32_t value) {
    m_events(m_user, VideoEvent{type, status, value});
}

void CVideoSession::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        while (!m_commands.empty()) {
            const Command command = m_commands.front();
            m_commands.pop_front();
            // Commands and steps run unlocked because they call the sinks, and the player's sink
            // may post a command, and because Answer takes the same lock.
            lock.unlock();
            const bool goOn = Execute(command);
            lock.lock();
            if (!goOn) return;
        }
        lock.unlock();
        const int64_t due = Step();
        lock.lock();
        // A command that arrived during the step is run before any waiting.
        if (due == 0 || !m_commands.empty()) continue;
        if (due < 0) {
            m_wake.wait(lock, [this] { return !m_commands.empty(); });
            continue;
        }
        const int64_t slice = Clock_Get()->WaitSlice(due);
        if (slice > 0)
            m_wake.wait_for(lock, std::chrono::microseconds(slice),
                            [this] { return !m_commands.empty(); });
    }
}

bool CVideoSession::Execute(const Command& command) {
    switch (command.kind) {
    case START_AT:
        // After a failed move the session goes on as it was; on success the case falls through and
        // starts from the new position.
        if (!MoveTo(command)) return true;
        [[fallthrough]];
    case START:
        if (m_closed) return true;
        // Places time 0 so that the clock goes on from m_stoppedAt: stopped at 20000000 units (2
        // seconds) with the clock at 9000000, the base is 7000000.
        m_clockBase = Clock_Get()->Now() - m_stoppedAt / 10;
        m_playing = true;
        if (m_audio) m_audio->Play();
        Emit(ME_SESSION_STARTED);
        return true;
    case PAUSE:
        if (m_closed) return true;
        // Must be read before m_playing is cleared, because from then on Time returns m_stoppedAt
        // itself.
        m_stoppedAt = Time();
        m_playing = false;
        if (m_audio) m_audio->Pause();
        Emit(ME_SESSION_PAUSED);
        return true;
    case CLOSE:
        if (m_closed) return true;
        m_stoppedAt = Time();
        m_playing = false;
        m_closed = true;
        if (m_audio) m_audio->Flush();
        Emit(ME_SESSION_CLOSED);
        return true;
    case QUIT:
        return false;
    }
    return true;
}

bool CVideoSession::MoveTo(const Command& command) {
    if (m_closed) {
        // A closed session still answers, or the caller of Seek would wait forever.
        if (command.answered) Answer(VIDEO_STATUS_OK);
        return false;
    }
    if (!g_seek.load()(m_decoder, command.position)) {
        // A seek asked for by the game is refused and the video plays on; a loop restart that
        // cannot go back ends the video.
        if (command.answered)
            Answer(VIDEO_STATUS_FAILED);
        else
            Emit(ME_SESSION_STARTED, VIDEO_STATUS_FAILED);
        return false;
    }
    if (command.answered) Answer(VIDEO_STATUS_OK);
    if (m_audio) m_audio->Flush();
    // The sample held back belongs to the old position; clearing m_ended lets a looped video be
    // read again.
    m_sampleWaiting = false;
    m_ended = false;
    m_stoppedAt = int64_t(command.position);
    m_playing = false;
    return true;
}

void CVideoSession::Answer(int32_t status) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seekStatus = status;
        m_seekAnswered = true;
    }
    m_seekDone.notify_all();
}

int64_t CVideoSession::Step() {
    if (!m_playing || m_ended || m_closed) return -1;
    if (!m_sampleWaiting) {
        // A sample is read once and kept in m_sample across calls until its time comes.
        m_sampleKind = VideoDecoder_Read(m_decoder, &m_sample);
        if (m_sampleKind == VIDEO_READ_END || m_sampleKind == VIDEO_READ_ERROR) {
            // No more reading until a move clears this; the sink decides between a restart and a
            // close.
            m_ended = true;
            if (m_sampleKind == VIDEO_READ_END)
                Emit(ME_END_OF_PRESENTATION);
            else
                Emit(ME_ERROR, VIDEO_STATUS_FAILED);
            return -1;
        }
        m_sampleWaiting = true;
    }
    const bool sound = m_sampleKind == VIDEO_READ_AUDIO;
    // With the base at 1000000, a sample at 5000000 units is due at 1500000 if it is a picture and
    // at 1300000 if it is sound.
    const int64_t due = m_clockBase + m_sample.time / 10 - (sound ? kSoundLead : 0);
    if (Clock_Get()->Now() < due) return due;
    m_sampleWaiting = false;
    if (!sound)
        m_pictures(m_user, m_sample);
    else if (m_audio)
        m_audio->Queue(m_sample.bytes, m_sample.frames);
    return 0;
}
