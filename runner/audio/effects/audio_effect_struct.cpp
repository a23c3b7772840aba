// The effect structs: creation from an init struct, parameter writes, engine effects, and the
// members scripts see.
#include "runner/audio/effects/audio_effect_struct.h"

#include "runner/audio/effects/audio_bus_entry.h"
#include "runner/audio/effects/audio_effects.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/gc/gc.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Creates the effect structs that scripts hold and keeps their values in step with the engine
// effects built from them. AudioEffectStruct_Create takes each value from the init struct or the
// table's default and passes it to SetParam, which limits it, stores it in params and sends it to
// each id in engineIds; script setters take the same route. CreateEngineEffect starts an engine
// effect from the stored values and lists its id so that later writes reach it. The EQ exposes
// eight band structs instead of further parameters, each with its own values and ids. Prototype
// slots and member lists are shared per effect type.
constexpr int32_t kTypeCount = 12;

struct EffectClass {
    const char* className;
    const char* prototypeName;
};

// Indexed by effect type, so the order has to follow the type numbers.
constexpr EffectClass kClasses[kTypeCount] = {
    {"BitcrusherEffect", "BitcrusherEffectPrototype"},
    {"DelayEffect", "DelayEffectPrototype"},
    {"GainEffect", "GainEffectPrototype"},
    {"HPF2Effect", "HPF2EffectPrototype"},
    {"LPF2Effect", "LPF2EffectPrototype"},
    {"Reverb1Effect", "Reverb1EffectPrototype"},
    {"TremoloEffect", "TremoloEffectPrototype"},
    {"PeakEQEffect", "PeakEQEffectPrototype"},
    {"HiShelfEffect", "HiShelfEffectPrototype"},
    {"LoShelfEffect", "LoShelfEffectPrototype"},
    {"EQEffect", "EQEffectPrototype"},
    {"CompressorEffect", "CompressorEffectPrototype"},
};

VVObjectBase* g_prototypes[kTypeCount] = {};

constexpr const char* kBandNames[EQ_BAND_COUNT] = {"locut", "loshelf", "eq1",     "eq2",
                                                   "eq3",   "eq4",     "hishelf", "hicut"};
// Runs parallel to kBandNames: entry i gives the type of the band named there, so "locut" is an
// HPF2 and "hicut" an LPF2. A change to one array needs the same change in the other.
constexpr int32_t kBandTypes[EQ_BAND_COUNT] = {
    AUDIO_EFFECT_HPF2,   AUDIO_EFFECT_LOSHELF, AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_PEAKEQ,
    AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LPF2};

AudioEffectStruct* Effect(VVObjectBase* self) {
    return static_cast<AudioEffectStruct*>(self);
}

// The filters whose frequency follows the device rather than the table's maximum.
bool FrequencyFollowsDevice(int32_t type) {
    return type == AUDIO_EFFECT_HPF2 || type == AUDIO_EFFECT_LPF2 || type == AUDIO_EFFECT_PEAKEQ ||
           type == AUDIO_EFFECT_HISHELF || type == AUDIO_EFFECT_LOSHELF;
}

RValue* GetType(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    IntResult(result, Effect(self)->type);
    return result;
}

RValue* GetBypass(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    BoolResult(result, Effect(self)->params[0] != 0.0);
    return result;
}

RValue* SetBypass(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue** args) {
    Effect(self)->SetParam(0, RValue_ToBool(args[0]) ? 1.0 : 0.0);
    return result;
}

// A script accessor receives no row number, so each row gets its own instantiation with the index
// fixed at compile time.
template <int32_t Index>
RValue* GetParam(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    RealResult(result, Effect(self)->params[Index]);
    return result;
}

template <int32_t Index>
RValue* SetParam(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue** args) {
    // Script numbers are narrowed to float before limiting, as Create does with init values, so
    // 0.1 is stored as about 0.1000000015 by either route.
    Effect(self)->SetParam(Index, double(float(RValue_ToReal(args[0]))));
    return result;
}

template <int32_t Band>
RValue* GetBand(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    RValue_Free(result);
    result->flags = 0;
    RValue_SetObject(result, static_cast<EQEffectStruct*>(self)->bands[Band]);
    return result;
}

// Indexed by table row. Row 0 is null because bypass has its own accessor pair, and the arrays end
// at row 6, so a type with more rows needs more entries in both.
constexpr ScriptFunction kParamGetters[] = {nullptr,     GetParam<1>, GetParam<2>, GetParam<3>,
                                            GetParam<4>, GetParam<5>, GetParam<6>};
