// Sync groups: the main thread's commands and the mixing thread that decodes the tracks and
// keeps two mixed blocks queued on the group's source.
#include "runner/audio/streams/ogg_sync_group.h"

#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/sounds/audio_decode.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// 16 ms between the starts of two passes.
constexpr int64_t kPeriodNs = 16000000;
// Two blocks of 16384 bytes and 127 spare bytes, the most that aligning the start to 128 can use
// up: 32768 + 127 = 32895.
constexpr size_t kMixMemory = 32895;

// Runs passes until one returns 2. The replayed flag lives here because it has to last from one
// pass to the next.
void ThreadMain(void* argument) {
    auto* group = static_cast<COggSyncGroup*>(argument);
    bool replayed = false;
    for (;;) {
        int64_t t0 = VVAL_NowNs();
        int32_t next = group->Pass(&replayed);
        if (next == 2) return;
        if (next == 1) continue;
        // The time the pass took is taken off the wait: after a pass of 3 ms the thread sleeps 13
        // ms, and after one of 16 ms or more it goes straight on.
        int64_t rest = t0 + kPeriodNs - VVAL_NowNs();
        if (rest > 0) VVAL_ThreadSleep(int32_t(rest / 1000000));
    }
}

// Ogg_OpenFile leaves the outcome in the track's state. OpenTracks looks at that state as soon as
// the open call returns, so it relies on this callback having run by then.
int OnTrackOpened(void* file, void* user) {
    return Ogg_OpenFile(file, static_cast<SOggChannel*>(user)) == 0 ? 1 : 0;
}

int OnTrackFailed(void* user) {
    auto* track = static_cast<SOggChannel*>(user);
    track->state = OGG_CHANNEL_CLOSED;
    track->playState = 0;
    return 0;
}

// The source has to be stopped first: OpenAL gives back processed buffers only, and stopping a
// source marks its whole queue as processed.
void UnqueueAll(uint32_t source) {
    int32_t queued = 0;
    vvalGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (int32_t i = 0; i < queued; ++i) {
        uint32_t buffer = 0;
        vvalSourceUnqueueBuffers(source, 1, &buffer);
    }
}

} // namespace

// The thread is joined in Shutdown before the lock goes, since its passes use the lock.
COggSyncGroup::~COggSyncGroup() {
    Shutdown();
    if (m_lock) VVAL_MutexDestroy(&m_lock);
}

void COggSyncGroup::Lock() {
    VVAL_MutexLock(&m_lock);
}

void COggSyncGroup::Unlock() {
    VVAL_MutexUnlock(&m_lock);
}

void COggSyncGroup::Start(int32_t threadIndex, int32_t maxTracks) {
    if (!m_lock) VVAL_MutexCreate(&m_lock);
    m_maxTracks = maxTracks;
    // A negative maximum is raised to 0, as it would otherwise convert to an enormous array size.
    m_tracks = std::make_unique<SOggChannel[]>(size_t(std::max(maxTracks, 0)));
    m_errorPending = false;
    m_finished = 0;
    m_stopRequest = 0;
    m_threadIndex = threadIndex;
    m_mixMemory = static_cast<uint8_t*>(VVAL_Alloc(kMixMemory));
    // Adds what is missing to the next multiple of 128: an address with remainder 16 moves up by
    // 112, and an aligned one by 0 thanks to the outer remainder.
    uint8_t* aligned = m_mixMemory + (128 - reinterpret_cast<uintptr_t>(m_mixMemory) % 128) % 128;
    m_mix[0] = reinterpret_cast<int16_t*>(aligned);
    m_mix[1] = reinterpret_cast<int16_t*>(aligned + OGG_BLOCK_BYTES);
    vvalGenSources(1, &m_source);
    // Silent until the play command has queued the first two blocks and raises the gain to 1.
    vvalSourcef(m_source, AL_GAIN, 0.0f);
    vvalSourcei(m_source, AL_DISTANCE_MODEL, 0);
    vvalSourcei(m_source, VVAL_NON_SPATIAL, 1);
    vvalGenBuffers(2, m_buffers);
    m_current = 0;
    for (int32_t i = 0; i < maxTracks; ++i) {
        // Tracks have no source of their own, hence the -1. What the mixing needs from Init is the
        // PCM block with its two halves, which MixTrack decodes into.
        m_tracks[size_t(i)].Init(uint32_t(-1));
        m_tracks[size_t(i)].channelIndex = -1;
    }
    // Started last, because the first pass at once uses the source, the command queue and the
    // tracks set up above.
    VVAL_ThreadCreate(&m_thread, ThreadMain, this);
    m_created = 1;
}

