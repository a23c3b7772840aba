// The stream threads and the thread side of their channels: commands, decoding into two
// alternating buffers, loop points and the end of the data.
#include "runner/audio/streams/ogg_thread.h"

#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/sounds/audio_decode.h"
#include "runner/audio/sounds/audio_emitter.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// 16 ms between the starts of two ticks. A full stereo block at 44100 Hz lasts about 93 ms, so
// several ticks pass while one buffer plays.
constexpr int64_t kPeriodNs = 16000000;

// Holds a stream thread's lock for a scope.
class ThreadLock {
  public:
    // A null thread is allowed and locks nothing, which lets channels without an owner run the
    // same code.
    explicit ThreadLock(COggThread* thread) : m_thread(thread) {
        if (m_thread) m_thread->Lock();
    }
    ~ThreadLock() {
        if (m_thread) m_thread->Unlock();
    }
    // A copy would release the lock a second time.
    ThreadLock(const ThreadLock&) = delete;
    ThreadLock& operator=(const ThreadLock&) = delete;

  private:
    COggThread* m_thread;
};

int32_t SourceState(uint32_t source) {
    int32_t state = 0;
    vvalGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Takes every queued buffer off the source and forgets their records; the lock is held.
void UnqueueAll(SOggChannel* c) {
    // Callers stop the source first, as OpenAL gives back processed buffers only and stopping
    // marks the whole queue as processed. The records go too, because there is one list per queued
    // buffer.
    int32_t queued = 0;
    vvalGetSourcei(c->sourceId, AL_BUFFERS_QUEUED, &queued);
    for (int32_t i = 0; i < queued; ++i) {
        uint32_t buffer = 0;
        vvalSourceUnqueueBuffers(c->sourceId, 1, &buffer);
    }
    c->positions.clear();
}

// The format must take an int and then a string, in that order: the code and its text. Without an
// owner the message is dropped.
void LogError(SOggChannel* c, const char* format, int code) {
    if (c->owner) c->owner->LogError(format, code, Ogg_ErrorText(code));
}

// The channel's listener mask, which the main thread's play sets under the lock. The thread plays
// its source with it, not through the context's current mask, which the main thread sets too.
uint32_t ListenerMask(SOggChannel* c) {
    ThreadLock lock(c->owner);
    return c->listenerMask;
}

// Fills the first buffer and, when it gave data, the second; queues them and plays. False when
// the first gave nothing.
bool FillAndPlay(SOggChannel* c, bool looping) {
    // Fill switches halves on each call, so starting at 0 pairs buffers[0] with halves[0] and
    // buffers[1] with halves[1]. The source's queue must be empty here.
    c->currentHalf = 0;
    if (c->Fill(c->buffers[0], looping) == 0) return false;
    // A stereo sound of fewer than 4096 frames that doesn't loop fits in the first block, and then
    // one buffer is queued.
    bool second = c->Fill(c->buffers[1], looping) > 0;
    vvalSourceQueueBuffers(c->sourceId, second ? 2 : 1, c->buffers);
    vvalSourcePlayMasked(c->sourceId, ListenerMask(c));
    return true;
}

// The return value is 1 even if the data can't be decoded; the outcome is left in the channel's
// state, which HandleCommand examines after the open call.
int OnStreamOpened(void* file, void* user) {
    auto* c = static_cast<SOggChannel*>(user);
    Ogg_OpenFile(file, c);
    if (c->state == OGG_CHANNEL_OPENED) c->Start();
    return 1;
}

int OnStreamFailed(void* user) {
    auto* c = static_cast<SOggChannel*>(user);
    c->state = OGG_CHANNEL_CLOSED;
    c->playState = 0;
    if (c->owner) c->owner->LogError("Failed to open %s\n", c->sound->filePath.c_str());
    return 0;
}

// Sleeps for what the tick left of its period, in whole milliseconds, and ends when Tick reports
// the stop request.
void ThreadMain(void* argument) {
    auto* thread = static_cast<COggThread*>(argument);
    for (;;) {
        int64_t t0 = VVAL_NowNs();
        if (thread->Tick()) return;
        int64_t rest = t0 + kPeriodNs - VVAL_NowNs();
        if (rest > 0) VVAL_ThreadSleep(int32_t(rest / 1000000));
    }
}

} // namespace

