// The built-ins that make, reload and delete sprites at run time.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_builtins.h"
#include "runner/draw/state/graphic_functions.h"

namespace {

using A = RValue*;

// An index of -1 stands for no sprite in the references that these built-ins return.
void SpriteResult(RValue* result, int32_t index) {
    RValue_SetRef(result, INSTANCE_REF_SPRITE, index);
}

// The index of a sprite argument; the invalid-reference error for a slot without a sprite.
int32_t SpriteArg(A a, int32_t position) {
    // Sprite_Exists is handed over as the test for the slot. The callers still look the sprite up
    // themselves afterwards and handle a missing one.
    return Arg_GetHandleValidated(a, position, INSTANCE_REF_SPRITE, Sprite_Exists, false, false);
}

// Script numbers count as true only above zero, so 0.5 is true while 0 and -1 are false.
bool Flag(A a, int32_t position) {
    return Arg_GetReal(a, position) > 0.0;
}

// Gives -1 when the name is null, when the file is in neither the save area nor the bundle, or
// when it fails to load. For an address the new index comes back without a look at the load's
// outcome.
void sprite_add(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const char* name = Arg_GetString(a, 0);
    SpriteResult(result, Sprite_Add(name, Arg_GetInt32(a, 1), Flag(a, 2), Flag(a, 3),
                                    Arg_GetInt32(a, 4), Arg_GetInt32(a, 5)));
}

// The replacement's outcome as a sprite reference: 1 loaded, 0 failed, -1 no sprite.
void sprite_replace(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    // The index is checked again below, because Sprite_Replace would put a new sprite into an
    // empty slot, whereas the script call must only reload an existing one.
    const int32_t index = SpriteArg(a, 0);
    if (!Sprite_Exists(index)) {
        SpriteResult(result, -1);
        return;
    }
    const char* name = Arg_GetString(a, 1);
    // The bool that comes back is turned into the index of the reference, true to 1 and false to
    // 0. An address gives 0 here, since Sprite_Replace returns false on that path. Precise
    // collision is asked for, while Sprite_Add uses the rectangle kind.
    SpriteResult(result, Sprite_Replace(index, name, Arg_GetInt32(a, 2), SPRITE_COLLISION_PRECISE,
                                        Flag(a, 3), Flag(a, 4), Arg_GetInt32(a, 5),
                                        Arg_GetInt32(a, 6)));
}

// Gives 1 after a deletion and -1 when the slot holds no sprite. The existence test comes first so
// that the two outcomes stay apart.
void sprite_delete(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const int32_t index = SpriteArg(a, 0);
    Result_SetReal(result, Sprite_Exists(index) ? double(Sprite_Delete(index)) : -1.0);
}

// The kind refusals of assign and merge, destination first; true when refused.
bool RefusedKinds(const char* name, const CSprite* destination, const CSprite* source) {
    // Both vector tests come before both skeleton tests. A skeleton destination with a vector
    // source is therefore reported for its vector source, and two vector sprites are reported for
    // the destination.
    const char* text = destination->kind == SPRITE_KIND_VECTOR
                           ? "%s: not supported for vector sprites - destination sprite is a "
                             "vector sprite"
                       : source->kind == SPRITE_KIND_VECTOR
                           ? "%s: not supported for vector sprites - source sprite is a vector "
                             "sprite"
                       : destination->kind == SPRITE_KIND_SKELETON
                           ? "%s: not supported for skeleton based sprites - destination sprite "
                             "is a skeleton sprite"
                       : source->kind == SPRITE_KIND_SKELETON
                           ? "%s: not supported for skeleton based sprites - source sprite is a "
                             "skeleton sprite"
                           : nullptr;
    // Each text has one %s, which takes the name of the calling built-in.
    if (text) Error_Report(text, name);
    return text != nullptr;
}

// Vector and skeleton sprites are turned away before Sprite_Duplicate runs, so a refused call
// takes no new slot in the table.
void sprite_duplicate(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const int32_t index = SpriteArg(a, 0);
    const CSprite* s = Sprite_Get(index);
    if (!s) {
        SpriteResult(result, -1);
        return;
    }
    if (s->kind == SPRITE_KIND_VECTOR) {
        Error_Report("sprite_duplicate: not supported for vector sprites");
        return;
    }
    if (s->kind == SPRITE_KIND_SKELETON) {
        Error_Report("sprite_duplicate: not supported for skeleton based sprites");
        return;
    }
    SpriteResult(result, Sprite_Duplicate(index));
}

void sprite_assign(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    // The destination is read before the source, so its argument is the first to be validated.
    const int32_t to = SpriteArg(a, 0), from = SpriteArg(a, 1);
    const CSprite *destination = Sprite_Get(to), *source = Sprite_Get(from);
    if (!destination || !source) {
        Error_Report("Cannot assign to or from non-existing sprite");
        return;
    }
    // Both pointers must be non-null here, because RefusedKinds reads the kind of each without a
    // test.
    if (RefusedKinds("sprite_assign", destination, source)) return;
    // The destination keeps its own index and name, which Sprite_Assign binds again after the
    // copy. Assigning a sprite to itself copies nothing and still succeeds.
    if (!Sprite_Assign(to, from)) Error_Report("Error assigning a sprite.");
}

// Works on the destination in place, so its index stays the same and script references to it
// remain good.
void sprite_merge(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    CSprite* destination = Sprite_Get(SpriteArg(a, 0));
    const CSprite* source = Sprite_Get(SpriteArg(a, 1));
    if (!destination || !source) {
        Error_Report("Cannot merge to or from non-existing sprite");
        return;
    }
    if (RefusedKinds("sprite_merge", destination, source)) return;
    destination->AddFromSprite(*source);
    // Instances showing the destination have boxes worked out from its earlier state, so they are
    // flagged for a new one.
    Sprite_MarkInstancesDirty(destination->index);
}

void sprite_set_alpha_from_sprite(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    CSprite* s = Sprite_Get(SpriteArg(a, 0));
    const CSprite* source = Sprite_Get(SpriteArg(a, 1));
    // A missing sprite ends the call without a message of its own, unlike in assign and merge.
    if (!s || !source) return;
    // The test is for the bitmap kind, so skeleton sprites are turned away here as well as vector
    // ones.
    if (s->kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite "
                     "to change is a vector sprite");
        return;
    }
    if (source->kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite "
                     "to derive transparency from is a vector sprite");
        return;
    }
    s->SetAlphaFromSprite(*source);
}

// The argument count stands twice in a row and both must agree with what the function reads:
// sprite_replace reads positions 0 to 6, hence 7.
const BuiltinFunction kRows[] = {
    {"sprite_duplicate", Builtin_Fixed<1, sprite_duplicate>, 1},
    {"sprite_assign", Builtin_Fixed<2, sprite_assign>, 2},
    {"sprite_merge", Builtin_Fixed<2, sprite_merge>, 2},
    {"sprite_set_alpha_from_sprite", Builtin_Fixed<2, sprite_set_alpha_from_sprite>, 2},
    {"sprite_add", Builtin_Fixed<6, sprite_add>, 6},
    {"sprite_replace", Builtin_Fixed<7, sprite_replace>, 7},
    {"sprite_delete", Builtin_Fixed<1, sprite_delete>, 1},
};

} // namespace

// The functions above have internal linkage, so scripts reach them through the rows registered
// here.
void InitSpriteRuntimeFunctions() {
    Function_AddRows(kRows);
}
