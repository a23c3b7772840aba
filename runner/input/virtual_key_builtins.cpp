// virtual_key_add, virtual_key_show, virtual_key_hide and virtual_key_delete: handles are the
// slot's index + 1.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/input/virtual_keys.h"

namespace {

// The slot of a handle, or -1 after reporting an illegal one.
int32_t Slot(RValue* args) {
    // Handle 1 is slot 0, so 0 and negative handles fall below the range. The upper limit is the
    // table's current count, which a loaded game can lower.
    const int32_t index = Arg_GetInt32(args, 0) - 1;
    if (index < 0 || index >= g_VirtualKeys.count) {
        Error_Report("Illegal virtual key handle");
        return -1;
    }
    return index;
}

void virtual_key_add(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t x = Arg_GetInt32(args, 0), y = Arg_GetInt32(args, 1);
    const int32_t w = Arg_GetInt32(args, 2), h = Arg_GetInt32(args, 3);
    const int32_t key = Arg_GetInt32(args, 4);
    const int32_t index = VirtualKey_FindFree();
    if (index < 0) {
        // A full table gives -1, which Slot would turn into -2 and report as illegal if the script
        // used it as a handle.
        Result_SetReal(result, -1);
        return;
    }
    VirtualKey& k = g_VirtualKeys.slots[index];
    k.left = x;
    k.top = y;
    k.width = w;
    k.height = h;
    // The right and bottom edges lie just outside the key: x 10 with width 50 gives 60, and the
    // hit test accepts 10 to 59.
    k.right = x + w;
    k.bottom = y + h;
    k.key = key;
    // Replaces all flags, so a new key starts hidden. It can be hit at once, because the hit test
    // asks only for the in-use bit.
    k.flags = VIRTUAL_KEY_IN_USE;
    k.reserved[0] = k.reserved[1] = 0;
    // A reused slot may still hold an old button; the update looks at the button when the key code
    // is 0.
    k.button = 0;
    Result_SetReal(result, index + 1);
}

void virtual_key_show(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t index = Slot(args);
    // A negative index means that Slot has already reported the handle, so nothing more is done.
    if (index >= 0) g_VirtualKeys.slots[index].flags |= VIRTUAL_KEY_VISIBLE;
}

void virtual_key_hide(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t index = Slot(args);
    // Clears the visible bit alone: the key keeps its slot and still reacts to pointers.
    if (index >= 0) g_VirtualKeys.slots[index].flags &= ~VIRTUAL_KEY_VISIBLE;
}

void virtual_key_delete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t index = Slot(args);
    // The slot becomes free, so a later virtual_key_add can return the same handle for a different
    // key.
    if (index >= 0) VirtualKey_Delete(index);
}

const BuiltinFunction kRows[] = {
    {"virtual_key_add", Builtin_Fixed<5, virtual_key_add>, 5},
    {"virtual_key_show", Builtin_Fixed<1, virtual_key_show>, 1},
    {"virtual_key_hide", Builtin_Fixed<1, virtual_key_hide>, 1},
    {"virtual_key_delete", Builtin_Fixed<1, virtual_key_delete>, 1},
};

} // namespace

void VirtualKeyBuiltins_AddRows() {
    Function_AddRows(kRows);
}