void SOggChannel::Init(uint32_t source) {
    sourceId = source;
    Audio_CheckALError("SOggChannel before vvalGenBuffers");
    vvalGenBuffers(2, buffers);
    Audio_CheckALError("SOggChannel vvalGenBuffers");
    buffersMade = 1;
    // One allocation of 32768 bytes split in two, so that a block being decoded doesn't overwrite
    // the one before it.
    pcm = static_cast<uint8_t*>(VVAL_Alloc(2 * OGG_BLOCK_BYTES));
    halves[0] = pcm;
    halves[1] = pcm + OGG_BLOCK_BYTES;
}

// Run after the thread has ended and its last tick has taken the buffers off the source, since
// OpenAL doesn't delete a buffer that is still queued.
void SOggChannel::Destroy() {
    if (buffersMade) vvalDeleteBuffers(2, buffers);
    buffersMade = 0;
    if (pcm) VVAL_Free(pcm);
    pcm = nullptr;
    ov_clear(&decoder);
    positions.clear();
    commands.clear();
}

// Needs an open decoder. Prepares the source, seeks to the start offset, settles the loop points
// and fills the first buffers; a stream that gives no data is closed again.
void SOggChannel::Start() {
    state = loop ? OGG_CHANNEL_LOOPING : OGG_CHANNEL_PLAYING;
    ReadStreamInfo();
    // The pool source may still hold a single attached buffer, and OpenAL doesn't let buffers be
    // queued on such a source.
    vvalSourcei(sourceId, AL_BUFFER, 0);
    if (int32_t code = Audio_GetALError(); code != AL_NO_ERROR && owner)
        owner->LogError("AL Error %x detaching buffer", code);
    // Looping is done in Fill by seeking. A source that looped by itself would repeat its queue
    // and not report buffers as processed, so Update would have nothing to refill.
    vvalSourcei(sourceId, AL_LOOPING, 0);
    if (int32_t code = Audio_GetALError(); code != AL_NO_ERROR && owner)
        owner->LogError("AL Error %x set looping to false", code);
    if (playOffsetMs > 0) {
        ogg_int64_t total = ov_time_total(&decoder, -1);
        // Tremor counts time in milliseconds, so the two values compare directly. With a total of
        // 2000, an offset of 2500 is cut to 2000, which isn't below the total, and the decoder
        // goes to the end of the data.
        ogg_int64_t offset = std::min<ogg_int64_t>(playOffsetMs, total);
        if (offset < total)
            ov_time_seek(&decoder, offset);
        else
            ov_raw_seek(&decoder, ov_raw_total(&decoder, -1));
    }
    decodePosition = ov_pcm_tell(&decoder);
    totalLength = ov_pcm_total(&decoder, -1);
    {
        ThreadLock lock(owner);
        // Reset to the whole sound first, because SetLoopStartSeconds limits the start by loopEnd,
        // which could still come from the previous sound. The end is set second, since it must lie
        // after the new start.
        loopStart = 0;
        loopEnd = totalLength;
        // Without an active voice both values are 0, which gives a loop over the whole sound.
        bool live = voice && voice->active.load();
        SetLoopStartSeconds(live ? voice->loopStart : 0.0);
        SetLoopEndSeconds(live ? voice->loopEnd : 0.0);
    }
    if (FillAndPlay(this, loop != 0)) return;
    Stop();
    ThreadLock lock(owner);
    active = 0;
}