// The sound is left as pending and the thread takes it over at the next play command. A track
// added while the group plays is therefore not heard until the group is stopped and played again.
int32_t COggSyncGroup::AddTrack(SoundAsset* sound) {
    Lock();
    if (m_count >= m_maxTracks) {
        Unlock();
        std::printf("Warning: Audio sync groups cannot contain more than %d tracks.\n",
                    m_maxTracks);
        return -1;
    }
    int32_t number = m_count++;
    // The first track added sets the rate and format; later tracks leave them alone. OpenTracks
    // sets both again from the decoder.
    if (m_sampleRate == 0) m_sampleRate = sound->sampleRate;
    if (m_format == 0) m_format = sound->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    SOggChannel& track = m_tracks[size_t(number)];
    track.pendingSound = sound;
    track.active = 1;
    track.startOffsetSeconds = 0.0f;
    Unlock();
    return number;
}

int32_t COggSyncGroup::GetState() {
    Lock();
    int32_t state = m_state;
    // A queued command counts as done. With the group playing and a pause queued, the answer is 2,
    // so a Resume called straight after is accepted rather than dropped.
    if (!m_commands.empty()) {
        int32_t newest = m_commands.back();
        state = newest == SYNC_PLAY || newest == SYNC_RESUME ? 1 : newest == SYNC_PAUSE ? 2 : 0;
    }
    Unlock();
    return state;
}

void COggSyncGroup::PushCommand(int32_t command) {
    Lock();
    m_commands.push_back(command);
    Unlock();
}

// Play, StopPlayback, Pause and Resume queue a command only when GetState allows the change, so a
// repeated call adds nothing.
void COggSyncGroup::Play() {
    if (m_count > 0 && GetState() == 0) PushCommand(SYNC_PLAY);
}

void COggSyncGroup::StopPlayback() {
    if (GetState() != 0) PushCommand(SYNC_STOP);
}

void COggSyncGroup::Pause() {
    if (GetState() == 1) PushCommand(SYNC_PAUSE);
}

void COggSyncGroup::Resume() {
    if (GetState() == 2) PushCommand(SYNC_RESUME);
}

// In samples. A length of INT64_MAX marks a track that hasn't been opened yet and is passed over;
// with no opened track the result is 0.
int64_t COggSyncGroup::LongestTrack() {
    Lock();
    int64_t longest = 0;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_tracks[size_t(i)].trackLength != INT64_MAX)
            longest = std::max(longest, m_tracks[size_t(i)].trackLength);
    Unlock();
    return longest;
}

// LogError only collects text, which is printed here on the caller's thread. The result turns true
// once a play command has failed to open its tracks, after which the mixing thread ends.
bool COggSyncGroup::Service() {
    Lock();
    if (m_errorPending) {
        std::printf("Error (thread index %d): ", m_threadIndex);
        std::printf("%s", m_errorText);
        m_errorText[0] = 0;
        m_errorPending = false;
    }
    bool finished = m_finished != 0;
    Unlock();
    return finished;
}

// The pass that sees the request stops the source, empties its queue and closes the tracks. The
// join must come before the deletions, so that nothing is still queued or decoding. A second call
// returns at once.
void COggSyncGroup::Shutdown() {
    if (!m_created) return;
    Lock();
    m_stopRequest = 1;
    Unlock();
    VVAL_ThreadJoin(&m_thread);
    if (m_errorPending) std::printf("%s", m_errorText);
    m_errorText[0] = 0;
    m_errorPending = false;
    if (m_mixMemory) {
        vvalDeleteBuffers(2, m_buffers);
        vvalDeleteSources(1, &m_source);
    }
    for (int32_t i = 0; i < m_maxTracks; ++i)
        m_tracks[size_t(i)].Destroy();
    if (m_mixMemory) VVAL_Free(m_mixMemory);
    m_mixMemory = nullptr;
    m_created = 0;
}

