// CConfigurableTimeSource::Reconfigure: the checks of a source's settings, the period in
// microseconds or frames, and the kept callback and argument copy.
#include <cmath>

#include "runner/code/objects/rvalue_callable.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/lib/time/time_source.h"
#include "runner/lib/time/time_source_callback.h"

namespace {

// Checks and stores the settings of a time source and takes over its callback and arguments.
// Reconfigure tests the callback, arguments, repetitions and expiry before it changes a field,
// then converts the period, lets go of the old callback and keeps the new one with a private copy
// of the argument array. A method is held through a proxy and the array through its owner, both in
// the global object container, until ReleaseCallback takes them out.
constexpr double kMinSeconds = 0.000001;
// The literal rounds to 9223372036854774784, the largest double below 2^63 and the same value as
// kClippedPeriod. A larger count, infinity included, has no defined conversion to int64_t, so
// PeriodCount returns the clipped value instead.
constexpr double kLargestPeriod = 9.223372036854775e18;
constexpr int64_t kClippedPeriod = 0x7FFFFFFFFFFFFC00;

// Moves the payload without touching its count; the source becomes undefined.
void MoveValue(RValue* destination, RValue* source) {
    destination->v64 = source->v64;
    destination->flags = source->flags;
    destination->kind = source->kind;
    // The source must forget the payload; otherwise two values would stand for one count and it
    // could be released twice.
    RValue_InitUndefined(source);
}

int64_t PeriodCount(double period, bool frames) {
    double minimum = frames ? 1.0 : kMinSeconds;
    // NaN compares false with everything, hence its own test. In seconds 0.5 gives 500000 and 0
    // gives 1; in frames 2.9 is cut to 2 and 0 gives 1.
    double p = std::isnan(period) || period < minimum ? minimum : period;
    double count = frames ? p : p * 1000000.0;
    if (count > kLargestPeriod) return kClippedPeriod;
    return static_cast<int64_t>(count);
}

// A private array holding counted copies of the source's elements.
RValueArray* CopyArguments(RValueArray* source) {
    RValueArray* copy = Array_Create();
    if (source->length > 0 && Array_SetLength(copy, source->length)) {
        GCOwner_Push(copy->owner);
        for (int32_t i = 0; i < source->length; ++i)
            RValue_Copy(copy->Item(i), source->Item(i));
        GCOwner_Pop(1);
    }
    return copy;
}

} // namespace

void CConfigurableTimeSource::ReleaseCallback(TSCallback_GCProxy* proxy, RValue* callbackValue,
                                              RValue* arguments) {
    // The proxy is just taken out of the container, not deleted: it is a collected object.
    if (proxy) ObjectContainer_Remove(proxy);
    RValue_Free(callbackValue);
    RValue_InitUndefined(callbackValue);
    // The owner is reached through the array, so this has to come before RValue_Free gives up the
    // reference.
    if (arguments->Kind() == VALUE_ARRAY && arguments->pRefArray)
        ObjectContainer_Remove(arguments->pRefArray->owner);
    RValue_Free(arguments);
    RValue_InitUndefined(arguments);
}

bool CConfigurableTimeSource::Reconfigure(double newPeriod, int32_t newUnits,
                                          const RValue* newCallback, const RValue* arguments,
                                          int64_t newRepetitions, int32_t newExpiry) {
    bool frames = newUnits == TIME_SOURCE_FRAMES;
    if (newUnits != TIME_SOURCE_SECONDS && newUnits != TIME_SOURCE_FRAMES) {
        Error_Report("Illegal time source unit type: %d", newUnits);
        RunnerConsole->Output(
            "Error: Time source units were invalid and so the period could not be validated.\n");
        Error_Report("Illegal time source unit type: %d", newUnits);
        frames = true;
    } else if (!frames && newPeriod < kMinSeconds) {
        RunnerConsole->Output("Warning: Second-based time source period was too low and will be "
                              "clipped (min: 1e-6).\n");
    } else if (frames && newPeriod < 1) {
        RunnerConsole->Output(
            "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
    } else if (frames && newPeriod >= 1 && newPeriod != std::trunc(newPeriod)) {
        RunnerConsole->Output("Warning: Non-integral period for a frame-based time source will be "
                              "converted to an integer.\n");
    }
    if (!RValue_IsCallable(newCallback)) {
        Error_Report("Time source callback must be a method or function");
        return false;
    }
    // A null pointer means no arguments and passes. An array that claims a length but has no items
    // is refused.
    if (arguments && (arguments->Kind() != VALUE_ARRAY || !arguments->pRefArray ||
                      (!arguments->pRefArray->items && arguments->pRefArray->length > 0))) {
        Error_Report("Time source callback arguments must be an array");
        return false;
    }
    // -1 repeats without end, as call_later uses for its loops; 0 and anything below -1 are
    // refused.
    if (newRepetitions == 0 || newRepetitions < -1) {
        Error_Report("Illegal time source repetition value: %d",
                     static_cast<int32_t>(newRepetitions));
        return false;
    }
    if (newExpiry != TIME_SOURCE_NEAREST && newExpiry != TIME_SOURCE_AFTER) {
        Error_Report("Illegal time source expiry type: %d", newExpiry);
        return false;
    }

    period = PeriodCount(newPeriod, frames);
    units = newUnits;
    repetitions = newRepetitions;
    expiry = newExpiry;

    // The running callback may still read what it was called with: keep that until it returns.
    if (inCallback) {
        auto retired = std::make_unique<Retired>();
        retired->proxy = callbackProxy;
        MoveValue(&retired->callback, &callback);
        MoveValue(&retired->arguments, &argumentCopy);
        // The pointers go along with the array just moved. Only the reference changed hands, so
        // they still point at its items.
        retired->pointers.swap(argumentPointers);
        m_retired.push_back(std::move(retired));
    } else {
        ReleaseCallback(callbackProxy, &callback, &argumentCopy);
    }
    callbackProxy = nullptr;
    argumentPointers.clear();

    // A method gets a proxy in the container so that the collector can reach it; other callables
    // are copied as plain values.
    if (newCallback->Kind() == VALUE_OBJECT) {
        callbackProxy = new TSCallback_GCProxy(newCallback);
        RValue_SetObject(&callback, newCallback->pObj);
    } else {
        RValue_CopyInto(&callback, newCallback);
    }
    if (arguments && arguments->pRefArray->items) {
        RValueArray* copy = CopyArguments(arguments->pRefArray);
        argumentCopy.pRefArray = copy;
        argumentCopy.kind = VALUE_ARRAY;
        ObjectContainer_Add(copy->owner);
        // The pointers lead straight into the copy's items, so the copy must not be resized while
        // they are in use.
        for (int32_t i = 0; i < copy->length; ++i)
            argumentPointers.push_back(copy->Item(i));
    }

    // Progress so far is dropped and the source waits to be started, even when it was active
    // before. TimeSource_AddCallLater relies on setting its own state after this.
    state = TIME_SOURCE_INITIAL;
    SetDescendantsState(TIME_SOURCE_INITIAL);
    elapsed = 0;
    repetitionsRemaining = repetitions;
    fireCount = 0;
    return true;
}
