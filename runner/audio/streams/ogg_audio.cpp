// The stream channel manager and the stream sounds made from files.
#include "runner/audio/streams/ogg_audio.h"

#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/audio_decode.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/audio/streams/audio_buffer_sound.h"

#include <cstdio>
#include <vector>

// Maps voice operations onto streaming threads and looks after the sounds they play. A pool source
// index selects a thread by remainder and a channel row by quotient, and ThreadOf starts that
// thread on first use, so Setup must run before anything can play. FrameUpdate, meant to run
// repeatedly, services the threads, releases voices whose channels have ended, and frees streams
// that VVAL_StreamDestroy has only marked. Sync groups are kept in a separate slot list whose
// indexes serve as their handles.
COggAudio& Audio_OggAudio() {
    static COggAudio audio;
    return audio;
}

void COggAudio::Setup(int32_t threadCount, int32_t sourceCount) {
    m_threadCount = threadCount;
    // Rounded down so that all threads get equally many channels: 30 sources over 4 threads leave
    // 28, or 7 each. The thread count must not be zero.
    m_streamSources = sourceCount - sourceCount % threadCount;
    m_threads = std::make_unique<COggThread[]>(size_t(threadCount));
}

void COggAudio::Shutdown() {
    // Destroying a group empties its slot without shrinking the list, so the loop can run over the
    // indexes while it does so.
    for (size_t i = 0; i < m_syncGroups.size(); ++i)
        DestroySyncGroup(int32_t(i));
    m_syncGroups.clear();
    for (int32_t t = 0; t < m_threadCount; ++t)
        m_threads[size_t(t)].Stop();
    m_threads.reset();
    // With the count at zero ThreadOf returns null, so later voice commands do nothing instead of
    // touching the released array.
    m_threadCount = 0;
}

COggThread* COggAudio::ThreadOf(int32_t sourceIndex) {
    if (m_threadCount <= 0 || sourceIndex < 0) return nullptr;
    // With 4 threads, source 6 belongs to thread 2, and callers find its row as 6 / 4 = 1. Both
    // halves must use the same thread count.
    int32_t t = sourceIndex % m_threadCount;
    COggThread* thread = &m_threads[size_t(t)];
    if (!thread->Created() && !thread->Start(t, m_threadCount, m_streamSources / m_threadCount))
        return nullptr;
    return thread;
}

int32_t COggAudio::Play(SoundAsset* sound, SoundVoice* voice) {
    // A streamed sound can only be read from its file, so one without a path is refused before any
    // thread is started.
    if (sound->streamed && sound->filePath.empty()) {
        std::printf("COggAudio::PlaySound- could not find audio file for sound %s\n",
                    sound->name.c_str());
        return -1;
    }
    COggThread* thread = ThreadOf(voice->sourceIndex);
    if (!thread) return -1;
    int32_t row = voice->sourceIndex / m_threadCount;
    thread->Play(row, sound, voice);
    return row;
}

void COggAudio::Stop(int32_t sourceIndex) {
    if (COggThread* thread = ThreadOf(sourceIndex))
        thread->StopChannel(sourceIndex / m_threadCount);
}

void COggAudio::Pause(int32_t sourceIndex) {
    COggThread* thread = ThreadOf(sourceIndex);
    if (!thread) return;
    uint32_t source = Audio_PoolSource(sourceIndex);
    int32_t state = 0;
    vvalGetSourcei(source, AL_SOURCE_STATE, &state);
    // A playing source is paused directly. One that is neither playing nor paused, such as a
    // channel that has not begun to sound, has the pause recorded on its thread instead.
    if (state == AL_PLAYING)
        vvalSourcePause(source);
    else if (state != AL_PAUSED)
        thread->PauseResume(sourceIndex / m_threadCount, true);
}

