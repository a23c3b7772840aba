// The sound manager's sync-group operations over the stream channel manager's groups.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/audio_group.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/streams/ogg_audio.h"

#include <cstdio>

namespace {

// Drives sync groups through integer indices: each call hands its index to the stream channel
// manager or looks up the group there and forwards to it. Operations on a looked-up group do
// nothing, or answer false or 0, when the lookup gives null. Adding a sound is the guarded path,
// where the sound's kind, audio group, sample rate and channel count are checked before the
// manager gets it. The manager also keeps one debug index, which selects the group that the two
// debug queries describe.
COggSyncGroup* Group(int32_t index) {
    return Audio_OggAudio().SyncGroup(index);
}

} // namespace

int32_t VVAL_SyncGroupCreate(bool loop) {
    return Audio_OggAudio().CreateSyncGroup(loop);
}

// Prints the reason and returns -1 when a check fails, otherwise returns what PlayInSyncGroup
// gives. The null check has to stay first because the later checks read the sound's fields.
int32_t VVAL_SyncGroupPlay(int32_t index, int32_t handle) {
    SoundAsset* sound = Audio_GetSound(handle);
    if (!sound) {
        std::printf("Error: no sound exists for soundid %d\n", handle);
        return -1;
    }
    if (!sound->PlaysThroughStreams()) {
        std::printf("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!VVAL_GroupIsLoaded(sound->groupId)) {
        std::printf("%s: Audio Group %d is not loaded\n", sound->name.c_str(), sound->groupId);
        return -1;
    }
    COggSyncGroup* group = Group(index);
    // Only values above 0 are compared below. A missing group leaves both at -1 and a format other
    // than 16-bit mono or stereo gives 0, so the matching check is skipped. A group at 44100 Hz
    // refuses a sound at 48000 Hz.
    int32_t groupRate = -1, groupChannels = -1;
    if (group) {
        // Rate and format are copied as a pair under the lock, which is released before the sound
        // queries, the printing and PlayInSyncGroup.
        group->Lock();
        groupRate = group->SampleRate();
        groupChannels = group->Format() == AL_FORMAT_MONO16     ? 1
                        : group->Format() == AL_FORMAT_STEREO16 ? 2
                                                                : 0;
        group->Unlock();
    }
    int32_t rate = Audio_SoundGetFrequency(sound);
    if (groupRate > 0 && groupRate != rate) {
        std::printf(
            "Error: Cannot mix assets of differing sample rates in a sync group.\nNote: Sync "
            "group %d uses assets with a sample rate of %dHz, but asset %s has a sample "
            "rate of %dHz\n",
            index, groupRate, sound->name.c_str(), rate);
        return -1;
    }
    int32_t channels = Audio_SoundGetChannels(sound);
    if (groupChannels > 0 && groupChannels != channels) {
        std::printf("Error: Cannot mix assets of differing channel formats in a sync group.\nNote: "
                    "Sync group %d uses assets with %d channel(s), but asset %s has %d "
                    "channel(s)\n",
                    index, groupChannels, sound->name.c_str(), channels);
        return -1;
    }
    return Audio_OggAudio().PlayInSyncGroup(sound, index);
}

void VVAL_SyncGroupStart(int32_t index) {
    if (COggSyncGroup* group = Group(index)) group->Play();
}

void VVAL_SyncGroupPause(int32_t index) {
    if (COggSyncGroup* group = Group(index)) group->Pause();
}

void VVAL_SyncGroupResume(int32_t index) {
    if (COggSyncGroup* group = Group(index)) group->Resume();
}

void VVAL_SyncGroupStop(int32_t index) {
    if (COggSyncGroup* group = Group(index)) group->StopPlayback();
}

bool VVAL_SyncGroupIsPlaying(int32_t index) {
    COggSyncGroup* group = Group(index);
    // State 2, which VVAL_SyncGroupIsPaused tests for, is also nonzero, so a paused group counts
    // as playing here.
    return group && group->GetState() != 0;
}

bool VVAL_SyncGroupIsPaused(int32_t index) {
    COggSyncGroup* group = Group(index);
    return group && group->GetState() == 2;
}

double VVAL_SyncGroupGetTrackPos(int32_t index) {
    return Audio_OggAudio().SyncGroupPosition(index);
}

void VVAL_SyncGroupDestroy(int32_t index) {
    Audio_OggAudio().DestroySyncGroup(index);
}

void VVAL_SyncGroupSetDebug(int32_t index) {
    Audio_OggAudio().debugSyncGroup = index;
}

int32_t VVAL_SyncGroupGetDebugTrackCount() {
    COggSyncGroup* group = Group(Audio_OggAudio().debugSyncGroup);
    return group ? group->TrackCount() : 0;
}

// Returns 1 with only the slot count written when no debug group exists, and 0 after a full
// snapshot. The tracks list must arrive empty, because rows are appended and then filled by index
// from 0.
int32_t VVAL_SyncGroupGetDebugInfo(SyncGroupDebugInfo* out) {
    COggAudio& audio = Audio_OggAudio();
    out->slots = audio.SyncGroupSlots();
    COggSyncGroup* group = Group(audio.debugSyncGroup);
    if (!group) return 1;
    out->index = audio.debugSyncGroup;
    // Starting from 0 gives a defined result where a query writes nothing: state 0 matches none of
    // the AL states and is reported as 0.
    int32_t state = 0, queued = 0, offset = 0;
    vvalGetSourcei(group->Source(), AL_SOURCE_STATE, &state);
    vvalGetSourcei(group->Source(), AL_BUFFERS_QUEUED, &queued);
    vvalGetSourcei(group->Source(), AL_SAMPLE_OFFSET, &offset);
    out->sourceState = state == AL_PLAYING   ? 1
                       : state == AL_PAUSED  ? 2
                       : state == AL_STOPPED ? 3
                                             : 0;
    out->buffersQueued = queued;
    out->restarts = group->RestartCount();
    // Positions, lengths and sound pointers are taken together under the lock. Names and formats
    // are filled in after Unlock, so ReadSoundInfo runs without holding it.
    group->Lock();
    out->trackCount = group->TrackCount();
    out->played = group->Position();
    std::vector<SoundAsset*> sounds;
    for (int32_t i = 0; i < out->trackCount; ++i) {
        SOggChannel* track = group->Track(i);
        // A track with no current sound shows its pending one; with neither, the null entry
        // becomes the "NULL" row below.
        sounds.push_back(track->sound ? track->sound : track->pendingSound);
        out->tracks.push_back({i, "", 0, 0, false, track->trackPosition, track->trackLength});
    }
    group->Unlock();
    int32_t firstChannels = !sounds.empty() && sounds[0] ? sounds[0]->channels : 1;
    // Turns the sample offset into bytes of 16-bit audio, then divides by 16384. Stereo at offset
    // 2048 gives 2 * 2048 * 2 / 16384 = 0.5. Nothing clamps the result, so larger offsets can pass
    // 1.
    out->fraction = float(firstChannels) * float(offset) * 2.0f / 16384.0f;
    for (size_t i = 0; i < sounds.size(); ++i) {
        SyncTrackDebugRow& row = out->tracks[i];
        SoundAsset* sound = sounds[i];
        if (!sound) {
            row.name = "NULL";
            row.sampleRate = 44100;
            row.channels = 1;
            continue;
        }
        // A rate of 0 or less triggers a read of the sound's information, which must come before
        // the rate and channel count are copied.
        if (sound->sampleRate <= 0) audio.ReadSoundInfo(sound);
        row.name = sound->name;
        row.sampleRate = sound->sampleRate;
        row.channels = sound->channels;
        row.silent = sound->gain.current == 0.0f;
    }
    return 0;
}