// Decodes until the block is full or the data ends, jumping from loop end to loop start on the way
// and noting each jump in the records. It uploads the block, but queueing the buffer is left to
// the caller. A result of 0 means no data or a read error.
int32_t SOggChannel::Fill(uint32_t buffer, bool looping) {
    int32_t frame = (info ? info->channels : 1) * 2;
    int32_t capacity = OGG_BLOCK_BYTES / frame;
    int64_t p = decodePosition;
    int64_t s, e;
    {
        // The loop points are copied once under the lock, because the main thread may move them
        // while this block is decoded.
        ThreadLock lock(owner);
        s = loopStart;
        e = loopEnd > 0 ? loopEnd : totalLength;
    }
    std::vector<SOggPositionRecord> records{{0, p}};
    int32_t n = 0;
    uint8_t* half = halves[currentHalf];
    currentHalf ^= 1;
    while (n < OGG_BLOCK_BYTES) {
        int32_t want = OGG_BLOCK_BYTES - n;
        bool inLoop = looping && s <= p && p < e;
        // Reads stop exactly at the loop end. In stereo, with a loop from 1000 to 50000 and the
        // position at 48000, 2000 frames or 8000 bytes are asked for; the seek then records frame
        // 2000 as position 1000, and the other 2096 frames follow from there.
        if (inLoop) want = int32_t(std::min<int64_t>(capacity - n / frame, e - p) * frame);
        int bitstream = 0;
        long r = ov_read(&decoder, reinterpret_cast<char*>(half + n), want, &bitstream);
        // The part decoded so far is dropped, and the 0 makes Update treat the stream as
        // exhausted.
        if (r < 0) {
            LogError(this, "ov_read returned %d -> %s\n", int(r));
            return 0;
        }
        if (r > 0) {
            n += int32_t(r);
            int64_t before = p;
            p = ov_pcm_tell(&decoder);
            // Only crossing the loop end causes a jump. A position that already lies behind it,
            // for instance after the end was moved forward, plays on to the end of the data.
            if (!(looping && p >= e && before < e)) continue;
            int result = ov_pcm_seek(&decoder, s);
            p = ov_pcm_tell(&decoder);
            records.push_back({n / frame, p});
            if (result != 0) {
                LogError(this, "ov_pcm_seek returned %d -> %s\n", result);
                break;
            }
            continue;
        }
        // The data ended inside the loop, before its end point was reached, so it goes back to the
        // loop start as well.
        if (!inLoop) break;
        int result = ov_pcm_seek(&decoder, s);
        p = ov_pcm_tell(&decoder);
        records.push_back({n / frame, p});
        if (result != 0) {
            LogError(this, "ov_raw_seek returned %d -> %s\n", result);
            break;
        }
    }
    if (n > 0) {
        // The records are added under the same lock as the upload and the new decode position, so
        // other threads holding it see them change together.
        ThreadLock lock(owner);
        int32_t format = info && info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        vvalBufferData(buffer, format, half, n, info ? int32_t(info->rate) : 0);
        decodePosition = ov_pcm_tell(&decoder);
        positions.push_back(std::move(records));
    }
    return n;
}

void SOggChannel::Update(bool looping) {
    int32_t processed = 0;
    vvalGetSourcei(sourceId, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t buffer = 0;
        {
            // Buffer and record list leave together, which keeps the lists in step with the queue.
            ThreadLock lock(owner);
            vvalSourceUnqueueBuffers(sourceId, 1, &buffer);
            if (!positions.empty()) positions.pop_front();
        }
        if (Fill(buffer, looping) > 0)
            vvalSourceQueueBuffers(sourceId, 1, &buffer);
        else
            state = OGG_CHANNEL_EXHAUSTED;
    }
    // A playing or paused source needs nothing more. A stopped one either ran dry before its
    // refill and is played again, or has played out the last data and is closed below.
    if (SourceState(sourceId) != AL_STOPPED) return;
    if (state != OGG_CHANNEL_EXHAUSTED) {
        vvalSourcePlayMasked(sourceId, ListenerMask(this));
        return;
    }
    Stop();
    ThreadLock lock(owner);
    active = 0;
    // This happens when the sound ends by itself. A stop command leaves the voice alone.
    if (voice) {
        if (voice->emitter) voice->emitter->RemoveVoice(voice);
        voice->active.exchange(0);
    }
    playState = 0;
}

// The source is stopped before its queue is emptied, and ov_clear also closes the file of a
// streamed sound. Settling active and playState is left to the caller.
void SOggChannel::Stop() {
    if (state == OGG_CHANNEL_CLOSED) return;
    vvalSourceStop(sourceId);
    {
        ThreadLock lock(owner);
        UnqueueAll(this);
    }
    ov_clear(&decoder);
    // It pointed into the cleared decoder. While it is null, the loop point setters do nothing,
    // and the next Start applies the voice's points.
    info = nullptr;
    state = OGG_CHANNEL_CLOSED;
}

// The caller holds the lock. The start is kept at least one sample before the loop end: at 44100
// Hz, 1.5 seconds is sample 66150, but with the end at 50000 it becomes 49999.
void SOggChannel::SetLoopStartSeconds(double seconds) {
    if (!info || info->rate <= 0) return;
    int64_t a = int64_t(std::floor(double(info->rate) * seconds));
    int64_t bound = std::max<int64_t>((loopEnd > 0 ? loopEnd : totalLength) - 1, 0);
    loopStart = std::min(std::max<int64_t>(a, 0), bound);
}