// Takes the lock itself. A message is cut to 255 characters, and the collected text to 2047: with
// 2000 in use, 47 more fit and the rest is dropped.
void COggSyncGroup::LogError(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Lock();
    size_t used = std::strlen(m_errorText);
    if (used < 2047) std::strncat(m_errorText, text, 2047 - used);
    m_errorPending = true;
    Unlock();
}

int32_t COggSyncGroup::Pass(bool* replayed) {
    Lock();
    bool stop = m_stopRequest || m_finished;
    // The command is only looked at here and removed after it has been carried out, so GetState
    // keeps answering from it until m_state has caught up.
    int32_t command = m_commands.empty() ? 0 : m_commands.front();
    Unlock();
    int32_t s = 0;
    vvalGetSourcei(m_source, AL_SOURCE_STATE, &s);
    if (stop) {
        if (s == AL_PLAYING || s == AL_PAUSED) vvalSourceStop(m_source);
        UnqueueAll(m_source);
        CloseTracks();
        return 2;
    }
    // A play command in another source state does nothing and is simply removed from the queue
    // below.
    if (command == SYNC_PLAY && (s == AL_INITIAL || s == AL_STOPPED)) {
        std::memset(m_mix[0], 0, OGG_BLOCK_BYTES);
        std::memset(m_mix[1], 0, OGG_BLOCK_BYTES);
        for (int32_t i = 0; i < m_count; ++i)
            if (m_tracks[size_t(i)].pendingSound)
                m_tracks[size_t(i)].sound = m_tracks[size_t(i)].pendingSound;
        // Must come before OpenTracks, which decodes the first block of the tracks and advances
        // their positions.
        ResetPositions();
        m_current = 0;
        // OpenTracks also mixes the first block, into m_mix[0]. On failure the next pass follows
        // at once, sees m_finished, closes the tracks that did open and ends the thread.
        if (!OpenTracks()) {
            Lock();
            m_finished = 1;
            Unlock();
            return 1;
        }
        // Uploaded after OpenTracks, because that call settles the format and rate used here.
        vvalBufferData(m_buffers[0], m_format, m_mix[0], OGG_BLOCK_BYTES, m_sampleRate);
        m_current = 1;
        MixBlock();
        vvalBufferData(m_buffers[1], m_format, m_mix[1], OGG_BLOCK_BYTES, m_sampleRate);
        vvalSourceQueueBuffers(m_source, 2, m_buffers);
        vvalSourcef(m_source, AL_GAIN, 1.0f);
        vvalSourcePlay(m_source);
        // Buffer 0 plays out first, so its mix block is the first one to be written again.
        m_current = 0;
        Lock();
        m_state = 1;
        Unlock();
    } else if (command == SYNC_STOP) {
        vvalSourceStop(m_source);
        UnqueueAll(m_source);
        CloseTracks();
        ResetPositions();
        Lock();
        m_state = 0;
        Unlock();
    } else if (command == SYNC_PAUSE && s == AL_PLAYING) {
        vvalSourcePause(m_source);
        m_state = 2;
    } else if (command == SYNC_RESUME && s == AL_PAUSED) {
        vvalSourcePlay(m_source);
        m_state = 1;
    }
    Lock();
    // Removed whether or not it had an effect. Further commands are worked through in passes
    // without a sleep between them.
    if (!m_commands.empty()) m_commands.pop_front();
    bool more = !m_commands.empty();
    Unlock();
    if (more) return 1;
    if (m_state != 1) {
        *replayed = false;
        return 0;
    }
    Lock();
    bool busy = false;
    for (int32_t i = 0; i < m_count; ++i)
        busy = busy || m_tracks[size_t(i)].IsBusy();
    Unlock();
    int32_t processed = 0;
    vvalGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // With no track left to decode, played buffers are taken off but not refilled. The group
    // counts as stopped once the queue is empty, so the last blocks are still heard.
    if (!busy) {
        for (int32_t i = 0; i < processed; ++i) {
            uint32_t buffer = 0;
            vvalSourceUnqueueBuffers(m_source, 1, &buffer);
        }
        int32_t queued = 0;
        vvalGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        if (queued == 0) {
            Lock();
            m_state = 0;
            Unlock();
        }
        return 0;
    }
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t buffer = 0;
        vvalSourceUnqueueBuffers(m_source, 1, &buffer);
        // MixInto adds to what the block holds, so the previous block has to be cleared first.
        std::memset(m_mix[m_current], 0, OGG_BLOCK_BYTES);
        MixBlock();
        vvalBufferData(buffer, m_format, m_mix[m_current], OGG_BLOCK_BYTES, m_sampleRate);
        vvalSourceQueueBuffers(m_source, 1, &buffer);
        m_current ^= 1;
    }
    // s was read at the top of the pass, so a pass that has just handled play or resume comes here
    // too, as does one whose source ran dry. The first such replay since a pass found the group
    // not playing is left out of m_restarts.
    if (s != AL_PLAYING) {
        vvalSourcePlay(m_source);
        if (*replayed) ++m_restarts;
        *replayed = true;
    }
    return 0;
}

