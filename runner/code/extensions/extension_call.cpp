// Calls of bound extension exports. Plain exports take up to 4 arguments in any mix of reals and
// texts, or up to 16 reals. Under the System V calling convention reals travel in the vector
// registers and texts in the integer registers, each in their own order, so an export is called
// with its reals first and its texts after them, whatever order it declares them in.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/code/extensions/extension_functions.h"
#include "runner/code/extensions/extension_records.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/objects/handler_call.h"
#include "runner/core/objects/script_function.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

#include <array>
#include <utility>

namespace {

// Calls a bound export whose signature is known only at run time. Extension_Call turns a function
// id into a bound index, and Extension_CallDLL sorts the script's arguments into an array of reals
// and an array of texts, then picks a ready-made caller by the two counts. That caller is a
// template instance which casts the code address to the matching function type. Exports with the
// built-in handler's signature skip the sorting and get the script values as they are.
template <typename T, size_t> using Repeat = T;

// A common shape for the callers, so that instances for different argument counts fit in one
// array.
template <typename R>
using Caller = R (*)(void* code, const double* reals, const char* const* texts);

// The index packs serve to repeat the types and to pick the array elements. With D = 0, 1 and P =
// 0 the export is called as R(double, double, const char*) with reals[0], reals[1] and texts[0].
template <typename R, size_t... D, size_t... P>
R Invoke(void* code, const double* reals, const char* const* texts, std::index_sequence<D...>,
         std::index_sequence<P...>) {
    using Export = R (*)(Repeat<double, D>..., Repeat<const char*, P>...);
    return reinterpret_cast<Export>(code)(reals[D]..., texts[P]...);
}

// Takes plain counts instead of index packs, so that Row can name an instance for a given pair of
// counts and take its address.
template <typename R, size_t NR, size_t NP>
R CallWith(void* code, const double* reals, const char* const* texts) {
    return Invoke<R>(code, reals, texts, std::make_index_sequence<NR>{},
                     std::make_index_sequence<NP>{});
}

// Entry n of the row calls with n reals and NP texts.
template <typename R, size_t NP, size_t... NR>
constexpr std::array<Caller<R>, sizeof...(NR)> Row(std::index_sequence<NR...>) {
    return {&CallWith<R, NR, NP>...};
}

// [texts][reals] for at most 4 arguments; the all-real row goes to 16.
template <typename R> struct Callers {
    // Seventeen entries, because index 0 stands for an export without arguments and index 16 for
    // the longest one.
    static constexpr std::array<Caller<R>, 17> kReals = Row<R, 0>(std::make_index_sequence<17>{});
    static constexpr std::array<std::array<Caller<R>, 5>, 5> kMixed = {
        Row<R, 0>(std::make_index_sequence<5>{}), Row<R, 1>(std::make_index_sequence<5>{}),
        Row<R, 2>(std::make_index_sequence<5>{}), Row<R, 3>(std::make_index_sequence<5>{}),
        Row<R, 4>(std::make_index_sequence<5>{})};

    // The counts index the tables unchecked, so the caller must keep them in range. Two reals and
    // one text use kMixed[1][2]; nine reals and no text use kReals[9].
    static R Call(void* code, int32_t realCount, int32_t textCount, const double* reals,
                  const char* const* texts) {
        if (textCount == 0) return kReals[size_t(realCount)](code, reals, texts);
        return kMixed[size_t(textCount)][size_t(realCount)](code, reals, texts);
    }
};

bool ReadsAsReal(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
           kind == VALUE_REF;
}

// A pointer value is passed through as it is, a string gives its text, and other kinds give null,
// so an export can receive null where it declares a text.
const char* PointerOf(const RValue& arg) {
    if (arg.Kind() == VALUE_PTR) return static_cast<const char*>(arg.ptr);
    if (arg.Kind() == VALUE_STRING) return arg.pRefString ? arg.pRefString->text : nullptr;
    return nullptr;
}

} // namespace

void Extension_CallDLL(VVObjectBase* self, VVObjectBase* other, int32_t boundIndex, int32_t argc,
                       RValue* args, RValue* result) {
    // The result is set before the checks below, so that each early return leaves a real 0 for the
    // script.
    RealResult(result, 0);
    const auto& bound = g_Extensions.bound;
    if (boundIndex < 0 || size_t(boundIndex) >= bound.size()) return;
    const DLL_RFunction* record = bound[size_t(boundIndex)].get();
    if (!record || !record->module) return;
    if (record->callType == EXTENSION_CALL_BUILTIN) {
        Handler_Call(reinterpret_cast<BuiltinHandler>(record->code), record->argumentCount, result,
                     self, other, argc, args);
        return;
    }
    // Reached by plain exports alone. The count must match exactly, since the caller is chosen
    // from it and the export would otherwise read registers nobody filled.
    if (argc != record->argumentCount || g_RunnerSettings.extensionCallsOff) return;
    double reals[16] = {};
    const char* texts[4] = {};
    int32_t realCount = 0;
    int32_t textCount = 0;
    for (int32_t i = 0; i < argc && i < 16; ++i) {
        if (record->argumentIsString[i]) {
            if (textCount == 4) return;
            texts[textCount++] = PointerOf(args[i]);
        } else {
            // A kind that does not read as a real, such as a string, is passed as 0.0 and still
            // takes its place among the reals.
            reals[realCount++] = ReadsAsReal(args[i].Kind()) ? Arg_GetReal(args, i) : 0.0;
        }
    }
    // Keeps the pair inside kMixed, whose rows end at 4 reals. One text with 3 reals passes; one
    // text with 4 reals makes 5 and leaves the result at 0.
    if (textCount > 0 && realCount + textCount > 4) return;
    if (record->returnsString) {
        const char* text =
            Callers<const char*>::Call(record->code, realCount, textCount, reals, texts);
        RValue_SetString(result, text); // a null text gives a string without text
        return;
    }
    RealResult(result, Callers<double>::Call(record->code, realCount, textCount, reals, texts));
}

// True means that the id has an entry, not that the export ran: an entry whose binding failed
// holds index -1, which Extension_CallDLL turns into a result of 0.
bool Extension_Call(VVObjectBase* self, VVObjectBase* other, int32_t id, int32_t argc, RValue* args,
                    RValue* result) {
    if (id < 0 || size_t(id) >= g_Extensions.entryKind.size()) return false;
    if (g_Extensions.entryKind[size_t(id)] != EXTENSION_ENTRY_BOUND) return false;
    Extension_CallDLL(self, other, g_Extensions.boundIndex[size_t(id)], argc, args, result);
    return true;
}
