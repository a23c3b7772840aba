// Global built-in variables of the running code's arguments, and the constants.
#include "runner/code/objects/script_arguments.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_builtins.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/events/current_event.h"
#include "runner/run/loader/game_header.h"

#include <bit>

namespace {

// Provides the built-in variables for the running code's arguments, along with the debug flag and
// constant values such as undefined and infinity. Each getter fills the result it is given, and
// the table at the end ties names to getters and setters. Argument access goes through
// ArgumentCell, which looks at the current argument globals on every call, so results follow
// whichever code is running.
constexpr int32_t kNamedArguments = 16;

// The cell of argument n when the running code was given it, else null. Writes never reach
// past the array the caller passed.
RValue* ArgumentCell(int32_t n) {
    if (!g_CurrentArguments || n < 0 || n >= g_CurrentArgumentCount) return nullptr;
    return &g_CurrentArguments[n];
}

// Reads one named argument. An argument that was not passed reads as undefined here, while the
// same read through the indexed form raises an error.
template <int32_t N> bool GV_ArgumentN(VVObjectBase* self, int32_t index, RValue* out) {
    RValue* cell = ArgumentCell(N);
    if (!cell) {
        RValue_SetUndefined(out);
        return true;
    }
    // The result may still own an earlier value, so it is released and marked unset before the
    // indexed read fills it.
    RValue_Free(out);
    RValue_InitUnset(out);
    return RValue_GetIndexed(out, cell, self, index, false, false);
}

template <int32_t N> bool SV_ArgumentN(VVObjectBase* self, int32_t index, const RValue* value) {
    RValue* cell = ArgumentCell(N);
    // Assigning to an argument that was not passed stores nothing and reports failure by the
    // return value alone.
    if (!cell) return false;
    RValue_SetIndexed(cell, value, self, index);
    return true;
}

bool GV_Argument(VVObjectBase*, int32_t index, RValue* out) {
    // The index is limited by the number of arguments passed and not by the sixteen names, so with
    // 20 arguments index 19 can be read.
    RValue* cell = ArgumentCell(index);
    if (!cell) {
        Error_Report("illegal access of argument, argument is not provided to script");
        return false;
    }
    RValue_Free(out);
    RValue_CopyInto(out, cell);
    return true;
}

bool SV_Argument(VVObjectBase*, int32_t index, const RValue* value) {
    // A write with an index outside 0 to 15 goes to argument 0, and fails if the code was given no
    // arguments. Reads have no such fallback.
    RValue* cell = ArgumentCell(index >= 0 && index < kNamedArguments ? index : 0);
    if (!cell) return false;
    *cell = *value;
    return true;
}

bool GV_ArgumentCount(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_CurrentArgumentCount);
    return true;
}

bool GV_ArgumentRelative(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_ArgumentRelative ? 1.0 : 0.0);
    return true;
}

// Bit 0 of the header's debug flag byte; before the header is read, its debug setting.
bool GV_DebugMode(VVObjectBase*, int32_t, RValue* out) {
    const bool flag = g_GameHeader.header ? (g_GameHeader.header[0] & 1) != 0 : g_GameHeader.debug;
    // The sense is inverted: a set flag reads as 0 and a clear one as 1.
    InstanceBuiltin_Real(out, flag ? 0.0 : 1.0);
    return true;
}

// Makes a constant pointer value from the template argument: -1 sets all 64 bits, and 0 is the
// null pointer.
template <int64_t Payload> bool GV_Pointer(VVObjectBase*, int32_t, RValue* out) {
    // The old value is released while its kind is still intact, since the lines below overwrite
    // the fields that describe it.
    RValue_Free(out);
    out->v64 = Payload;
    out->flags = 0;
    out->kind = VALUE_PTR;
    return true;
}

bool GV_Undefined(VVObjectBase*, int32_t, RValue* out) {
    RValue_SetUndefined(out);
    return true;
}

// The number is given as its IEEE 754 bit pattern, which fixes the exact bits of the result: a
// quiet NaN for one row and positive infinity for the other.
template <uint64_t Bits> bool GV_RealBits(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, std::bit_cast<double>(Bits));
    return true;
}

// Each row holds a name, a getter and a setter. A null in the last place means the variable has no
// setter, as with argument_count. The sixteen numbered rows match kNamedArguments, so the two must
// change together.
constexpr InstanceBuiltinRow kRows[] = {
    {"argument_relative", GV_ArgumentRelative, nullptr},
    {"argument", GV_Argument, SV_Argument},
    {"argument0", GV_ArgumentN<0>, SV_ArgumentN<0>},
    {"argument1", GV_ArgumentN<1>, SV_ArgumentN<1>},
    {"argument2", GV_ArgumentN<2>, SV_ArgumentN<2>},
    {"argument3", GV_ArgumentN<3>, SV_ArgumentN<3>},
    {"argument4", GV_ArgumentN<4>, SV_ArgumentN<4>},
    {"argument5", GV_ArgumentN<5>, SV_ArgumentN<5>},
    {"argument6", GV_ArgumentN<6>, SV_ArgumentN<6>},
    {"argument7", GV_ArgumentN<7>, SV_ArgumentN<7>},
    {"argument8", GV_ArgumentN<8>, SV_ArgumentN<8>},
    {"argument9", GV_ArgumentN<9>, SV_ArgumentN<9>},
    {"argument10", GV_ArgumentN<10>, SV_ArgumentN<10>},
    {"argument11", GV_ArgumentN<11>, SV_ArgumentN<11>},
    {"argument12", GV_ArgumentN<12>, SV_ArgumentN<12>},
    {"argument13", GV_ArgumentN<13>, SV_ArgumentN<13>},
    {"argument14", GV_ArgumentN<14>, SV_ArgumentN<14>},
    {"argument15", GV_ArgumentN<15>, SV_ArgumentN<15>},
    {"argument_count", GV_ArgumentCount, nullptr},
    {"debug_mode", GV_DebugMode, nullptr},
    {"pointer_invalid", GV_Pointer<-1>, nullptr},
    {"pointer_null", GV_Pointer<0>, nullptr},
    {"undefined", GV_Undefined, nullptr},
    {"NaN", GV_RealBits<0x7FF8000000000000ull>, nullptr},
    {"infinity", GV_RealBits<0x7FF0000000000000ull>, nullptr},
};

} // namespace

// The count is computed from the array, so adding a row needs no second edit.
const InstanceBuiltinGroup g_GlobalArgumentRows{kRows, sizeof kRows / sizeof kRows[0]};
