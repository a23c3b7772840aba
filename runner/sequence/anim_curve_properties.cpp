// The computed properties of curves, channels and points: names, settings, and the child lists,
// which are read as new arrays and written only whole, every element checked first.
#include "runner/sequence/anim_curve_properties.h"

#include <optional>
#include <string>
#include <vector>

#include "runner/code/builtins/builtin_result.h"
#include "runner/code/errors/error.h"
#include "runner/code/objects/property.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/lib/arrays/array_result.h"
#include "runner/sequence/anim_curve.h"

namespace {

VVObjectBase* g_curvePrototype = nullptr;
VVObjectBase* g_channelPrototype = nullptr;
VVObjectBase* g_pointPrototype = nullptr;



void ObjectResult(RValue* result, VVObjectBase* object) {
    RValue_Free(result);
    result->v64 = 0;
    result->flags = 0;
    RValue_SetObject(result, object);
}

void NameResult(RValue* result, const std::optional<std::string>& name) {
    if (name)
        RValue_SetString(result, name->c_str());
    else
        RValue_SetUndefined(result);
}

// The value as a text: a string's own, anything else written as scripts write it.
std::string TextOf(const RValue* value) {
    if (const char* text = RValue_GetText(value)) return text;
    char* start = nullptr;
    char* end = nullptr;
    int32_t capacity = 0;
    RValue_ToString(&start, &end, &capacity, value);
    std::string text = start ? start : "";
    MemoryManager::Free(start);
    return text;
}

// Reads a child list: the whole list as a new array of structs, or one element.
template <class Child>
void ReadList(RValue* result, const std::vector<Child*>& children, int32_t index) {
    const auto count = int32_t(children.size());
    if (index != ARRAY_INDEX_NONE) {
        if (index < 0 || index >= count)
            Error_Report("Trying to access entry %d in an array with %d elements", index, count);
        else
            ObjectResult(result, children[size_t(index)]);
        return;
    }
    RValueArray* array = ArrayResult_Make(result, count);
    for (int32_t i = 0; i < count; ++i) {
        RValue v{};
        RValue_SetObject(&v, children[size_t(i)]);
        ArrayResult_Store(array, i, &v);
    }
}

// The elements of a whole-list write, each a struct of the kind; nothing after a reported
// error or for a value that is not an array.
template <class Child>
std::optional<std::vector<Child*>> WrittenList(const RValue* value, int32_t index,
                                               int32_t childKind, const char* property,
                                               const char* what) {
    if (index != ARRAY_INDEX_NONE) {
        Error_Report("Can't currently set an individual element of the %s property", property);
        return std::nullopt;
    }
    if (value->Kind() != VALUE_ARRAY || !value->pRefArray) return std::nullopt;
    RValueArray* array = value->pRefArray;
    std::vector<Child*> children;
    for (int32_t i = 0; i < array->Length(); ++i) {
        const RValue* item = array->Item(i);
        if (item->Kind() != VALUE_OBJECT || !item->pObj || item->pObj->kind != childKind) {
            Error_Report("Entry %d in array passed to %s property is not %s", i, property, what);
            return std::nullopt;
        }
        children.push_back(static_cast<Child*>(item->pObj));
    }
    return children;
}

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
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0))) NameResult(result, Curve(self)->name);
    return result;
}

RValue* SetCurveName(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    if (Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) return result;
    CAnimCurve* curve = Curve(self);
    curve->name = TextOf(args[0]);
    curve->IsChangedSince(curve->changeStamp);
    curve->MarkChanged();
    return result;
}

RValue* GetChannels(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    ReadList(result, Curve(self)->channels, Property_ArrayIndex(argc, args, 0));
    return result;
}

RValue* SetChannels(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    auto channels = WrittenList<CAnimCurveChannel>(args[0], Property_ArrayIndex(argc, args, 1),
                                                   OBJECT_KIND_ANIMCURVE_CHANNEL, "channels",
                                                   "an animation curve channel");
    if (channels) Curve(self)->SetChannels(std::move(*channels));
    return result;
}

RValue* GetChannelName(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                       RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0))) NameResult(result, Channel(self)->name);
    return result;
}

RValue* SetChannelName(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                       RValue** args) {
    if (Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) return result;
    Channel(self)->name = TextOf(args[0]);
    Channel(self)->MarkChanged();
    return result;
}

template <int32_t CAnimCurveChannel::*Setting>
RValue* GetSetting(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0))) RealResult(result, Channel(self)->*Setting);
    return result;
}

template <int32_t CAnimCurveChannel::*Setting>
RValue* SetSetting(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) return result;
    Channel(self)->*Setting = RValue_ToInt32(args[0]);
    Channel(self)->SettingsChanged();
    return result;
}

RValue* GetPoints(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    ReadList(result, Channel(self)->points, Property_ArrayIndex(argc, args, 0));
    return result;
}

RValue* SetPoints(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    auto points = WrittenList<CCurvePoint>(args[0], Property_ArrayIndex(argc, args, 1), OBJECT_KIND_CURVE_POINT,
                                           "points", "a point");
    if (points) Channel(self)->SetPoints(std::move(*points));
    return result;
}

template <float CCurvePoint::*Field>
RValue* GetPointField(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (!Property_RefuseIndex(Property_ArrayIndex(argc, args, 0))) RealResult(result, Point(self)->*Field);
    return result;
}

template <float CCurvePoint::*Field>
RValue* SetPointField(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (Property_RefuseIndex(Property_ArrayIndex(argc, args, 1))) return result;
    Point(self)->*Field = float(RValue_ToReal(args[0]));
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

const NativeClassMember kPointMembers[] = {
    {"posx", GetPointField<&CCurvePoint::posx>, SetPointField<&CCurvePoint::posx>},
    {"value", GetPointField<&CCurvePoint::value>, SetPointField<&CCurvePoint::value>},
};

template <size_t N> int32_t CountOf(const NativeClassMember (&)[N]) {
    return int32_t(N);
}

} // namespace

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
