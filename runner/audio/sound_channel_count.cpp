// Changing the number of voices: the source pool is rebuilt and every voice ends, reported as
// stopped.
#include "runner/audio/audio_emitter.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_manager.h"
#include "runner/audio/sound_tables.h"
#include "runner/audio/stopped_source_queue.h"
#include "runner/audio/vval.h"

#include <algorithm>
#include <cstdio>

// Rebuilds the source pool for a new voice count, or returns at once when the pool already has
// that size, leaving current sounds playing. Playback stops before the sources are deleted, and
// new sources are made last.
void VVAL_SetChannelCount(int32_t n) {
    n = std::max(n, 2);
    n += n % 4;
    SoundTables& t = Audio_Tables();
    if (size_t(n) == t.pool.size()) return;
    std::printf("Audio setting channel count to %d\n", n);
    VVAL_SoundStopAll(true);
    Audio_OggAudio().Shutdown();
    if (!t.pool.empty()) {
        for (uint32_t source : t.pool)
            vvalSourcei(source, AL_BUFFER, 0);
        vvalDeleteSources(int32_t(t.pool.size()), t.pool.data());
        t.pool.clear();
    }
    // Emitters hold plain pointers to voices, so each voice is taken off its emitter before the
    // vector destroys it.
    for (auto& v : t.voices)
        if (v->emitter) v->emitter->RemoveVoice(v.get());
    t.voices.clear();
    if (StoppedSourceQueue* queue = Audio_StoppedSources()) Audio_StoppedSourceQueueReset(queue);
    Audio_CreateALSources(n);
}