constexpr ScriptFunction kParamSetters[] = {nullptr,     SetParam<1>, SetParam<2>, SetParam<3>,
                                            SetParam<4>, SetParam<5>, SetParam<6>};
constexpr ScriptFunction kBandGetters[EQ_BAND_COUNT] = {
    GetBand<0>, GetBand<1>, GetBand<2>, GetBand<3>, GetBand<4>, GetBand<5>, GetBand<6>, GetBand<7>};

// "type", "bypass", then one member per further row; the EQ has its bands instead.
std::vector<NativeClassMember> MembersOf(int32_t type) {
    std::vector<NativeClassMember> members{{"type", GetType, nullptr},
                                           {"bypass", GetBypass, SetBypass}};
    if (type == AUDIO_EFFECT_EQ) {
        for (int32_t i = 0; i < EQ_BAND_COUNT; ++i)
            members.push_back({kBandNames[i], kBandGetters[i], nullptr});
        return members;
    }
    const AudioParamTable& table = AudioEffect_GetParamTable(type);
    for (int32_t i = 1; i < table.count; ++i)
        members.push_back({table.rows[i].name, kParamGetters[i], kParamSetters[i]});
    return members;
}

// The init struct's member of the name along its prototype chain, as a number; false when it
// has none.
bool InitValue(VVObjectBase* init, const char* name, double* out) {
    if (!init) return false;
    // The look-up lends the member's value; it is not released here.
    RValue member{};
    // When the member is unset, out keeps what the caller put there; callers load it with the
    // default first and can ignore the result.
    JS_GetProperty(init, &member, name);
    const bool found = member.Kind() != VALUE_UNSET;
    if (found) *out = member.Kind() == VALUE_REAL ? member.val : RValue_ToReal(&member);
    return found;
}

// The init struct's own member of the name when it holds a struct, else null.
VVObjectBase* InitBand(VVObjectBase* init, const char* name) {
    if (!init) return nullptr;
    RValue member{};
    // Unlike InitValue this looks at own members only. A band member that holds anything but a
    // struct counts as not given, and the band then gets the EQ's defaults.
    JS_DefaultGetOwnProperty(init, &member, name);
    return member.Kind() == VALUE_OBJECT ? member.pObj : nullptr;
}

double Decibels(double db) {
    // Amplitude factor for a decibel value: 0 gives 1, 12 gives about 3.98 and -24 about 0.063.
    return std::pow(10.0, db / 20.0);
}

// The EQ's defaults for a band that init did not give.
void SetBandDefaults(int32_t band, AudioEffectStruct* s, bool withInit) {
    // Runs after the band was created with its table defaults and overwrites only the rows named
    // here. With an init struct the shelves and eq1 stay flat at a gain of 1; without one they get
    // a preset curve of 12, -24 and 18 dB. The values still pass through SetParam, so on a 44100
    // Hz device the 21600 of the last band becomes 19845.
    switch (band) {
    case 0:
        s->SetParam(1, 10);
        s->SetParam(2, 1);
        break;
    case 1:
        s->SetParam(1, 200);
        s->SetParam(3, Decibels(withInit ? 0 : 12));
        break;
    case 2:
        s->SetParam(1, 500);
        s->SetParam(3, Decibels(withInit ? 0 : -24));
        break;
    case 3:
    case 4:
    case 5:
        s->SetParam(1, band == 3 ? 1000 : band == 4 ? 2000 : 3000);
        s->SetParam(3, 1.0);
        break;
    case 6:
        s->SetParam(1, 5000);
        s->SetParam(3, Decibels(withInit ? 0 : 18));
        break;
    default:
        s->SetParam(1, 21600);
        s->SetParam(2, 1);
        break;
    }
}

void InitClass(AudioEffectStruct* s) {
    static std::vector<NativeClassMember> members[kTypeCount];
    std::vector<NativeClassMember>& rows = members[s->type];
    // Built on the first struct of a type and left alone afterwards, so the pointer from
    // rows.data() stays valid. A filled list is never empty, since it has at least "type" and
    // "bypass".
    if (rows.empty()) rows = MembersOf(s->type);
    s->InitNativeClass(&g_prototypes[s->type], kClasses[s->type].className,
                       kClasses[s->type].prototypeName, rows.data(), int32_t(rows.size()));
}

AudioEffectStruct* CreateEQ(VVObjectBase* init) {
    auto* eq = new EQEffectStruct;
    double bypass = 0;
    InitValue(init, "bypass", &bypass);
    eq->SetParam(0, double(float(bypass)));
    for (int32_t i = 0; i < EQ_BAND_COUNT; ++i) {
        VVObjectBase* given = InitBand(init, kBandNames[i]);
        eq->bands[i] = AudioEffectStruct_Create(kBandTypes[i], given);
        // Only a band that is missing altogether gets the EQ's defaults. A band struct that leaves
        // out some members has those filled from its type's parameter table instead.
        if (!given) SetBandDefaults(i, eq->bands[i], init != nullptr);
        GC_WriteBarrier(eq, eq->bands[i]);
    }
    return eq;
}

} // namespace