// Opens each track and mixes its first block into the current mix block. The first track that
// fails to open ends the attempt; tracks opened before it stay open for the next pass to close.
bool COggSyncGroup::OpenTracks() {
    for (int32_t i = 0; i < m_count; ++i) {
        SOggChannel* track = &m_tracks[size_t(i)];
        SoundAsset* sound = track->sound;
        // Starting from the current gain keeps the first block free of a ramp left over from an
        // earlier play.
        track->gainLastMixed = sound ? sound->gain.current : 1.0f;
        if (sound && sound->streamed) {
            VVAL_Files().open(sound->filePath.c_str(), track, OnTrackOpened, OnTrackFailed);
        } else if (sound) {
            // The previous play left the position somewhere in the data, and the headers are read
            // from the start.
            track->readPosition = 0;
            if (ov_open_callbacks(track, &track->decoder, nullptr, 0, OggMem_Callbacks()) == 0)
                track->state = OGG_CHANNEL_OPENED;
        }
        // A track without a sound also ends up here, since nothing has opened it.
        if (track->state != OGG_CHANNEL_OPENED) {
            LogError("failed to open stream file!");
            return false;
        }
        // Set again because the track may have been marked inactive when it ended during an
        // earlier play.
        track->active = 1;
        track->state = m_loop ? OGG_CHANNEL_LOOPING : OGG_CHANNEL_PLAYING;
        track->info = ov_info(&track->decoder, -1);
        track->trackLength = ov_pcm_total(&track->decoder, -1);
        track->currentHalf = 0;
        if (MixTrack(track) == 0) {
            ov_clear(&track->decoder);
            track->state = OGG_CHANNEL_CLOSED;
            Lock();
            track->active = 0;
            Unlock();
        }
    }
    SOggChannel& first = m_tracks[0];
    Lock();
    m_format = first.info && first.info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m_sampleRate = first.info ? int32_t(first.info->rate) : m_sampleRate;
    Unlock();
    UpdatePosition();
    return true;
}

// The sounds stay assigned to their tracks, so a later play command can open them again.
void COggSyncGroup::CloseTracks() {
    Lock();
    for (int32_t i = 0; i < m_count; ++i) {
        SOggChannel& track = m_tracks[size_t(i)];
        if (track.state == OGG_CHANNEL_CLOSED) continue;
        ov_clear(&track.decoder);
        track.state = OGG_CHANNEL_CLOSED;
        track.active = 0;
    }
    Unlock();
}