void SOggChannel::SetLoopEndSeconds(double seconds) {
    if (!info || info->rate <= 0) return;
    int64_t a = int64_t(std::floor(double(info->rate) * seconds));
    // Zero stands for the end of the sound. An end at or before the loop start is raised to one
    // sample after it: with the start at 66150, 1.0 second would be 44100 and becomes 66151, if
    // the sound is that long.
    if (a == 0) a = totalLength;
    loopEnd = std::min(totalLength, std::max(std::min(totalLength, loopStart + 1), a));
}

void SOggChannel::SetLooping(bool flag) {
    loop = flag;
    // Relies on the looping state being one above the playing state. A channel that is exhausted
    // or closed keeps its state.
    if (state == OGG_CHANNEL_PLAYING || state == OGG_CHANNEL_LOOPING)
        state = OGG_CHANNEL_PLAYING + (flag ? 1 : 0);
}

COggThread::~COggThread() {
    Stop();
}

bool COggThread::Start(int32_t first, int32_t stride, int32_t n) {
    // Checks the last pool index the thread would use, in 64 bits so the product can't overflow.
    // With first 2, stride 4 and n 3 the sources are 2, 6 and 10, so the pool needs at least 11.
    // Nothing has been created yet when this fails.
    if (int64_t(first) + int64_t(stride) * (n - 1) >= int64_t(Audio_PoolSize())) return false;
    if (!m_lock) VVAL_MutexCreate(&m_lock);
    channels = std::make_unique<SOggChannel[]>(size_t(n));
    count = n;
    m_errorPending = false;
    m_errorText[0] = 0;
    m_stopRequest = 0;
    m_firstSource = first;
    for (int32_t i = 0; i < n; ++i) {
        SOggChannel& c = channels[size_t(i)];
        c.owner = this;
        c.Init(Audio_PoolSource(first + stride * i));
        c.channelIndex = first + stride * i;
    }
    // Started after the channels are ready, since the first tick goes through them without further
    // checks.
    VVAL_ThreadCreate(&m_thread, ThreadMain, this);
    created = 1;
    return true;
}

// The last tick closes the channels on the stream thread. The join has to come before they are
// destroyed and before the lock goes.
void COggThread::Stop() {
    if (!created) return;
    Lock();
    m_stopRequest = 1;
    Unlock();
    VVAL_ThreadJoin(&m_thread);
    for (int32_t i = 0; i < count; ++i)
        channels[size_t(i)].Destroy();
    channels.reset();
    count = 0;
    created = 0;
    VVAL_MutexDestroy(&m_lock);
}

void COggThread::Lock() {
    VVAL_MutexLock(&m_lock);
}

void COggThread::Unlock() {
    VVAL_MutexUnlock(&m_lock);
}

int32_t COggThread::GetChannelState(int32_t row) {
    SOggChannel* c = Channel(row);
    if (!c) return 0;
    ThreadLock lock(this);
    if (c->commands.empty()) return c->playState;
    uint8_t newest = c->commands.back();
    // Play is tested as a bit because it may carry the loop and offset bits, as in 7. A queued
    // play, pause or resume thus counts before the thread has carried it out.
    if ((newest & OGG_COMMAND_PLAY) || newest == OGG_COMMAND_RESUME) return 1;
    return newest == OGG_COMMAND_PAUSE ? 2 : 0;
}

void COggThread::Play(int32_t row, SoundAsset* sound, SoundVoice* voice) {
    SOggChannel* c = Channel(row);
    if (!c) return;
    ThreadLock lock(this);
    c->listenerMask = voice->listenerMask;
    c->startOffsetSeconds = Audio_VoiceStartOffset(voice);
    // Left as pending because the thread is using the current sound and voice; the next tick
    // copies them over before it runs the command.
    c->pendingSound = sound;
    c->pendingVoice = voice;
    c->active = 1;
    // Ends the current tick's command loop for this channel, so the new play isn't run with the
    // old sound.
    c->commandsThisTick = 0;
    uint8_t command = OGG_COMMAND_PLAY;
    if (voice->loop) command |= OGG_COMMAND_LOOP;
    if (c->startOffsetSeconds > 0.0f) command |= OGG_COMMAND_OFFSET;
    c->commands.push_back(command);
    vvalSetBufferName(c->buffers[0], sound->name.c_str());
    vvalSetBufferName(c->buffers[1], sound->name.c_str());
}