void COggAudio::Resume(int32_t sourceIndex, SoundVoice* voice) {
    COggThread* thread = ThreadOf(sourceIndex);
    if (!thread) return;
    uint32_t source = Audio_PoolSource(sourceIndex);
    int32_t state = 0;
    vvalGetSourcei(source, AL_SOURCE_STATE, &state);
    // Mirrors Pause: a paused source is restarted here and its thread told, while a source that
    // never reached playing only has its channel's pause lifted.
    if (state == AL_PAUSED) {
        vvalSetListenerMask(voice->listenerMask);
        vvalSourcePlay(source);
        thread->SourceResumed(sourceIndex / m_threadCount);
    } else if (state != AL_PLAYING) {
        thread->PauseResume(sourceIndex / m_threadCount, false);
    }
}

void COggAudio::Seek(int32_t sourceIndex, float seconds) {
    if (COggThread* thread = ThreadOf(sourceIndex))
        thread->Seek(sourceIndex / m_threadCount, seconds);
}

void COggAudio::SetLoopStart(int32_t sourceIndex, double seconds) {
    if (COggThread* thread = ThreadOf(sourceIndex))
        thread->SetLoopStart(sourceIndex / m_threadCount, seconds);
}

void COggAudio::SetLoopEnd(int32_t sourceIndex, double seconds) {
    if (COggThread* thread = ThreadOf(sourceIndex))
        thread->SetLoopEnd(sourceIndex / m_threadCount, seconds);
}

void COggAudio::SetLooping(int32_t sourceIndex, bool flag) {
    if (COggThread* thread = ThreadOf(sourceIndex))
        thread->SetLooping(sourceIndex / m_threadCount, flag);
}

int32_t COggAudio::ChannelState(int32_t sourceIndex) {
    COggThread* thread = ThreadOf(sourceIndex);
    return thread ? thread->GetChannelState(sourceIndex / m_threadCount) : 0;
}

float COggAudio::Position(SoundVoice* voice) {
    SoundAsset* sound = Audio_GetSound(int32_t(voice->soundId));
    if (!sound) return 0.0f;
    // The rate is needed to turn samples into seconds, so it is read on demand if still unknown.
    if (sound->sampleRate <= 0) ReadSoundInfo(sound);
    COggThread* thread = ThreadOf(voice->sourceIndex);
    SOggChannel* c = thread ? thread->Channel(voice->sourceIndex / m_threadCount) : nullptr;
    if (!c || sound->sampleRate <= 0) return 0.0f;
    std::vector<std::vector<SOggPositionRecord>> lists;
    int32_t offset = 0, processed = 0;
    // The position lists and the source's counters are taken under one lock, so that the processed
    // count can index the copied lists. The arithmetic then runs on the copy without holding up
    // the thread.
    thread->Lock();
    lists.assign(c->positions.begin(), c->positions.end());
    vvalGetSourcei(c->sourceId, AL_SAMPLE_OFFSET, &offset);
    vvalGetSourcei(c->sourceId, AL_BUFFERS_PROCESSED, &processed);
    thread->Unlock();
    if (lists.empty()) return 0.0f;
    // Played buffers still in the queue come first, so their count is the index of the current
    // one; it is clamped to the last list when all have been played.
    size_t b = size_t(processed);
    if (b >= lists.size()) b = lists.size() - 1;
    SOggPositionRecord passed;
    // Finds the last record at or before the play offset. With records at frame 0, position 88000,
    // and frame 200, position 0, an offset of 500 picks the second and gives 0 + 500 - 200 = 300
    // samples.
    for (const SOggPositionRecord& r : lists[b]) {
        if (r.frame > offset) break;
        passed = r;
    }
    int64_t samples = passed.position + offset - passed.frame;
    return float(double(samples) / double(sound->sampleRate));
}

void COggAudio::ReadSoundInfo(SoundAsset* sound) {
    if (sound->streamed && sound->filePath.empty()) {
        std::printf("Warning: No path found for asset '%s'\n", sound->name.c_str());
        return;
    }
    Audio_ReadOggInfo(sound);
}