// Decodes up to one block into the track's current half and adds it to the mix. The result is in
// bytes; 0 means no data or a read error, and both callers then close the track.
int32_t COggSyncGroup::MixTrack(SOggChannel* track) {
    bool looping = track->state == OGG_CHANNEL_LOOPING;
    uint8_t* half = track->halves[track->currentHalf];
    int32_t n = 0;
    while (n < OGG_BLOCK_BYTES) {
        int bitstream = 0;
        long r = ov_read(&track->decoder, reinterpret_cast<char*>(half + n), OGG_BLOCK_BYTES - n,
                         &bitstream);
        if (r > 0) {
            n += int32_t(r);
            continue;
        }
        // What this call had decoded before the error is dropped unmixed.
        if (r < 0) {
            LogError("ov_read returned %d -> %s\n", int(r), Ogg_ErrorText(int(r)));
            track->currentHalf ^= 1;
            return 0;
        }
        if (!looping || track->trackLength <= 0) break;
        int result =
            ov_pcm_seek(&track->decoder, ov_pcm_tell(&track->decoder) % track->trackLength);
        if (result != 0) {
            LogError("ov_pcm_seek returned %d -> %s\n", result, Ogg_ErrorText(result));
            break;
        }
    }
    if (n > 0) {
        float gain = track->sound ? track->sound->gain.current : 1.0f;
        // The gain moves from the last mixed value to the current one across the block, which
        // avoids a jump, and a click, when the sound's gain has changed.
        MixInto(reinterpret_cast<const int16_t*>(half), n, track->gainLastMixed, gain);
        track->gainLastMixed = gain;
        int32_t channels = track->info ? track->info->channels : 1;
        // Positions count frames, so a full block of 16384 bytes advances a stereo track by 4096
        // and a mono track by 8192.
        track->trackPosition += n / (channels * 2);
        if (looping && track->trackLength > 0) track->trackPosition %= track->trackLength;
    }
    track->currentHalf ^= 1;
    return n;
}

// Samples are added index by index without conversion, so the tracks need the same rate and
// channel count to line up. For a ramp from 0 to 1 over 8192 samples, sample 4096 gets a gain of
// 0.5.
void COggSyncGroup::MixInto(const int16_t* samples, int32_t bytes, float g0, float g1) {
    int32_t k = bytes / 2;
    int16_t* mix = m_mix[m_current];
    for (int32_t i = 0; i < k; ++i) {
        float gain = g0 + (g1 - g0) * float(i) / float(k);
        float v = std::trunc(gain * float(samples[i]) + float(mix[i]));
        // Clamped before the conversion, since the sum can leave the 16-bit range: 30000 on top of
        // 10000 at full gain becomes 32767 instead of wrapping to a negative value.
        mix[i] = int16_t(std::clamp(v, -32767.0f, 32767.0f));
    }
}

void COggSyncGroup::MixBlock() {
    for (int32_t i = 0; i < m_count; ++i) {
        SOggChannel* track = &m_tracks[size_t(i)];
        if (!track->active) continue;
        if (track->state != OGG_CHANNEL_CLOSED) {
            // trackPosition decides where the track goes on, and the decoder is moved when it
            // stands elsewhere. That happens when a looping block ends exactly at the track's end:
            // the position has wrapped to 0 while the decoder is still at the end.
            int64_t at = ov_pcm_tell(&track->decoder);
            if (at != track->trackPosition && track->trackPosition <= track->trackLength)
                ov_pcm_seek(&track->decoder, track->trackPosition);
            if (MixTrack(track) == 0) track->state = OGG_CHANNEL_EXHAUSTED;
        }
        // The exhausted state lasts no longer than this step: the decoder is cleared at once and
        // later blocks skip the track.
        if (track->state == OGG_CHANNEL_EXHAUSTED) {
            ov_clear(&track->decoder);
            track->state = OGG_CHANNEL_CLOSED;
            Lock();
            track->active = 0;
            Unlock();
        }
    }
    UpdatePosition();
}

void COggSyncGroup::ResetPositions() {
    Lock();
    for (int32_t i = 0; i < m_count; ++i)
        m_tracks[size_t(i)].trackPosition = 0;
    m_position = 0;
    Unlock();
}

// The group's position is that of its furthest track, capped at the longest length. With lengths
// 48000 and 96000 and positions 48000 and 60000 it is 60000. Tracks not opened yet don't count
// towards the longest.
void COggSyncGroup::UpdatePosition() {
    Lock();
    int64_t longest = 0, furthest = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        const SOggChannel& track = m_tracks[size_t(i)];
        if (track.trackLength != INT64_MAX) longest = std::max(longest, track.trackLength);
        furthest = std::max(furthest, track.trackPosition);
    }
    m_position = std::min(longest, furthest);
    Unlock();
}