void COggThread::PauseResume(int32_t row, bool pause) {
    SOggChannel* c = Channel(row);
    if (!c) return;
    int32_t state = GetChannelState(row);
    ThreadLock lock(this);
    if (pause && state == 1) c->commands.push_back(OGG_COMMAND_PAUSE);
    if (!pause && state == 2) c->commands.push_back(OGG_COMMAND_RESUME);
}

// Only records that the channel plays: no command is queued and the source isn't touched.
void COggThread::SourceResumed(int32_t row) {
    SOggChannel* c = Channel(row);
    if (!c) return;
    ThreadLock lock(this);
    c->playState = 1;
}

void COggThread::Seek(int32_t row, float seconds) {
    SOggChannel* c = Channel(row);
    if (!c || GetChannelState(row) == 0) return;
    ThreadLock lock(this);
    // Play and Seek share this field, and Tick reads it once at its start, so of two seeks made
    // between ticks the later offset serves both.
    c->startOffsetSeconds = seconds;
    c->commands.push_back(OGG_COMMAND_OFFSET);
}

void COggThread::SetLoopStart(int32_t row, double seconds) {
    if (SOggChannel* c = Channel(row)) {
        ThreadLock lock(this);
        c->SetLoopStartSeconds(seconds);
    }
}

void COggThread::SetLoopEnd(int32_t row, double seconds) {
    if (SOggChannel* c = Channel(row)) {
        // Takes effect with the next Fill; buffers already queued play on with the old loop.
        ThreadLock lock(this);
        c->SetLoopEndSeconds(seconds);
    }
}

void COggThread::SetLooping(int32_t row, bool flag) {
    if (SOggChannel* c = Channel(row)) {
        ThreadLock lock(this);
        c->SetLooping(flag);
    }
}

void COggThread::StopChannel(int32_t row) {
    SOggChannel* c = Channel(row);
    if (!c || GetChannelState(row) == 0) return;
    ThreadLock lock(this);
    c->commands.push_back(OGG_COMMAND_STOP);
}

void COggThread::Service() {
    ThreadLock lock(this);
    if (!m_errorPending) return;
    std::printf("Error (thread index %d): ", m_firstSource);
    std::printf("%s", m_errorText);
    m_errorText[0] = 0;
    m_errorPending = false;
}

// Takes the lock itself. A message is cut to 255 characters and the collected text to 2047, so
// with 2040 in use 7 more characters fit.
void COggThread::LogError(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ThreadLock lock(this);
    size_t used = std::strlen(m_errorText);
    if (used < 2047) {
        std::strncat(m_errorText, text, 2047 - used);
    }
    m_errorPending = true;
}

// One round over the channels, true when the thread should end. What the main thread has set is
// copied under the lock first, and the commands then run from those copies.
bool COggThread::Tick() {
    bool stop;
    {
        ThreadLock lock(this);
        for (int32_t i = 0; i < count; ++i) {
            SOggChannel& c = channels[size_t(i)];
            // Commands that arrive during the tick lie beyond this count and wait for the next
            // one, which copies their sound and offset first.
            c.commandsThisTick = c.commands.size();
            c.sound = c.pendingSound;
            c.voice = c.pendingVoice;
            // Whole milliseconds, cut off rather than rounded: 1.2345 seconds becomes 1234.
            c.startOffsetMs = int32_t(std::trunc(c.startOffsetSeconds * 1000.0f));
        }
        stop = m_stopRequest != 0;
    }
    if (stop) {
        // SOggChannel::Stop takes the lock again inside this scope, so this relies on the same
        // thread being able to lock it twice.
        ThreadLock lock(this);
        for (int32_t i = 0; i < count; ++i) {
            SOggChannel& c = channels[size_t(i)];
            if (c.state != OGG_CHANNEL_CLOSED) c.Stop();
            c.active = 0;
        }
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        SOggChannel* c = &channels[size_t(i)];
        // The file hook hasn't answered yet. The channel's commands stay queued until it has.
        if (c->state == OGG_CHANNEL_OPENING) continue;
        if (c->state == OGG_CHANNEL_OPENED) {
            c->Start();
            continue;
        }
        for (uint64_t k = 0;; ++k) {
            uint8_t command;
            {
                // A play from the main thread clears the count: the commands left wait for the
                // next tick.
                ThreadLock lock(this);
                if (k >= c->commandsThisTick) break;
                command = c->commands.empty() ? 0 : c->commands.front();
            }
            // Runs without the lock, so the main thread isn't held up by opening and decoding. The
            // command stays at the front until it is done, which keeps GetChannelState right
            // meanwhile.
            HandleCommand(c, command);
            ThreadLock lock(this);
            if (!c->commands.empty()) c->commands.pop_front();
        }
        if (c->state != OGG_CHANNEL_CLOSED) c->Update(c->state == OGG_CHANNEL_LOOPING);
    }
    return false;
}

