// The built-ins that make nine-slice structs and attach them to sprites or fetch them.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_builtins.h"

namespace {

using A = RValue*;

// Creates nine-slice objects for scripts and moves them between script values and sprites. The
// getter and the setter put -1 in the result before they check anything, so each early return
// hands that back. ObjectResult releases the old result before it writes the object over it. The
// functions become callable through kRows once InitSpriteNineSliceFunctions has run.
void ObjectResult(RValue* result, VVObjectBase* object) {
    RValue_Free(result);
    result->pObj = object;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
}

void sprite_nineslice_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A) {
    ObjectResult(result, new CNineSliceData());
}

void sprite_get_nineslice(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, A a) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        Error_Report(
            "Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
        return;
    }
    const int32_t index =
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false);
    CSprite* s = Sprite_Get(index);
    // An unknown sprite is reported on the console and the script carries on with -1.
    if (!s) {
        RunnerConsole->Output("Sprite id %d not found\n", index);
        return;
    }
    // Reading creates: a sprite without nine-slice data gets a fresh object here, so the script
    // receives the very object attached to the sprite and not a loose one.
    if (!s->nineSlice) s->SetNineSlice(new CNineSliceData());
    ObjectResult(result, s->nineSlice);
}

void sprite_set_nineslice(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, A a) {
    Result_SetReal(result, -1);
    if (argc != 2) {
        Error_Report("Invalid number of arguments passed to sprite_set_nineslice() - should be "
                     "2 arguments");
        return;
    }
    const int32_t index =
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false);
    CSprite* s = Sprite_Get(index);
    if (!s) {
        RunnerConsole->Output("Sprite id %d not found\n", index);
        return;
    }
    // A nine-slice object is attached, a plain -1 detaches the current one, and anything else
    // prints a message and changes nothing. The object's kind is tested before the static_cast,
    // which checks nothing itself.
    const RValue& value = a[1];
    if (value.Kind() == VALUE_OBJECT && value.pObj && value.pObj->kind == OBJECT_KIND_NINESLICE)
        s->SetNineSlice(static_cast<CNineSliceData*>(value.pObj));
    else if (value.Kind() != VALUE_OBJECT && RValue_ToInt32(&value) == -1)
        s->SetNineSlice(nullptr);
    else
        RunnerConsole->Output("Invalid second argument passed to sprite_set_nineslice() - "
                              "should be a nineslice object\n");
}

// The last column is the argument count and matches the argc tests above.
const BuiltinFunction kRows[] = {
    {"sprite_get_nineslice", sprite_get_nineslice, 1},
    {"sprite_set_nineslice", sprite_set_nineslice, 2},
    {"sprite_nineslice_create", sprite_nineslice_create, 0},
};

} // namespace

void InitSpriteNineSliceFunctions() {
    Function_AddRows(kRows);
}
