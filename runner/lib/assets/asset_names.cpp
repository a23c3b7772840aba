// Asset_FindByName, Asset_GetName and Asset_GetIds over the tables of the modules that own
// each kind of asset. Kinds whose module keeps no table of names find and list nothing.
#include "runner/lib/assets/asset_names.h"

#include <cstring>

#include "runner/audio/front/audio_front.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/code/compiled/script_table.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/particles/particles.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room_table.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/sequence_manager.h"

namespace {

// Turns names into assets and back through one table, kKinds, where each row joins an asset type
// to its find, name and ids functions. Asset_FindByName walks the rows in order and stops at the
// first hit, while Asset_GetName and Asset_GetIds pick a single row through KindOf. The small
// functions per kind give the modules' differing calls one shape: a negative find result counts as
// no match, and a null name means the index doesn't exist. No result is cached here, so each call
// asks the modules again.
constexpr char kCompiledPrefix[] = "lfc_Script_";
// Script assets are numbered from here, so the script at position 5 is asset 100005.
constexpr int32_t kScriptBase = 100000;

// A row may leave a pointer null for something its module can't do; the three public look-ups test
// for that before calling.
struct AssetKind {
    int32_t type;
    int32_t (*find)(const char* name);
    const char* (*name)(int32_t index);
    void (*ids)(std::vector<int32_t>* out);
};

int32_t FindObject(const char* name) {
    return Object_Find(name);
}
// The existence test comes first, so a stale index gives null and never reaches the module's name
// look-up.
const char* ObjectName(int32_t index) {
    return Object_Exists(index) ? Object_GetName(index) : nullptr;
}
// Replaces the vector's contents where ScriptIds appends; the two agree because Asset_GetIds
// passes an empty vector.
void ObjectIds(std::vector<int32_t>* out) {
    *out = Object_GetAllIds();
}

// A script matches its stored name with the compiled prefix added, or as given; the last
// such script wins.
int32_t FindScript(const char* name) {
    // sizeof counts the closing zero, so one less leaves the 11 characters of the prefix.
    size_t prefix = sizeof kCompiledPrefix - 1;
    for (int32_t i = Script_Number() - 1; i >= 0; --i) {
        CScript* script = Script_Data(i);
        if (!script || !script->name) continue;
        const char* stored = script->name;
        // The prefix has to match first: only then is the stored name known to be long enough for
        // stored + prefix to stay inside it. A stored "lfc_Script_jump" is found by "jump" here
        // and by its full name in the next test.
        bool prefixed = std::strncmp(stored, kCompiledPrefix, prefix) == 0 &&
                        std::strcmp(stored + prefix, name) == 0;
        if (prefixed || std::strcmp(stored, name) == 0) return kScriptBase + i;
    }
    return -1;
}
const char* ScriptName(int32_t index) {
    return Script_Exists(index) ? Script_GetName(index) : nullptr;
}
void ScriptIds(std::vector<int32_t>* out) {
    for (int32_t i = 0; i < Script_Number(); ++i)
        out->push_back(kScriptBase + i);
}

int32_t FindSprite(const char* name) {
    return Sprite_Find(name);
}
const char* SpriteName(int32_t index) {
    return Sprite_Exists(index) ? Sprite_GetName(index) : nullptr;
}
void SpriteIds(std::vector<int32_t>* out) {
    Sprite_ListIndices(*out);
}

int32_t FindTileset(const char* name) {
    return Background_Find(name);
}
const char* TilesetName(int32_t index) {
    return Background_Exists(index) ? Background_GetName(index) : nullptr;
}
void TilesetIds(std::vector<int32_t>* out) {
    Background_GetIds(out);
}

int32_t FindShader(const char* name) {
    return Shader_FindByName(name);
}
const char* ShaderName(int32_t index) {
    return Shader_Exists(index) ? Shader_GetName(index) : nullptr;
}
void ShaderIds(std::vector<int32_t>* out) {
    // Positions without a shader are skipped, so the listed indices can have gaps.
    for (int32_t i = 0; i < Shader_Count(); ++i)
        if (Shader_Exists(i)) out->push_back(i);
}

int32_t FindSound(const char* name) {
    return Audio_FindSoundByName(name);
}
// Voice ids name playing sounds, not assets.
const char* SoundName(int32_t index) {
    if (index >= VOICE_ID_BASE || !Audio_SoundExists(index)) return nullptr;
    // The pointer leads into the sound's own string, so it lasts only as long as that string is
    // neither changed nor destroyed.
    return Audio_GetSound(index)->name.c_str();
}
void SoundIds(std::vector<int32_t>* out) {
    *out = Audio_GetSoundIds();
}

int32_t FindRoom(const char* name) {
    return Room_Find(name);
}
const char* RoomName(int32_t index) {
    return Room_Exists(index) ? Room_GetName(index) : nullptr;
}
void RoomIds(std::vector<int32_t>* out) {
    *out = Room_GetAllIds();
}

int32_t FindTimeLine(const char* name) {
    return TimeLine_Find(name);
}
const char* TimeLineName(int32_t index) {
    return TimeLine_Exists(index) ? TimeLine_GetName(index) : nullptr;
}
void TimeLineIds(std::vector<int32_t>* out) {
    *out = TimeLine_GetAllIds();
}

int32_t FindFont(const char* name) {
    return Font_FindByName(name);
}
const char* FontName(int32_t index) {
    return Font_Exists(index) ? Font_GetName(index) : nullptr;
}
void FontIds(std::vector<int32_t>* out) {
    Font_GetIds(out);
}

const char* PathName(int32_t index) {
    return Path_Exists(index) ? Path_GetName(index) : nullptr;
}
void PathIds(std::vector<int32_t>* out) {
    Path_ListIds(out);
}

// A curve without a name still exists.
const char* CurveName(int32_t index) {
    if (!AnimCurve_Exists(index)) return nullptr;
    const char* name = AnimCurve_GetName(index);
    // Null has to keep meaning "no such curve": Ref_Exists judges an asset reference by whether
    // Asset_GetName gives null, so an unnamed curve answers with an empty text.
    return name ? name : "";
}
void CurveIds(std::vector<int32_t>* out) {
    AnimCurve_GetAllIds(out);
}

const char* SequenceName(int32_t index) {
    if (!Sequence_Exists(index)) return nullptr;
    const char* name = Sequence_GetName(index);
    // As with curves, an unnamed sequence gives an empty text so that it still counts as existing.
    return name ? name : "";
}
void SequenceIds(std::vector<int32_t>* out) {
    Sequence_GetAllIds(out);
}

int32_t FindParticleSystem(const char* name) {
    // Counts upward, so of two systems with the same name the lower index wins, the reverse of
    // FindScript.
    for (int32_t i = 0; i < ParticleSystemAsset_Count(); ++i) {
        const ParticleSystemAsset* a = ParticleSystemAsset_Get(i);
        if (a->name && std::strcmp(a->name, name) == 0) return i;
    }
    return -1;
}
const char* ParticleSystemName(int32_t index) {
    const ParticleSystemAsset* a = ParticleSystemAsset_Get(index);
    // The index comes from the caller here, and this null test does the work of the Exists calls
    // used for other kinds.
    if (!a) return nullptr;
    return a->name ? a->name : "";
}
void ParticleSystemIds(std::vector<int32_t>* out) {
    for (int32_t i = 0; i < ParticleSystemAsset_Count(); ++i)
        out->push_back(i);
}

// In the order Asset_FindByName tries them.
const AssetKind kKinds[] = {
    {ASSET_OBJECT, FindObject, ObjectName, ObjectIds},
    {ASSET_SPRITE, FindSprite, SpriteName, SpriteIds},
    {ASSET_SOUND, FindSound, SoundName, SoundIds},
    {ASSET_TILESET, FindTileset, TilesetName, TilesetIds},
    {ASSET_PATH, Path_FindByName, PathName, PathIds},
    {ASSET_FONT, FindFont, FontName, FontIds},
    {ASSET_TIMELINE, FindTimeLine, TimeLineName, TimeLineIds},
    {ASSET_SCRIPT, FindScript, ScriptName, ScriptIds},
    {ASSET_ROOM, FindRoom, RoomName, RoomIds},
    {ASSET_SHADER, FindShader, ShaderName, ShaderIds},
    {ASSET_SEQUENCE, Sequence_Find, SequenceName, SequenceIds},
    {ASSET_ANIMCURVE, AnimCurve_Find, CurveName, CurveIds},
    {ASSET_PARTICLE_SYSTEM, FindParticleSystem, ParticleSystemName, ParticleSystemIds},
};

// Gives null for a type without a row, which the callers turn into a null name or an empty list.
const AssetKind* KindOf(int32_t type) {
    for (const AssetKind& kind : kKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

} // namespace

// Row order settles names shared between kinds: if object 3 and sprite 7 are both called "door",
// the result is 3 with ASSET_OBJECT.
int32_t Asset_FindByName(const char* name, int32_t* type) {
    if (!name) return -1;
    for (const AssetKind& kind : kKinds) {
        if (!kind.find) continue;
        int32_t index = kind.find(name);
        if (index < 0) continue;
        *type = kind.type;
        return index;
    }
    return -1;
}

const char* Asset_GetName(int32_t index, int32_t type) {
    const AssetKind* kind = KindOf(type);
    return kind && kind->name ? kind->name(index) : nullptr;
}

void Asset_SetRef(RValue* out, int32_t type, int32_t index) {
    // The type sits in the low bits of the tag and Ref_Exists reads it back with & 0xFF, so it has
    // to fit in eight bits.
    RValue_SetRef(out, REF_TAG_ASSET | static_cast<uint32_t>(type), index);
}

void Asset_GetRefByName(const char* name, RValue* out) {
    int32_t type = -1;
    int32_t index = Asset_FindByName(name, &type);
    if (index >= 0) {
        Asset_SetRef(out, type, index);
        return;
    }
    // What out held is released before its fields are overwritten; afterwards the old value could
    // no longer be reached.
    RValue_Free(out);
    out->val = -1;
    out->flags = 0;
    out->kind = VALUE_REAL;
}

std::vector<int32_t> Asset_GetIds(int32_t type) {
    std::vector<int32_t> ids;
    const AssetKind* kind = KindOf(type);
    if (kind && kind->ids) kind->ids(&ids);
    return ids;
}
