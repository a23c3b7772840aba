// The audio front end's buses and effects, the channel count and the audio debug switches:
// forwards to the sound manager and the script structs; nothing happens without audio.
#include "runner/audio/front/audio_front_buses.h"

#include "runner/audio/effects/audio_bus_entry.h"
#include "runner/audio/effects/audio_bus_struct.h"
#include "runner/audio/effects/audio_effect_struct.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/streams/ogg_audio.h"
#include "runner/code/settings/debug_flags.h"
#include "runner/code/settings/runner_settings.h"

namespace {

// Puts the no-audio setting in front of bus, effect and overlay calls, so that without audio a
// getter gives null, zero or an empty list and a command does nothing. Bus calls turn the script
// struct into its id with AudioBus_GetId, and the manager works on that id. The two debug switches
// share the overlay's one flags field, so the later call decides what is shown.
constexpr uint32_t kOverlayAudioWindow = 0x40000010;
constexpr uint32_t kOverlaySyncGroupView = 0x40000020;

bool NoAudio() {
    return g_RunnerSettings.noAudio;
}

} // namespace

AudioBusStruct* Audio_BusCreate() {
    return NoAudio() ? nullptr : AudioBus_Create();
}

void Audio_BusRelease(AudioBusStruct* bus) {
    if (NoAudio()) return;
    // The id stays registered until the destroy call has returned; the other order would leave an
    // engine bus without a table entry for that moment.
    VVAL_BusDestroy(AudioBus_GetId(bus));
    AudioBus_Unregister(AudioBus_GetId(bus));
}

double Audio_BusGetParam(AudioBusStruct* bus, int32_t param) {
    double value = 0.0;
    // The caller cannot tell a failed lookup from a parameter that really is zero.
    if (NoAudio() || VVAL_BusGetParam(AudioBus_GetId(bus), param, &value) != 0) return 0.0;
    return value;
}

void Audio_BusSetParam(AudioBusStruct* bus, int32_t param, double value) {
    if (!NoAudio()) VVAL_BusSetParam(AudioBus_GetId(bus), param, value);
}

std::vector<int32_t> Audio_BusGetEmitters(AudioBusStruct* bus) {
    std::vector<int32_t> emitters;
    if (NoAudio()) return emitters;
    // This sets capacity only; the list's size comes from the fill below.
    emitters.reserve(size_t(VVAL_BusGetEmitterCount(AudioBus_GetId(bus))));
    VVAL_BusGetEmitters(AudioBus_GetId(bus), &emitters);
    return emitters;
}

void Audio_BusClearEmitters(AudioBusStruct* bus) {
    if (!NoAudio()) VVAL_BusClearEmitters(AudioBus_GetId(bus));
}

AudioEffectStruct* Audio_EffectCreate(int32_t type, VVObjectBase* init) {
    return NoAudio() ? nullptr : AudioEffectStruct_New(type, init);
}

void Audio_SetDebug(bool on) {
    if (!NoAudio()) DebugOverlay_State().flags = on ? kOverlayAudioWindow : 0;
}

void Audio_SyncGroupDebug(int32_t index) {
    if (NoAudio()) return;
    // The flags are assigned whole, so -1 also closes the audio window, while index 3 selects the
    // report view and then passes 3 on.
    DebugOverlay_State().flags = index == -1 ? 0 : kOverlaySyncGroupView;
    VVAL_SyncGroupSetDebug(index);
}
