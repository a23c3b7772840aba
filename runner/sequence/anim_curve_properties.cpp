// The computed properties of curves, channels and points: names, settings, and the child lists,
// which are read as new arrays and written only whole, every element checked first.
#include "runner/sequence/anim_curve_properties.h"

#include <optional>
#include <string>
#include <vector>

#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/property.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/struct_lists.h"

namespace {

// Connects script reads and writes of curve, channel and point properties to the C++ fields. Each
// accessor first works out whether the script used an array index; plain fields refuse one, while
// the child lists pass it on to the list helpers. Writes convert the value, store it and then move
// the change stamp, which is how later evaluations learn that samples are stale. The member tables
// tie names to accessors, and the attach functions, called from the constructors, hand them to the
// object's class set-up.
constexpr const char* kOutOfRange = "Trying to access entry %d in an array with %d elements";

// One pointer per class, passed by address when an object is attached, so that objects of the same
// class share a prototype.
VVObjectBase* g_curvePrototype = nullptr;
VVObjectBase* g_channelPrototype = nullptr;
VVObjectBase* g_pointPrototype = nullptr;

// A missing name reads as undefined, which keeps it distinct from a name that is present but has
// no characters.
void NameResult(RValue* result, const std::optional<std::string>& name) {
    if (name)
        RValue_SetString(result, name->c_str());
    else
        RValue_SetUndefined(result);
}

// This cast and the two below are unchecked; they hold because each member table is attached only
// to objects of its own class.
CAnimCurve* Curve(VVObjectBase* self) {
    return static_cast<CAnimCurve*>(self);
}
CAnimCurveChannel* Channel(VVObjectBase* self) {
    return static_cast<CAnimCurveChannel*>(self);
}
CCurvePoint* Point(VVObjectBase* self) {
    return static_cast<CCurvePoint*>(self);
}

RValue* GetCurveName(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    // In a getter the index is argument 0; in a setter the value comes first and the index is
    // argument 1. A refused index leaves the result as it was passed in.
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0)))
        NameResult(result, Curve(self)->name);
    return result;
}

RValue* SetCurveName(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    if (Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) return result;
    CAnimCurve* curve = Curve(self);
    curve->name = RValue_ToText(args[0]);
    curve->IsChangedSince(curve->changeStamp);
    curve->MarkChanged();
    return result;
}

RValue* GetChannels(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    // The script receives an array separate from the curve's own list, so changing its elements
    // has no effect on the curve until the array is assigned back.
    StructResult_List(result, Curve(self)->channels, Property_ArrayIndex(argc, args, 0),
                      kOutOfRange);
    return result;
}

RValue* SetChannels(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    auto channels = StructResult_Written<CAnimCurveChannel>(
        args[0], Property_ArrayIndex(argc, args, 1), OBJECT_KIND_ANIMCURVE_CHANNEL, "channels",
        "an animation curve channel");
    // A refused value yields no list, and the curve then keeps its old channels untouched. Going
    // through the class's method gives every new child its write barrier.
    if (channels) Curve(self)->SetChannels(std::move(*channels));
    return result;
}

RValue* GetChannelName(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                       RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0)))
        NameResult(result, Channel(self)->name);
    return result;
}

RValue* SetChannelName(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                       RValue** args) {
    if (Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) return result;
    Channel(self)->name = RValue_ToText(args[0]);
    // The name plays no part in sampling, so the channel is stamped as changed but its cache is
    // kept.
    Channel(self)->MarkChanged();
    return result;
}

// The field is a template argument, so one body serves both type and iterations, and each instance
// is still a plain function that fits the member table.
template <int32_t CAnimCurveChannel::*Setting>
RValue* GetSetting(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0)))
        RealResult(result, Channel(self)->*Setting);
    return result;
}

template <int32_t CAnimCurveChannel::*Setting>
RValue* SetSetting(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) return result;
    // The number is stored without a range check. An unknown type samples as linear; with
    // iterations at 0 or below, a smooth or bezier channel of two or more points caches just its
    // last point and so has one constant value.
    Channel(self)->*Setting = RValue_ToInt32(args[0]);
    // This must follow the store and cannot be replaced by MarkChanged: a setting does not move
    // the points' stamps, so the emptied cache is what brings about the rebuild.
    Channel(self)->SettingsChanged();
    return result;
}

RValue* GetPoints(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    StructResult_List(result, Channel(self)->points, Property_ArrayIndex(argc, args, 0),
                      kOutOfRange);
    return result;
}

RValue* SetPoints(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    auto points = StructResult_Written<CCurvePoint>(args[0], Property_ArrayIndex(argc, args, 1),
                                                    OBJECT_KIND_CURVE_POINT, "points", "a point");
    // As with channels, the list is replaced whole or not at all, and the method also empties the
    // samples drawn from the old points.
    if (points) Channel(self)->SetPoints(std::move(*points));
    return result;
}

template <float CCurvePoint::*Field>
RValue* GetPointField(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0)))
        RealResult(result, Point(self)->*Field);
    return result;
}

template <float CCurvePoint::*Field>
RValue* SetPointField(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) return result;
    // Narrowing to single precision means that a script writing 0.1 reads back roughly
    // 0.100000001.
    Point(self)->*Field = float(RValue_ToReal(args[0]));
    // A point has no link to its channel. The channel finds the change by comparing this stamp
    // with its cacheStamp, so leaving the call out would keep old samples in use.
    Point(self)->MarkChanged();
    return result;
}

const NativeClassMember kCurveMembers[] = {
    {"name", GetCurveName, SetCurveName},
    {"channels", GetChannels, SetChannels},
};

const NativeClassMember kChannelMembers[] = {
    {"name", GetChannelName, SetChannelName},
    {"type", GetSetting<&CAnimCurveChannel::type>, SetSetting<&CAnimCurveChannel::type>},
    {"iterations", GetSetting<&CAnimCurveChannel::iterations>,
     SetSetting<&CAnimCurveChannel::iterations>},
    {"points", GetPoints, SetPoints},
};

// The bezier handle offsets have no property here; in a new point they are zero, which puts the
// control points on the end points.
const NativeClassMember kPointMembers[] = {
    {"posx", GetPointField<&CCurvePoint::posx>, SetPointField<&CCurvePoint::posx>},
    {"value", GetPointField<&CCurvePoint::value>, SetPointField<&CCurvePoint::value>},
};

// The size is deduced from the array type, so a row added to a table is counted without further
// edits.
template <size_t N> int32_t CountOf(const NativeClassMember (&)[N]) {
    return int32_t(N);
}

} // namespace

// The overload is chosen by the static type of the pointer, so each constructor passing its own
// this gets the matching prototype and table.
void AnimCurveProperties_Attach(CAnimCurve* curve) {
    curve->InitNativeClass(&g_curvePrototype, "AnimationCurve", "AnimationCurvePrototype",
                           kCurveMembers, CountOf(kCurveMembers));
}

void AnimCurveProperties_Attach(CAnimCurveChannel* channel) {
    channel->InitNativeClass(&g_channelPrototype, "AnimationCurveChannel",
                             "AnimationCurveChannelPrototype", kChannelMembers,
                             CountOf(kChannelMembers));
}

void AnimCurveProperties_Attach(CCurvePoint* point) {
    point->InitNativeClass(&g_pointPrototype, "CurvePoint", "CurvePointPrototype", kPointMembers,
                           CountOf(kPointMembers));
}
