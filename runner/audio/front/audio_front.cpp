// The audio front end's start-up, end, and its operations on voices and sounds.
#include "runner/audio/front/audio_front.h"

#include "runner/audio/effects/audio_bus_entry.h"
#include "runner/audio/effects/audio_bus_struct.h"
#include "runner/audio/front/audio_host_hooks.h"
#include "runner/audio/sounds/audio_emitter.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/streams/ogg_audio.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

namespace {

// Puts the noAudio setting between the runner and the sound manager: the operations test it, then
// forward to a VVAL_ call or return a fixed answer. Handles from VOICE_ID_BASE up name playing
// voices, lower ones name sounds. Audio_SetupHostHooks starts the system and Audio_Quit ends it,
// with g_started telling whether there is anything to end. g_streamedSounds is filled by playing
// and by creating streams, and spares later plays the file lookup.
constexpr int32_t ASYNC_EVENT_SYSTEM = 75;

// Streams and file-streamed sounds whose file has been found once.
std::unordered_set<int32_t> g_streamedSounds;
// Set last in set-up and cleared first in Audio_Quit, so a second quit, such as the one at exit,
// does nothing.
bool g_started = false;

bool NoAudio() {
    return g_RunnerSettings.noAudio;
}

// The sound of a handle; a voice id names its voice's sound.
SoundAsset* SoundOf(int32_t handle) {
    if (handle >= VOICE_ID_BASE) {
        // A voice that is not found gives null, the same answer as an unknown sound, so callers
        // need one test only.
        SoundVoice* v = Audio_FindVoice(handle);
        return v ? Audio_GetSound(int32_t(v->soundId)) : nullptr;
    }
    return Audio_GetSound(handle);
}

} // namespace

void Audio_SetupHostHooks() {
    if (NoAudio()) return;
    // The hooks go in before Audio_Init so that memory, files, mutexes and threads it asks for
    // come from the host from the start; memory taken from one allocator must not go back to
    // another. A refused hook is reported and set-up carries on.
    if (VVAL_SetAllocatorHooks(&Audio_HostAllocatorHooks()) != 0)
        Error_Report("Failed to set VVAL allocator functions\n");
    // Zeroed first, so a hook that Audio_GetFileHooks does not fill is null and not garbage.
    VVAL_FileHooks files{};
    Audio_GetFileHooks(&files);
    if (VVAL_SetFileHooks(&files) != 0) Error_Report("Failed to set VVAL filesystem functions\n");
    if (VVAL_SetMutexHooks(&Audio_HostMutexHooks()) != 0)
        Error_Report("Failed to set VVAL mutex functions\n");
    if (VVAL_SetThreadHooks(&Audio_HostThreadHooks()) != 0)
        Error_Report("Failed to set VVAL thread functions\n");
    Audio_Init();
    AudioBus_CreateMainStruct();
    g_started = true;
    // A run that ends through exit() stops the device threads before the statics they use go.
    static bool quitAtExit = false;
    // atexit returns 0 on success, so a failed registration is tried again at the next set-up and
    // a successful one is never repeated. Exit handlers run in reverse order with static
    // destruction, so g_streamedSounds, built earlier, still exists when Audio_Quit clears it.
    if (!quitAtExit) quitAtExit = std::atexit(Audio_Quit) == 0;
}

void Audio_SetChannelCount(int32_t count) {
    if (!NoAudio()) VVAL_SetChannelCount(count);
}

void Audio_PostSystemStatus() {
    // There is no early return here: a run without audio also gets the event, with the status
    // "unavailable".
    const char* status = Audio_IsAvailable() ? "available" : "unavailable";
    Async_PostEvent(
        DsMap_Create(2, "event_type", 0.0, "audio_system_status", "status", 0.0, status),
        ASYNC_EVENT_SYSTEM);
}

void Audio_StopAll(bool immediate) {
    if (!NoAudio()) VVAL_SoundStopAll(immediate);
}

