// The asset and tag built-ins: assets by name and type, and the tags of assets.
#include <cstdlib>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/lib/assets/asset_builtins.h"
#include "runner/lib/assets/asset_names.h"
#include "runner/lib/assets/tag_store.h"

namespace {

// Looks up assets for scripts and keeps a list of tags per asset. A tag call checks its argument
// count, turns the asset argument into a key, finds the entry under that key, then reads the tag
// texts and swaps them for interned pointers. Entries hold those same pointers, so tags are
// matched by address. The two tag_get built-ins go the other way, walking all entries and
// unpacking each key into type and index. Results are set to false or an empty array before the
// checks, so early returns leave a defined value.
void F_asset_get_index(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Asset_GetRefByName(Arg_GetString(args, 0), result);
}

void F_asset_get_type(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t type = -1;
    if (args[0].Kind() == VALUE_REF) {
        // The upper 32 bits of a reference hold the asset flag and, in their low byte, the type. A
        // reference without the flag leaves the type at -1.
        auto tag = static_cast<uint32_t>(static_cast<uint64_t>(args[0].v64) >> 32);
        if (tag & REF_TAG_ASSET) type = static_cast<int32_t>(tag & 0xFF);
    } else {
        Asset_FindByName(Arg_GetString(args, 0), &type);
    }
    Result_SetReal(result, type);
}

// Fills the result with asset references of the type.
void SetRefs(RValue* result, const std::vector<std::pair<int32_t, int32_t>>& typeAndIndex) {
    // Each pair is type then index, so one array can mix types, as tag_get_asset_ids needs when it
    // is asked for type -1.
    RValueArray* array = Array_MakeNew(result);
    Array_SetLength(array, static_cast<int32_t>(typeAndIndex.size()));
    for (size_t i = 0; i < typeAndIndex.size(); ++i)
        Asset_SetRef(array->Item(static_cast<int32_t>(i)), typeAndIndex[i].first,
                     typeAndIndex[i].second);
}

void F_asset_get_ids(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t type = Arg_GetInt32(args, 0);
    std::vector<std::pair<int32_t, int32_t>> refs;
    for (int32_t index : Asset_GetIds(type))
        refs.emplace_back(type, index);
    SetRefs(result, refs);
}

// The shape of one tag built-in: its name in texts, the argument counts it accepts, where its
// tags and type arguments are.
struct TagCall {
    const char* name;
    // Both limits are inclusive and count the asset argument and the optional type.
    int32_t minArgs;
    int32_t maxArgs;
    // Zero-based: 2 when a tags argument sits between asset and type, 1 when the call takes no
    // tags.
    int32_t typePosition;
};

// The asset argument: false (after the type-required error) when a number comes without its type.
bool ResolveAsset(const TagCall& call, int32_t argc, RValue* args, int32_t* key) {
    int32_t index = -1;
    int32_t type = -1;
    bool typeGiven = argc > call.typePosition;
    const RValue* asset = &args[0];
    // A name brings its own type from the lookup, so a type argument is ignored here.
    if (asset->Kind() == VALUE_STRING) {
        index = Asset_FindByName(Arg_GetString(args, 0), &type);
    } else if (asset->Kind() == VALUE_REF) {
        index = asset->v32;
        // A type argument overrides the one packed in the reference; otherwise the byte above the
        // 32-bit index is used.
        type = typeGiven ? Arg_GetInt32(args, call.typePosition)
                         : static_cast<int32_t>(static_cast<uint64_t>(asset->v64) >> 32 & 0xFF);
    } else {
        index = Arg_GetInt32(args, 0);
        if (!typeGiven) {
            Error_Report("%s() - asset type argument is required", call.name);
            return false;
        }
        type = Arg_GetInt32(args, call.typePosition);
    }
    *key = index < 0 ? -1 : Tags_AssetKey(type, index);
    // True does not mean the asset exists: an unknown one gives key -1 without an error, and
    // callers must test for it.
    return true;
}

// The texts of the tags argument; false, after the console line, for a value of another kind.
bool ReadTags(const char* name, RValue* args, int32_t position, std::vector<const char*>* texts) {
    const RValue* v = &args[position];
    if (v->kind == VALUE_STRING) {
        texts->push_back(Arg_GetString(args, position));
        return true;
    }
    // Elements that are not strings are skipped silently, so the list can be shorter than the
    // array, or empty, and the answer is still true. The element texts are borrowed from the
    // array's strings, not copied.
    if (v->kind == VALUE_ARRAY) {
        if (!v->pRefArray || !v->pRefArray->items) {
            RunnerConsole->Output("%s: array parameter %d invalid\n", name, position + 1);
            return false;
        }
        for (int32_t i = 0; i < v->pRefArray->length; ++i) {
            const RValue* item = v->pRefArray->Item(i);
            if (item->kind == VALUE_STRING)
                texts->push_back(item->pRefString && item->pRefString->text ? item->pRefString->text
                                                                            : "");
        }
        return true;
    }
    RunnerConsole->Output("%s: parameter %d should be string or array of strings\n", name,
                          position + 1);
    return false;
}

// The interned tags of the texts in order, unknown ones dropped (or added, with add); false
// when some text was unknown.
bool ResolveTags(const std::vector<const char*>& texts, bool add, std::vector<const char*>* tags) {
    bool all = true;
    for (const char* text : texts) {
        // The interned pointer stands for the text from here on. Repeated texts give repeated
        // pointers, which asset_add_tags filters out itself.
        const char* tag = Tags_Intern(text, add);
        if (tag)
            tags->push_back(tag);
        else
            all = false;
    }
    return all;
}

// Compares addresses, not characters, so the tag must come from Tags_Intern; a raw argument text
// would not match even with equal letters.
bool Holds(const TagEntry* entry, const char* tag) {
    for (int32_t i = 0; i < entry->count; ++i)
        if (entry->tags[i] == tag) return true;
    return false;
}

bool WrongCount(const TagCall& call, int32_t argc) {
    if (argc >= call.minArgs && argc <= call.maxArgs) return false;
    Error_Report("%s() - wrong number of arguments", call.name);
    return true;
}

void F_asset_add_tags(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const TagCall call{"asset_add_tags", 2, 3, 2};
    Result_SetBool(result, false);
    int32_t key;
    // The order matters: the count is checked before arguments are read, and the key is set only
    // when ResolveAsset answers true.
    if (WrongCount(call, argc) || !ResolveAsset(call, argc, args, &key) || key < 0) return;
    TagEntry* entry = Tags_Entry(key, true);
    std::vector<const char*> texts, tags;
    if (!ReadTags(call.name, args, 1, &texts)) return;
    ResolveTags(texts, true, &tags);
    // An upper bound, as it also counts repeated tags and ones already held. With 2 held and 3
    // given, one of them held, room is made for 5 and 4 are used.
    int32_t needed = entry->count + static_cast<int32_t>(tags.size());
    if (entry->capacity < needed) {
        auto* grown = static_cast<const char**>(
            std::calloc(static_cast<size_t>(needed), sizeof(const char*)));
        for (int32_t i = 0; i < entry->count; ++i)
            grown[i] = entry->tags[i];
        // The entry owns only the pointer array; the interned texts it points at are carried over
        // and must not be freed here.
        std::free(entry->tags);
        entry->tags = grown;
        entry->capacity = needed;
    }
    int32_t before = entry->count;
    // Holds sees the tags appended earlier in this loop, so a tag given twice is stored once.
    // asset_remove_tags relies on there being no duplicates.
    for (const char* tag : tags)
        if (!Holds(entry, tag)) entry->tags[entry->count++] = tag;
    Result_SetBool(result, entry->count > before);
}

// The tag entry of the call's asset when it has one; null after a wrong count or an unknown
// asset, and for an asset never tagged.
TagEntry* KnownEntry(const TagCall& call, int32_t argc, RValue* args) {
    int32_t key;
    if (WrongCount(call, argc) || !ResolveAsset(call, argc, args, &key)) return nullptr;
    // Passing false looks the entry up without asking for a new one, so queries do not start
    // tagging an asset.
    return key < 0 ? nullptr : Tags_Entry(key, false);
}

void F_asset_remove_tags(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const TagCall call{"asset_remove_tags", 2, 3, 2};
    Result_SetBool(result, false);
    TagEntry* entry = KnownEntry(call, argc, args);
    std::vector<const char*> texts, tags;
    if (!entry || !ReadTags(call.name, args, 1, &texts)) return;
    // Unknown texts are dropped rather than interned; no entry can hold them, so there is nothing
    // to remove.
    ResolveTags(texts, false, &tags);
    bool removed = false;
    for (const char* tag : tags) {
        for (int32_t i = 0; i < entry->count; ++i) {
            if (entry->tags[i] != tag) continue;
            // The last tag fills the hole, so order is not kept: removing B from A, B, C, D leaves
            // A, D, C. The entry itself stays even when its count reaches 0.
            entry->tags[i] = entry->tags[--entry->count];
            removed = true;
            break;
        }
    }
    Result_SetBool(result, removed);
}

// With Every, one text that was never interned makes the answer false; without it, such texts are
// ignored. For an asset holding only A, asking for A and an unknown Z gives false with Every and
// true without. An empty list gives true with Every and false without, provided the asset has an
// entry.
template <bool Every>
void F_AssetHas(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const TagCall call{Every ? "asset_has_tag" : "asset_has_any_tag", 2, 3, 2};
    Result_SetBool(result, false);
    TagEntry* entry = KnownEntry(call, argc, args);
    std::vector<const char*> texts, tags;
    if (!entry || !ReadTags("asset_has_tag", args, 1, &texts)) return;
    bool allKnown = ResolveTags(texts, false, &tags);
    if (Every) {
        bool has = allKnown;
        for (const char* tag : tags)
            has = has && Holds(entry, tag);
        Result_SetBool(result, has);
        return;
    }
    bool any = false;
    for (const char* tag : tags)
        any = any || Holds(entry, tag);
    Result_SetBool(result, any);
}

void F_asset_clear_tags(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const TagCall call{"asset_clear_tags", 1, 2, 1};
    Result_SetBool(result, false);
    TagEntry* entry = KnownEntry(call, argc, args);
    if (!entry) return;
    // The pointer array and its capacity are kept for later tags. Since the entry remains,
    // clearing it again still answers true, while an asset without an entry answers false.
    entry->count = 0;
    Result_SetBool(result, true);
}

void F_asset_get_tags(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const TagCall call{"asset_get_tags", 1, 2, 1};
    RValueArray* array = Array_MakeNew(result);
    TagEntry* entry = KnownEntry(call, argc, args);
    if (!entry) return;
    // Tags come out in stored order, which earlier removals may have changed.
    Array_SetLength(array, entry->count);
    for (int32_t i = 0; i < entry->count; ++i)
        RValue_InitString(array->Item(i), entry->tags[i]);
}

bool HoldsAny(const TagEntry* entry, const std::vector<const char*>& tags) {
    for (const char* tag : tags)
        if (Holds(entry, tag)) return true;
    return false;
}

void F_tag_get_assets(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Array_MakeNew(result);
    if (argc != 1) {
        Error_Report("tag_get_assets() - wrong number of arguments");
        return;
    }
    std::vector<const char*> texts, tags;
    if (!ReadTags("tag_get_assets", args, 0, &texts)) return;
    ResolveTags(texts, false, &tags);
    // With no known tag nothing can match, so the walk over the entries is skipped and the array
    // stays empty.
    if (tags.empty()) return;
    std::vector<const char*> names;
    for (auto& [key, entry] : Tags_Entries()) {
        if (!HoldsAny(entry, tags)) continue;
        // A key holds the type in its top 8 bits and the index in the low 24: 0x03000005 is type
        // 3, index 5. Assets for which no name is found are left out.
        if (const char* name = Asset_GetName(
                key & 0xFFFFFF, static_cast<int32_t>(static_cast<uint32_t>(key) >> 24)))
            names.push_back(name);
    }
    Array_SetLength(array, static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        RValue_InitString(array->Item(static_cast<int32_t>(i)), names[i]);
}

void F_tag_get_asset_ids(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // Gives the early returns an empty array; on success SetRefs makes the result array anew.
    Array_MakeNew(result);
    if (argc != 2) {
        Error_Report("tag_get_asset_ids() - wrong number of arguments");
        return;
    }
    std::vector<const char*> texts, tags;
    if (!ReadTags("tag_get_asset_ids", args, 0, &texts)) return;
    int32_t type = Arg_GetInt32(args, 1);
    ResolveTags(texts, false, &tags);
    std::vector<std::pair<int32_t, int32_t>> refs;
    for (auto& [key, entry] : Tags_Entries()) {
        // The cast to unsigned keeps the shift from copying the sign bit, so a key with its top
        // bit set still gives a type from 128 to 255.
        auto keyType = static_cast<int32_t>(static_cast<uint32_t>(key) >> 24);
        // Type -1 accepts every type. An asset is listed once however many of the tags it holds.
        if ((type != -1 && keyType != type) || !HoldsAny(entry, tags)) continue;
        refs.emplace_back(keyType, key & 0xFFFFFF);
    }
    SetRefs(result, refs);
}

// One template serves two rows: true asks for all the tags, false for at least one.
const BuiltinFunction kRows[] = {
    {"asset_get_index", Builtin_Fixed<1, F_asset_get_index>, 1},
    {"asset_get_type", Builtin_Fixed<1, F_asset_get_type>, 1},
    {"asset_get_ids", Builtin_Fixed<1, F_asset_get_ids>, 1},
    {"asset_add_tags", Builtin_Fixed<3, F_asset_add_tags>, 2},
    {"asset_remove_tags", Builtin_Fixed<3, F_asset_remove_tags>, 2},
    {"asset_has_tags", Builtin_Fixed<3, F_AssetHas<true>>, 2},
    {"asset_has_any_tag", Builtin_Fixed<3, F_AssetHas<false>>, 2},
    {"asset_clear_tags", Builtin_Fixed<2, F_asset_clear_tags>, 1},
    {"asset_get_tags", Builtin_Fixed<2, F_asset_get_tags>, 1},
    {"tag_get_assets", Builtin_Fixed<1, F_tag_get_assets>, 1},
    {"tag_get_asset_ids", Builtin_Fixed<2, F_tag_get_asset_ids>, 2},
};

} // namespace

void AssetBuiltins_AddRows() {
    Function_AddRows(kRows);
}
