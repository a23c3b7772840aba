// The sound manager's sync-group operations over the stream channel manager's groups.
#include "runner/audio/audio_group.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_asset.h"
#include "runner/audio/sound_manager.h"
#include "runner/audio/vval.h"

#include <cstdio>

namespace {

// Forwards sync-group calls, addressed by integer index, to the stream channel manager or to the
// group it finds there. A null lookup turns the playback controls into no-ops and makes the state
// queries false. Only adding a sound has logic of its own: it compares the sound with the group's
// current format before passing it to the manager.
COggSyncGroup* Group(int32_t index) {
    return Audio_OggAudio().SyncGroup(index);
}

} // namespace

int32_t VVAL_SyncGroupCreate(bool loop) {
    return Audio_OggAudio().CreateSyncGroup(loop);
}

// A missing group is not refused here: the format checks are skipped and PlayInSyncGroup receives
// the index, so its result decides. Each failed check prints a message and returns -1.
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
    // Stays -1 without a group, and the channel count becomes 0 for formats not listed. The tests
    // for values above 0 treat both as nothing to compare against.
    int32_t groupRate = -1, groupChannels = -1;
    if (group) {
        // The lock covers only the two format reads, so both describe the same moment, and it is
        // not held during the checks that follow.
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
    // A mono group (1) refuses a stereo sound (2), even when the sample rates agree.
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
    // True for each nonzero state, including the paused state 2, so a caller that wants running
    // groups only must also ask VVAL_SyncGroupIsPaused.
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
