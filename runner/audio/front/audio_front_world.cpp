// Emitters, listener and audio groups: forwards to the sound manager; an emitter the manager
// does not know raises the script error.
#include "runner/audio/front/audio_front_world.h"

#include "runner/audio/effects/audio_bus_struct.h"
#include "runner/audio/sounds/audio_emitter.h"
#include "runner/audio/sounds/audio_group.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/data/ds/ds_map_api.h"

#include <algorithm>

namespace {

// Stands between script calls and the manager's emitters, listener and audio groups, and skips the
// manager when audio is off. Emitter calls share one path: the manager returns a status and
// CheckEmitter turns a non-zero one into the script error. Emitter getters set their result to a
// default first, so it is defined even when the manager is not asked. Listener setters change the
// listener object directly, while listener queries copy its state into a new ds_map. Group calls
// pass straight through and raise no error here.
bool NoAudio() {
    return g_RunnerSettings.noAudio;
}

// Zero means the manager found the emitter. Any other status gives the same message, with the
// index as the caller passed it.
void CheckEmitter(int32_t index, int32_t status) {
    if (status != 0) Error_Report("Audio emitter with index %d does not exist!\n", index);
}

} // namespace

// Without audio the script holds -1 as its emitter, and later calls with it raise no error because
// they skip the manager too.
int32_t Audio_EmitterCreate() {
    return NoAudio() ? -1 : VVAL_EmitterCreate();
}

void Audio_EmitterFree(int32_t index) {
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterFree(index));
}

void Audio_EmitterPosition(int32_t index, double x, double y, double z) {
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterSetPosition(index, x, y, z));
}

void Audio_EmitterVelocity(int32_t index, double x, double y, double z) {
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterSetVelocity(index, x, y, z));
}

void Audio_EmitterFalloff(int32_t index, double reference, double maximum, double factor) {
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterSetFalloff(index, reference, maximum, factor));
}

void Audio_EmitterGain(int32_t index, double gain) {
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterSetGain(index, gain));
}

void Audio_EmitterPitch(int32_t index, double pitch) {
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterSetPitch(index, pitch));
}

void Audio_EmitterSetListenerMask(int32_t index, uint32_t mask) {
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterSetListenerMask(index, mask));
}

void Audio_EmitterGetPosition(int32_t index, float out[3]) {
    // Cleared before the audio check, so the caller's array reads 0, 0, 0 rather than leftover
    // memory when audio is off.
    out[0] = out[1] = out[2] = 0.0f;
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterGetPosition(index, &out[0], &out[1], &out[2]));
}

void Audio_EmitterGetVelocity(int32_t index, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterGetVelocity(index, &out[0], &out[1], &out[2]));
}

uint32_t Audio_EmitterGetListenerMask(int32_t index) {
    // Without audio an emitter reports mask 1, unlike Audio_GetListenerMask, which reports 0.
    uint32_t mask = 1;
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterGetListenerMask(index, &mask));
    return mask;
}

float Audio_EmitterGetGain(int32_t index) {
    float gain = 0.0f;
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterGetGain(index, &gain));
    return gain;
}

void Audio_EmitterSetBus(int32_t index, AudioBusStruct* bus) {
    // The manager is given the bus id, not the struct, so the emitter's routing holds no pointer
    // to a script object through this call.
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterSetBus(index, AudioBus_GetId(bus)));
}

AudioBusStruct* Audio_EmitterGetBus(int32_t index) {
    if (NoAudio()) return nullptr;
    // Starts at 0 so that the struct lookup below has a defined id even if the manager writes none
    // for an unknown emitter.
    int32_t busId = 0;
    CheckEmitter(index, VVAL_EmitterGetBus(index, &busId));
    return AudioBus_FindStructById(busId);
}

float Audio_EmitterGetPitch(int32_t index) {
    // The default is 1 here, where the gain getter starts from 0.
    float pitch = 1.0f;
    if (!NoAudio()) CheckEmitter(index, VVAL_EmitterGetPitch(index, &pitch));
    return pitch;
}

void Audio_ListenerPosition(int32_t listener, double x, double y, double z) {
    // Only listener 0 can be moved. For listener 1, say, the pointer stays null and the call ends
    // without an error; testing the setting first also keeps Audio_Listener from being called
    // without audio.
    AudioListener* l = NoAudio() || listener != 0 ? nullptr : Audio_Listener();
    if (l) l->SetPosition(float(x), float(y), float(z));
}