void Audio_Quit() {
    if (NoAudio() || !g_started) return;
    g_started = false;
    // The main bus struct is let go while the sound manager it belongs with is still up.
    AudioBus_ForgetMainStruct();
    Audio_Shutdown();
    // A handle may name another sound after a new start, so an old mark must not let it skip the
    // file check.
    g_streamedSounds.clear();
}

VoicePlayParams PlaySoundParams_Init() {
    VoicePlayParams p;
    // The one field set here; the others keep the defaults of VoicePlayParams itself.
    p.falloffMaximum = 0.0f;
    return p;
}

int32_t Audio_PlaySound(const VoicePlayParams& params) {
    if (NoAudio()) return -1;
    // A voice id or an unknown sound gives null, which skips the file check and leaves the verdict
    // to VVAL_SoundPlay.
    SoundAsset* sound = params.soundId < VOICE_ID_BASE ? Audio_GetSound(params.soundId) : nullptr;
    // Only sounds with a file path of their own are checked, and only until the file is found
    // once. A miss is not remembered, so a later play looks again and reports again.
    if (sound && !sound->filePath.empty() && !g_streamedSounds.count(params.soundId)) {
        if (!LoadSave_BundleFileExists(sound->filePath.c_str())) {
            Error_Report("Failed to find streamed sound with path '%s'\n", sound->filePath.c_str());
            return -1;
        }
        g_streamedSounds.insert(params.soundId);
    }
    return VVAL_SoundPlay(params);
}

void Audio_StopSound(int32_t handle) {
    if (!NoAudio()) VVAL_SoundStop(handle);
}

void Audio_PauseSound(int32_t handle) {
    if (!NoAudio()) VVAL_SoundPause(handle);
}

void Audio_ResumeSound(int32_t handle) {
    if (!NoAudio()) VVAL_SoundResume(handle);
}

void Audio_PauseAll() {
    if (!NoAudio()) VVAL_SoundPauseAll();
}

void Audio_ResumeAll() {
    if (!NoAudio()) VVAL_SoundResumeAll();
}

void Audio_SoundGain(int32_t handle, float gain, int32_t milliseconds) {
    if (!NoAudio()) VVAL_SoundSetGain(handle, gain, milliseconds);
}

void Audio_SoundPitch(int32_t handle, float pitch) {
    if (!NoAudio()) VVAL_SoundSetPitch(handle, pitch);
}

void Audio_SetTrackPosition(int32_t handle, float seconds) {
    if (!NoAudio()) VVAL_SoundSetTrackPosition(handle, seconds);
}

void Audio_SoundLoop(int32_t handle, bool loop) {
    if (!NoAudio()) VVAL_SoundSetLoop(handle, loop);
}

void Audio_SoundLoopStart(int32_t handle, double seconds) {
    if (!NoAudio()) VVAL_SoundSetLoopStart(handle, seconds);
}

void Audio_SoundLoopEnd(int32_t handle, double seconds) {
    if (!NoAudio()) VVAL_SoundSetLoopEnd(handle, seconds);
}

double Audio_SoundGetLoopStart(int32_t handle) {
    return NoAudio() ? 0.0 : VVAL_SoundGetLoopStart(handle);
}

double Audio_SoundGetLoopEnd(int32_t handle) {
    return NoAudio() ? 0.0 : VVAL_SoundGetLoopEnd(handle);
}

bool Audio_IsPlaying(int32_t handle) {
    return !NoAudio() && VVAL_SoundIsPlaying(handle);
}

bool Audio_IsPaused(int32_t handle) {
    return !NoAudio() && VVAL_SoundIsPaused(handle);
}

float Audio_SoundGetGain(int32_t handle) {
    return NoAudio() ? 0.0f : VVAL_SoundGetGain(handle);
}

float Audio_SoundGetPitch(int32_t handle) {
    // 1 is the neutral pitch, so the answer without audio is 1 where the gain getter gives 0.
    return NoAudio() ? 1.0f : VVAL_SoundGetPitch(handle);
}

float Audio_SoundGetTrackPosition(int32_t handle) {
    return NoAudio() ? 0.0f : VVAL_SoundGetTrackPosition(handle);
}

bool Audio_SoundGetLoop(int32_t handle) {
    return !NoAudio() && VVAL_SoundGetLoop(handle);
}