// The command is still at the front of the queue here, so commands made after it begin at index 1.
void COggThread::HandleCommand(SOggChannel* c, uint8_t command) {
    bool play = (command & OGG_COMMAND_PLAY) != 0;
    if (play || command == OGG_COMMAND_STOP) {
        // A play closes the running stream first, because the channel has one source and one
        // decoder.
        if (c->state != OGG_CHANNEL_CLOSED) c->Stop();
        if (command == OGG_COMMAND_STOP) {
            ThreadLock lock(this);
            // A play the main thread asked for after this stop, which set the channel active
            // again for its voice, keeps it so.
            for (size_t k = 1; k < c->commands.size(); ++k)
                if (c->commands[k] & OGG_COMMAND_PLAY) return;
            c->active = 0;
            c->playState = 0;
            return;
        }
    }
    if (play) {
        c->state = OGG_CHANNEL_OPENING;
        c->loop = (command & OGG_COMMAND_LOOP) != 0;
        // Without the offset bit the sound starts at its beginning, whatever offset an earlier
        // play or seek left behind.
        c->playOffsetMs = (command & OGG_COMMAND_OFFSET) ? c->startOffsetMs : 0;
        if (c->sound && c->sound->streamed) {
            VVAL_Files().open(c->sound->filePath.c_str(), c, OnStreamOpened, OnStreamFailed);
        } else if (c->sound) {
            c->readPosition = 0;
            int result = ov_open_callbacks(c, &c->decoder, nullptr, 0, OggMem_Callbacks());
            if (result != 0) {
                LogError("ov_open_callbacks returned %d -> %s\n", result, Ogg_ErrorText(result));
                c->state = OGG_CHANNEL_CLOSED;
            } else {
                c->state = OGG_CHANNEL_OPENED;
                c->Start();
            }
        } else {
            c->state = OGG_CHANNEL_CLOSED;
        }
        ThreadLock lock(this);
        // Start may have closed the channel again for lack of data, so the outcome is read from
        // the state and not from the open result.
        if (c->state == OGG_CHANNEL_PLAYING || c->state == OGG_CHANNEL_LOOPING) {
            c->playState = 1;
        } else {
            c->active = 0;
            c->playState = 0;
        }
        return;
    }
    if (c->state == OGG_CHANNEL_CLOSED) return;
    if (command & OGG_COMMAND_OFFSET) {
        // Remembered because FillAndPlay starts the source. It is paused again below, so a seek on
        // a paused channel leaves it paused.
        bool paused = SourceState(c->sourceId) == AL_PAUSED;
        vvalSourceStop(c->sourceId);
        {
            ThreadLock lock(this);
            // Drops the blocks decoded from the old position, which would otherwise be heard
            // before the new ones.
            UnqueueAll(c);
        }
        ov_time_seek(&c->decoder, c->startOffsetMs);
        c->decodePosition = ov_pcm_tell(&c->decoder);
        if (FillAndPlay(c, c->state == OGG_CHANNEL_LOOPING)) {
            vvalSourcef(c->sourceId, AL_SAMPLE_OFFSET, 0.0f);
            if (paused) vvalSourcePause(c->sourceId);
            return;
        }
        // There was no data at the new position, so the channel closes.
        c->Stop();
        ThreadLock lock(this);
        c->active = 0;
    } else if (command & OGG_COMMAND_PAUSE) {
        // If the source isn't really playing, playState stays as it is and no pause is recorded.
        if (SourceState(c->sourceId) != AL_PLAYING) return;
        vvalSourcePause(c->sourceId);
        ThreadLock lock(this);
        c->playState = 2;
    } else if (command & OGG_COMMAND_RESUME) {
        // Playing a source that already plays would start its queue over from the beginning, so
        // only a paused one is resumed.
        if (SourceState(c->sourceId) != AL_PAUSED) return;
        vvalSourcePlayMasked(c->sourceId, ListenerMask(c));
        ThreadLock lock(this);
        c->playState = 1;
    }
}