void Audio_ListenerVelocity(int32_t listener, double x, double y, double z) {
    AudioListener* l = NoAudio() || listener != 0 ? nullptr : Audio_Listener();
    if (!l) return;
    // Velocity is written straight into the fields, while position and orientation go through the
    // listener's setters.
    l->velocity[0] = float(x);
    l->velocity[1] = float(y);
    l->velocity[2] = float(z);
}

void Audio_ListenerOrientation(int32_t listener, double atX, double atY, double atZ, double upX,
                               double upY, double upZ) {
    AudioListener* l = NoAudio() || listener != 0 ? nullptr : Audio_Listener();
    if (l)
        l->SetOrientation(float(atX), float(atY), float(atZ), float(upX), float(upY), float(upZ));
}

int32_t Audio_ListenerGetData(int32_t listener) {
    // Slots 0 to 2 hold the position, 3 to 5 the velocity, 6 to 8 the look-at vector and 9 to 11
    // the up vector.
    float d[12];
    if (NoAudio() || VVAL_ListenerGetData(listener, d) != 0) return -1;
    // Each entry is a key, a number and a string or null. The leading count must equal the number
    // of such triples, so a new key means raising 12 as well.
    return DsMap_Create(12, "x", double(d[0]), nullptr, "y", double(d[1]), nullptr, "z",
                        double(d[2]), nullptr, "vx", double(d[3]), nullptr, "vy", double(d[4]),
                        nullptr, "vz", double(d[5]), nullptr, "lookat_x", double(d[6]), nullptr,
                        "lookat_y", double(d[7]), nullptr, "lookat_z", double(d[8]), nullptr,
                        "up_x", double(d[9]), nullptr, "up_y", double(d[10]), nullptr, "up_z",
                        double(d[11]), nullptr);
}

int32_t Audio_ListenerInfo(int32_t listener) {
    ListenerInfo info;
    if (NoAudio() || VVAL_ListenerGetInfo(listener, &info) != 0) return -1;
    // The name travels in the string slot, with 0.0 filling its number slot. The casts keep mask
    // and index doubles, as the number slot is for the other entries.
    return DsMap_Create(3, "name", 0.0, info.name.c_str(), "mask", double(info.mask), nullptr,
                        "index", double(info.index), nullptr);
}

int32_t Audio_ListenerCount() {
    return NoAudio() ? 0 : VVAL_ListenerCount();
}

uint32_t Audio_GetListenerMask() {
    return NoAudio() ? 0 : CurrentListenerMask;
}

void Audio_SetListenerMask(uint32_t mask) {
    // Dropped without audio, so reading the mask back then still gives 0.
    if (!NoAudio()) CurrentListenerMask = mask;
}

bool Audio_GroupUnload(int32_t group) {
    // False covers both a refusal by the manager and a runner without audio.
    return !NoAudio() && VVAL_GroupUnload(group);
}

bool Audio_GroupIsLoaded(int32_t group) {
    return !NoAudio() && VVAL_GroupIsLoaded(group);
}

double Audio_GroupLoadProgress(int32_t group) {
    return NoAudio() ? 0.0 : VVAL_GroupGetLoadProgress(group);
}

std::string Audio_GroupName(int32_t group) {
    return NoAudio() ? "<undefined>" : VVAL_GroupGetName(group);
}

float Audio_GroupGetGain(int32_t group) {
    return NoAudio() ? 0.0f : VVAL_GroupGetGain(group);
}

void Audio_GroupSetGain(int32_t group, float gain, int32_t milliseconds) {
    if (!NoAudio()) VVAL_GroupSetGain(group, gain, milliseconds);
}

void Audio_GroupStopAll(int32_t group) {
    if (!NoAudio()) VVAL_GroupStopAll(group);
}

std::vector<int32_t> Audio_GroupGetAssets(int32_t group) {
    std::vector<int32_t> sounds;
    if (NoAudio()) return sounds;
    // The clamp must come before the cast: a count of -1 would become the largest size_t value and
    // make reserve throw.
    sounds.reserve(size_t(std::max(VVAL_GroupGetSoundCount(group), 0)));
    VVAL_GroupGetSounds(group, &sounds);
    return sounds;
}