void COggAudio::FrameUpdate() {
    SoundTables& t = Audio_Tables();
    for (int32_t i = 0; i < m_threadCount; ++i) {
        COggThread& thread = m_threads[size_t(i)];
        if (!thread.Created()) continue;
        thread.Service();
        for (int32_t row = 0; row < thread.ChannelCount(); ++row) {
            SOggChannel* c = thread.Channel(row);
            // A row without a valid voice index ends the scan of this thread's rows, not just this
            // row.
            if (c->channelIndex < 0 || size_t(c->channelIndex) >= t.voices.size()) break;
            SoundVoice* v = t.voices[size_t(c->channelIndex)].get();
            if (!v->active.load() || !v->streamVoice) continue;
            thread.Lock();
            bool active = c->active != 0;
            thread.Unlock();
            // The channel has gone idle while its voice still counts as active, so the voice is
            // given back here.
            if (!active) Audio_VoiceRelease(v);
        }
    }
    for (size_t slot = t.streams.size(); slot-- > 0;) {
        SoundAsset* stream = t.streams[slot].get();
        if (!stream || !stream->destroyPending) continue;
        bool heard = false;
        for (int32_t i = 0; i < m_threadCount && !heard; ++i) {
            COggThread& thread = m_threads[size_t(i)];
            if (!thread.Created()) continue;
            thread.Lock();
            for (int32_t row = 0; row < thread.ChannelCount(); ++row) {
                SOggChannel* c = thread.Channel(row);
                // A pending sound counts as in use too, since the channel still holds a pointer to
                // the stream.
                if (c->active && (c->sound == stream || c->pendingSound == stream)) heard = true;
            }
            thread.Unlock();
        }
        // Only the slot is emptied; the table keeps its size, so the handles of other streams stay
        // valid.
        if (!heard) t.streams[slot].reset();
    }
    for (size_t i = 0; i < m_syncGroups.size(); ++i)
        if (m_syncGroups[i] && m_syncGroups[i]->Service()) DestroySyncGroup(int32_t(i));
}

int32_t COggAudio::CreateSyncGroup(bool loop) {
    auto group = std::make_unique<COggSyncGroup>(loop);
    size_t slot = m_syncGroups.size();
    // Searches from the end, so with slots 0 and 2 of 4 empty, slot 2 is reused. The list grows
    // only when no slot is free, and existing indexes never shift.
    for (size_t i = m_syncGroups.size(); i-- > 0;)
        if (!m_syncGroups[i]) {
            slot = i;
            break;
        }
    if (slot == m_syncGroups.size()) m_syncGroups.emplace_back();
    m_syncGroups[slot] = std::move(group);
    int32_t tracks = m_threadCount > 0 ? m_streamSources / m_threadCount : 0;
    m_syncGroups[slot]->Start(int32_t(slot), tracks);
    Audio_CheckALError("VVAL_SyncGroupCreate");
    return int32_t(slot);
}

COggSyncGroup* COggAudio::SyncGroup(int32_t index) {
    if (index < 0 || size_t(index) >= m_syncGroups.size()) return nullptr;
    return m_syncGroups[size_t(index)].get();
}

int32_t COggAudio::PlayInSyncGroup(SoundAsset* sound, int32_t index) {
    if (sound->streamed && sound->filePath.empty()) {
        std::printf("COggAudio::PlaySound- could not find audio file for sound %s\n",
                    sound->name.c_str());
        return -1;
    }
    COggSyncGroup* group = SyncGroup(index);
    return group ? group->AddTrack(sound) : 0;
}

void COggAudio::DestroySyncGroup(int32_t index) {
    if (COggSyncGroup* group = SyncGroup(index)) {
        group->Shutdown();
        m_syncGroups[size_t(index)].reset();
    }
}