int32_t Audio_SoundGetAsset(int32_t voiceId) {
    return NoAudio() ? -1 : VVAL_VoiceGetSound(voiceId);
}

bool Audio_SoundExists(int32_t handle) {
    return !NoAudio() && VVAL_SoundExists(handle);
}

int32_t Audio_FindSoundByName(const char* name) {
    return NoAudio() ? -1 : VVAL_SoundFind(name);
}

std::string Audio_GetSoundName(int32_t handle) {
    // One null stands for both no audio and an unknown handle, so both read "<undefined>".
    SoundAsset* sound = NoAudio() ? nullptr : SoundOf(handle);
    return sound ? sound->name : "<undefined>";
}

std::vector<int32_t> Audio_GetSoundIds() {
    std::vector<int32_t> ids;
    VVAL_SoundListAll(&ids);
    return ids;
}

float Audio_SoundLength(int32_t handle) {
    return NoAudio() ? -1.0f : VVAL_SoundGetLength(handle);
}

int32_t Audio_GetType(int32_t handle) {
    SoundAsset* sound = NoAudio() ? nullptr : SoundOf(handle);
    if (!sound) return -1;
    // Needs both the flag and a path: a streamed sound with an empty filePath answers 0.
    return sound->streamed && !sound->filePath.empty() ? 1 : 0;
}

int32_t Audio_SoundGetGroup(int32_t handle) {
    SoundAsset* sound = NoAudio() ? nullptr : SoundOf(handle);
    return sound ? sound->groupId : -1;
}

bool Audio_IsAvailable() {
    // Reflects the setting alone, not whether set-up has run or succeeded.
    return !NoAudio();
}

int32_t Audio_GetSystem() {
    return 1;
}

void Audio_SetMasterGain(int32_t listener, float gain) {
    if (!NoAudio()) VVAL_ListenerSetGain(listener, gain);
}

float Audio_GetMasterGain(int32_t listener) {
    return NoAudio() ? 0.0f : VVAL_ListenerGetGain(listener);
}

void Audio_SetFalloffModel(int32_t model) {
    if (!NoAudio()) VVAL_SetFalloffModel(model);
}

bool Audio_EmitterExists(int32_t index) {
    return !NoAudio() && VVAL_EmitterExists(index);
}

void Audio_SoundSetListenerMask(int32_t handle, uint32_t mask) {
    if (!NoAudio()) VVAL_SoundSetListenerMask(handle, mask);
}

uint32_t Audio_SoundGetListenerMask(int32_t handle) {
    return NoAudio() ? 0 : VVAL_SoundGetListenerMask(handle);
}

int32_t Audio_CreateStream(const char* name) {
    if (NoAudio()) return -1;
    char path[1024] = "";
    // The save area is asked first, so a saved file hides a bundled one of the same name.
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_MapSavePath(path, sizeof path, name);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_MapBundlePath(path, sizeof path, name);
    } else {
        Error_Report("audio_create_stream: could not find file '%s'\n", name);
        return -1;
    }
    const int32_t handle = VVAL_StreamCreate(path);
    // The file was found just above. Marking the handle makes Audio_PlaySound skip its bundle
    // lookup, which a file of the save area could fail.
    if (handle != -1) g_streamedSounds.insert(handle);
    return handle;
}

int32_t Audio_DestroyStream(int32_t handle) {
    if (NoAudio()) return -1;
    const int32_t result = VVAL_StreamDestroy(handle);
    // Only a stream that was really destroyed loses its mark; a stale mark would let a later sound
    // with the same handle skip the file check.
    if (result == 1) g_streamedSounds.erase(handle);
    return result;
}

double Audio_LinToDb(double x) {
    // Minus infinity is the decibel value of a gain of 0, so this agrees with the 0.0 that
    // Audio_DbToLin gives without audio.
    return NoAudio() ? -std::numeric_limits<double>::infinity() : VVAL_LinToDb(x);
}

double Audio_DbToLin(double x) {
    return NoAudio() ? 0.0 : VVAL_DbToLin(x);
}