AudioEffectStruct::AudioEffectStruct(int32_t effectType)
    : VVObjectBase(0, VALUE_UNSET), type(effectType),
      params(size_t(AudioEffect_GetParamTable(effectType).count), 0.0) {
    // The type must already be within 0..11 here, because InitClass uses it as an array index
    // without a check; AudioEffectStruct_Create does that check.
    RegisterWithCollector();
    kind = OBJECT_KIND_AUDIO_EFFECT;
    InitClass(this);
}

AudioEffectStruct::~AudioEffectStruct() {
    for (int32_t id : engineIds)
        VVAL_EffectDestroy(id);
}

void AudioEffectStruct::Free(bool compact) {
    FreeVariables(compact, nullptr);
    delete this;
}

void AudioEffectStruct::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

int32_t AudioEffectStruct::CreateEngineEffect() {
    const int32_t id = VVAL_EffectCreate(type, params.data());
    // The engine receives the values in table row order. Each call makes a separate engine effect,
    // so one struct can feed several bus slots.
    engineIds.push_back(id);
    return id;
}

void AudioEffectStruct::SetParam(int32_t index, double x) {
    const AudioParamTable& table = GetParamTable();
    if (index < 0 || index >= table.count) return;
    double v;
    if (index == 1 && FrequencyFollowsDevice(type)) {
        // The upper limit is 45 percent of the device rate, for example 21600 at 48000 Hz. The
        // minimum is applied last and so wins if the two cross, and the negated comparison also
        // turns a NaN into the minimum.
        const double limit = 0.45 * VVAL_GetDeviceSampleRate();
        v = limit < x ? limit : x;
        if (!(v > table.rows[1].minimum)) v = table.rows[1].minimum;
    } else {
        v = AudioParamRow_Limit(table.rows[index], x);
        // Flooring comes after limiting, so 3.7 is stored as 3 in an integer row.
        if (table.rows[index].integer) v = std::floor(v);
    }
    params[size_t(index)] = v;
    for (int32_t id : engineIds)
        VVAL_EffectSetParam(id, index, v);
}

void AudioEffectStruct::RemoveEngineEffect(int32_t engineId) {
    // An id that this struct did not create is left alone. Erasing it from the list keeps the
    // destructor from destroying it a second time and SetParam from writing to it.
    auto it = std::find(engineIds.begin(), engineIds.end(), engineId);
    if (it == engineIds.end()) return;
    VVAL_EffectDestroy(engineId);
    engineIds.erase(it);
}

EQEffectStruct::EQEffectStruct() : AudioEffectStruct(AUDIO_EFFECT_EQ) {}

bool EQEffectStruct::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    // The bands are held by plain pointers, so they have to be pushed here to stay alive with the
    // EQ. Entries are null until CreateEQ has filled them.
    for (AudioEffectStruct* band : bands)
        if (band) GC_MarkListPush(band, false);
    return true;
}

int32_t EQEffectStruct::CreateEngineEffect() {
    // Each band records its own engine id in its own engineIds, so a script write to a band struct
    // reaches the engine without passing through the EQ. All eight bands must exist by now.
    const int32_t id = AudioEffectStruct::CreateEngineEffect();
    for (int32_t i = 0; i < EQ_BAND_COUNT; ++i)
        VVAL_EffectSetBand(id, i, bands[i]->CreateEngineEffect());
    return id;
}

AudioEffectStruct* AudioEffectStruct_Create(int32_t type, VVObjectBase* init) {
    if (type < 0 || type >= kTypeCount) return nullptr;
    // The EQ has to branch off before the plain struct is made: its band getters cast to
    // EQEffectStruct and read the bands array.
    if (type == AUDIO_EFFECT_EQ) return CreateEQ(init);
    auto* s = new AudioEffectStruct(type);
    const AudioParamTable& table = s->GetParamTable();
    for (int32_t i = 0; i < table.count; ++i) {
        // The default stands unless init has a member with the row's name.
        double value = table.rows[i].defaultValue;
        InitValue(init, table.rows[i].name, &value);
        s->SetParam(i, double(float(value)));
    }
    return s;
}

AudioEffectStruct* AudioEffectStruct_New(int32_t type, VVObjectBase* init) {
    return AudioEffectStruct_Create(type, init);
}