double COggAudio::SyncGroupPosition(int32_t index) {
    COggSyncGroup* group = SyncGroup(index);
    if (!group) return -1.0;
    group->Lock();
    int32_t rate = group->SampleRate(), format = group->Format();
    int64_t counter = group->Position();
    group->Unlock();
    // Only the two 16-bit formats are measured; any other format reports -1.
    int32_t channels = format == AL_FORMAT_MONO16 ? 1 : format == AL_FORMAT_STEREO16 ? 2 : 0;
    if (rate <= 0 || channels == 0) return -1.0;
    int32_t offset = 0, queued = 0, processed = 0;
    vvalGetSourcei(group->Source(), AL_SAMPLE_OFFSET, &offset);
    vvalGetSourcei(group->Source(), AL_BUFFERS_QUEUED, &queued);
    vvalGetSourcei(group->Source(), AL_BUFFERS_PROCESSED, &processed);
    int64_t waiting = queued - processed > 0 ? queued - processed : 0;
    // Takes the frames of unplayed buffers off the group's counter and adds the offset in the
    // current one. In stereo a buffer counts 4096 frames, so counter 20480 with 3 waiting and
    // offset 100 gives 20480 - 12288 + 100 = 8292.
    int64_t position = counter - (8192 / channels) * waiting + offset;
    // After a loop restart the counter can be smaller than what is still queued; adding the
    // longest track places the result near the end of the previous pass.
    if (group->Loops() && position < 0) position += group->LongestTrack();
    return double(position) / double(rate);
}

int32_t Audio_SoundGetFrequency(SoundAsset* sound) {
    if (sound->sampleRate > 0) return sound->sampleRate;
    if (sound->PlaysThroughStreams()) {
        Audio_OggAudio().ReadSoundInfo(sound);
    } else if (sound->alBuffer > 0) {
        int32_t rate = 0;
        vvalGetBufferi(uint32_t(sound->alBuffer), AL_FREQUENCY, &rate);
        sound->sampleRate = rate;
    }
    return sound->sampleRate;
}

int32_t Audio_SoundGetChannels(SoundAsset* sound) {
    // The channel count alone is not enough: a new stream starts with a provisional 1, and only a
    // known sample rate shows that its details were read.
    if (sound->channels > 0 && sound->sampleRate > 0) return sound->channels;
    if (sound->PlaysThroughStreams()) {
        Audio_OggAudio().ReadSoundInfo(sound);
    } else if (sound->alBuffer > 0) {
        int32_t channels = 0;
        vvalGetBufferi(uint32_t(sound->alBuffer), AL_CHANNELS, &channels);
        sound->channels = channels;
    }
    return sound->channels;
}

int32_t VVAL_StreamCreate(const char* path) {
    SoundTable& table = Audio_Tables().streams;
    size_t slot = Audio_TakeSlot(table);
    table[slot] = std::make_unique<SoundAsset>();
    SoundAsset* stream = table[slot].get();
    stream->alBuffer = 0;
    stream->channels = 1;
    stream->streamed = 1;
    stream->compressed = 1;
    stream->name = path;
    stream->filePath = path;
    Audio_OggAudio().ReadSoundInfo(stream);
    return STREAM_BASE + int32_t(slot);
}

int32_t VVAL_StreamDestroy(int32_t handle) {
    if (handle < STREAM_BASE || handle >= VOICE_ID_BASE) {
        std::printf("audio_destroy_stream : Invalid stream id: %d\n", handle);
        return -1;
    }
    SoundTable& table = Audio_Tables().streams;
    size_t slot = size_t(handle - STREAM_BASE);
    if (slot >= table.size() || !table[slot] || table[slot]->destroyPending) return -1;
    // Stopping the voices does not guarantee that a channel has let go of the asset, so the stream
    // is only marked below and FrameUpdate frees it later. A second destroy of a marked stream
    // returns -1.
    for (auto& v : Audio_Tables().voices)
        if (int32_t(v->soundId) == handle && v->active.load()) Audio_VoiceStop(v.get(), true);
    table[slot]->destroyPending = 1;
    return 1;
}
