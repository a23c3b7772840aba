// Built-ins that drive the texture load manager: groups by name, textures by handle.
#include "runner/gfx/pages/texture_group_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/debug_flags.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"

#include <vector>

namespace {

// The manager, made when a test or tool runs the built-ins before start-up made it.
TextureLoadManager& Manager() {
    // Creation runs on every call, but it keeps a manager that already exists and only fills in
    // its mutex, so repeated calls hand back the same object.
    TextureLoadManager_Create();
    return *g_TextureLoadManager;
}

// The fields are written straight over the result and nothing it held before is released. Most
// built-ins here call this with -1 first, so that an early return leaves a failure value, and
// overwrite it on success.
void SetNumber(RValue* result, double value) {
    result->val = value;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

// The group named by the argument, or -1.
int32_t GroupArg(RValue* args, int32_t position) {
    // The lookup leaves the index alone when nothing matches, and the returned pointer decides
    // between it and -1.
    int32_t index = -1;
    return TextureGroup_FindByName(Arg_GetString(args, position), &index) ? index : -1;
}

// The texture id of a handle argument; false after the error for a number that is no handle.
bool TextureArg(RValue* args, int32_t position, int32_t* id) {
    // The handle is read as 64 bits because page-entry handles lie far above the texture ids.
    // Resolving a plain texture id also asks for that texture to be loaded, so even a query such
    // as texture_is_ready can start work here.
    const int64_t handle = Arg_GetPointerOrInt(args, position);
    if (GR_Texture_ResolveHandle(handle, id)) return true;
    // Positions count from zero in the code and from one in the message, so position 0 is reported
    // as argument 1.
    Error_Report("%s argument %d invalid reference to (texture) - requested %lld",
                 Builtin_GetName(g_CurrentBuiltin), position + 1, static_cast<long long>(handle));
    return false;
}

// The texture ids an argument names: a group's pages for a group name, else one texture;
// false after a message or an error.
bool TexturesOf(RValue* args, const char* notFound, std::vector<int32_t>* ids, int32_t* group) {
    *group = -1;
    // The kind of the argument alone decides its meaning: a string is a group name even if it
    // holds digits, and anything else is read as a texture handle.
    if (args[0].Kind() == VALUE_STRING) {
        const char* name = Arg_GetString(args, 0);
        const TextureGroupInfo* info = TextureGroup_FindByName(name, group);
        if (!info) {
            RunnerConsole->Output(notFound, name);
            return false;
        }
        *ids = info->textures;
        // A group without pages still succeeds, with an empty list, so callers can't take an empty
        // list for a failure.
        return true;
    }
    // The handle -1 resolves successfully to id -1, so the list may hold -1. The callers therefore
    // test the row they look up before using it.
    int32_t id = -1;
    if (!TextureArg(args, 0, &id)) return false;
    ids->assign(1, id);
    return true;
}

// Reads the texture's present state without asking for a load. A borrowed texture doesn't count,
// since the page then has none of its own, and an own texture counts only once it is resident on
// the device.
bool Ready(int32_t id) {
    const TextureRecord* row = GR_Texture_GetEntry(id);
    return row && row->gpu && !row->borrowed && (row->gpu->flags & GPU_TEXTURE_RESIDENT);
}

// The group named by a string argument; -1 quietly for another kind, -1 after the message for a
// name that no group has.
int32_t NamedGroup(RValue* args, const char* notFound) {
    // Callers test only args[0], so at least one argument must be present. The quiet -1 leaves the
    // script with just the failure result.
    if (args[0].Kind() != VALUE_STRING) return -1;
    const int32_t group = GroupArg(args, 0);
    if (group < 0) RunnerConsole->Output(notFound, Arg_GetString(args, 0));
    return group;
}

// Gives 0 when LoadGroup succeeds and -1 otherwise. With the manager's async setting on, a second
// call for a group whose matching request is still queued gives -1, although the first load is
// under way.
void texturegroup_load(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    SetNumber(result, -1);
    const int32_t group = NamedGroup(args, "texturegroup_load(): Texture group \"%s\" not found\n");
    if (group < 0) return;
    // The second argument is optional and leaving it out means upload. Passing false asks only
    // that the pages have textures, not that they are resident.
    const bool upload = argc < 2 || Arg_GetBool(args, 1);
    TextureLoadManager& manager = Manager();
    SetNumber(result, manager.LoadGroup(group, upload, manager.async) ? 0 : -1);
}

void texturegroup_unload(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t group = NamedGroup(args, "texturegroup_load(): Texture group %s not found\n");
    // An unknown name stops at the first test, so no manager is made for it. A group of the
    // default load type also ends as -1, because UnloadGroup refuses it.
    SetNumber(result, group >= 0 && Manager().UnloadGroup(group) ? 0 : -1);
}

void texturegroup_get_status(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    SetNumber(result, -1);
    const int32_t group = NamedGroup(args, "texturegroup_load(): Texture group %s not found\n");
    if (group < 0) return;
    // This path doesn't go through Manager(), so asking for a status never creates the manager. As
    // the group is known to exist here, the unknown status can only mean that there is no manager
    // yet.
    const int32_t status = TextureGroup_GetStatus(group);
    if (status == TEXTURE_GROUP_UNKNOWN)
        RunnerConsole->Output("texturegroup_load(): Texture group %s status can't be determined\n",
                              Arg_GetString(args, 0));
    SetNumber(result, status);
}

// Each optional argument that is left out keeps its current setting; only the first is always
// applied.
void texturegroup_set_mode(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    SetNumber(result, -1);
    TextureLoadManager& manager = Manager();
    // The script's flag is the reverse of the stored one: true turns automatic loading off and
    // false turns it on.
    manager.autoLoad = !Arg_GetBool(args, 0);
    if (argc > 1) {
        manager.debug = Arg_GetBool(args, 1);
        uint32_t& flags = DebugOverlay_State().flags;
        // Switching on sets both the general shown bit and the group text bit. Switching off
        // clears only the text bit, so anything else shown through the same flag word stays
        // visible.
        flags = manager.debug ? flags | DEBUG_FLAG_SHOWN | DEBUG_FLAG_TEXTURE_GROUP_TEXT
                              : flags & ~DEBUG_FLAG_TEXTURE_GROUP_TEXT;
    }
    if (argc < 3) return;
    const int32_t sprite = Arg_GetInt32(args, 2);
    // The reset comes before the test, so a sprite that doesn't exist drops the previous
    // placeholder instead of keeping it.
    manager.placeholderSprite = -1;
    if (Sprite_Exists(sprite))
        manager.placeholderSprite = sprite;
    else
        RunnerConsole->Output(
            "texturegroup_mode: Specified sprite %d does not exist, switching back to default\n",
            sprite);
}

// The group's list as an array of numbers; an unknown group gives an empty array. Exactly one
// argument, else the script error.
void GroupList(RValue* result, int32_t argc, RValue* args,
               std::vector<int32_t> TextureGroupInfo::*list, const char* needsName) {
    if (argc != 1) {
        Error_Report(needsName);
        return;
    }
    // An unknown name gives index -1, for which the table returns null, and the count then falls
    // to 0. The member pointer picks which of the group's four lists is copied.
    const TextureGroupInfo* group = TextureGroup_Get(GroupArg(args, 0));
    const int32_t count = group ? int32_t((group->*list).size()) : 0;
    // Only the number of each item is written below, so its kind is whatever ArrayResult_Make gave
    // it.
    RValueArray* array = ArrayResult_Make(result, count);
    for (int32_t i = 0; i < count; ++i)
        array->Item(i)->val = (group->*list)[size_t(i)];
}

// The values are texture ids once the page indices have been remapped, so they can be passed on to
// texture_prefetch or texture_flush.
void texturegroup_get_textures(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    GroupList(result, argc, args, &TextureGroupInfo::textures,
              "texturegroup_get_textures() - needs the name of the texture group");
}

void texturegroup_get_sprites(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    GroupList(result, argc, args, &TextureGroupInfo::sprites,
              "texturegroup_get_sprites() - needs the name of the texture group");
}

void texturegroup_get_fonts(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    GroupList(result, argc, args, &TextureGroupInfo::fonts,
              "texturegroup_get_fonts() - needs the name of the texture group");
}

void texturegroup_get_tilesets(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    GroupList(result, argc, args, &TextureGroupInfo::tilesets,
              "texturegroup_get_tilesets() - needs the name of the texture group");
}

void texturegroup_get_names(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Names come in table order and are not filtered, so the built-in "__VV__" groups that the
    // debug text hides are listed here.
    const int32_t count = TextureGroup_Count();
    RValueArray* array = ArrayResult_Make(result, count);
    for (int32_t i = 0; i < count; ++i)
        RValue_SetString(array->Item(i), TextureGroup_Get(i)->name);
}

void texture_prefetch(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Nothing later replaces this value, so the script gets -1 whether or not the pages were
    // fetched.
    SetNumber(result, -1);
    std::vector<int32_t> ids;
    int32_t group = -1;
    if (!TexturesOf(args, "texture_prefetch(): Texture group %s not found\n", &ids, &group)) return;
    for (int32_t id : ids) {
        TextureRecord* row = GR_Texture_Get(id, true, true, false, true);
        // Only a texture the row owns is prepared; a borrowed one belongs to another row.
        if (row && row->gpu && !row->borrowed) GR_Texture_Prepare(row->gpu);
        // The group comes from the row and not from the argument, so prefetching a single texture
        // by handle also refreshes the status of its group.
        if (row) TextureGroup_UpdateStatus(row->group);
    }
}

void texture_flush(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    SetNumber(result, -1);
    std::vector<int32_t> ids;
    int32_t group = -1;
    if (!TexturesOf(args, "texture_flush(): Texture group %s not found\n", &ids, &group)) return;
    TextureLoadManager& manager = Manager();
    // Requests are marked cancelled before any texture is released, so that a load still in the
    // queue is not left to bring back what is flushed below. The flag also covers the page
    // requests of the group.
    if (group >= 0) manager.CancelGroup(group, true);
    for (int32_t id : ids) {
        // For a single texture the group is -1 and the cancel works by id. It also marks requests
        // for the whole group the texture belongs to.
        if (group < 0) manager.CancelTexture(id, true);
        const TextureRecord* row = GR_Texture_GetEntry(id);
        if (row && row->gpu && !row->borrowed) GR_Texture_ReleaseGPU(row->gpu);
    }
}

void texture_is_ready(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    std::vector<int32_t> ids;
    int32_t group = -1;
    // A name or handle that can't be resolved starts the answer at false. Otherwise every page
    // must be ready: two resident pages out of three give 0, while a group with no pages gives 1.
    bool ready = TexturesOf(args, "texture_is_ready(): Texture group %s not found\n", &ids, &group);
    for (int32_t id : ids)
        ready = ready && Ready(id);
    SetNumber(result, ready ? 1 : 0);
}

void texture_debug_messages(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    SetNumber(result, -1);
    // Zero silences the messages, 1 reports textures that belong to a group, and 2 or more also
    // reports those without one.
    g_TextureDebugMessages = Arg_GetInt32(args, 0);
}

// The last number is the argument count. The two rows with -1 take optional arguments, so those
// functions test argc themselves.
const BuiltinFunction kRows[] = {
    {"texturegroup_load", texturegroup_load, -1},
    {"texturegroup_unload", texturegroup_unload, 1},
    {"texturegroup_get_status", texturegroup_get_status, 1},
    {"texturegroup_set_mode", texturegroup_set_mode, -1},
    {"texturegroup_get_names", texturegroup_get_names, 0},
    {"texturegroup_get_textures", texturegroup_get_textures, 1},
    {"texturegroup_get_sprites", texturegroup_get_sprites, 1},
    {"texturegroup_get_fonts", texturegroup_get_fonts, 1},
    {"texturegroup_get_tilesets", texturegroup_get_tilesets, 1},
    {"texture_prefetch", texture_prefetch, 1},
    {"texture_flush", texture_flush, 1},
    {"texture_is_ready", texture_is_ready, 1},
    {"texture_debug_messages", texture_debug_messages, 1},
};

} // namespace

// The functions have internal linkage, so scripts can reach them only through the rows registered
// here.
void TextureGroupBuiltins_AddRows() {
    Function_AddRows(kRows);
}
