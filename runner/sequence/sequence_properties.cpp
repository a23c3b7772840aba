// The computed properties of sequences, tracks, keyframes, stores, key data, sequence
// instances and evaluation nodes: scalars refuse an index, lists are read as new arrays and
// written only whole, every element checked before anything changes.
#include "runner/sequence/sequence_properties.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/property.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/data/async/async_load.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/event_data.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence/struct_lists.h"

namespace {

// The two placeholders take the index and then the element count, in that order. StructResult_List
// is handed this same text by the list getters, so changing the placeholders would touch those
// reads as well as NumbersResult.
constexpr const char* kOutOfRange = "trying to access index %d from an array with %d elements";
// Takes the index alone, as the count is written into the text. The element writes of node colours
// and text colours report with it.
constexpr const char* kFourOutOfRange = "Trying to access index %d from an array with 4 elements";

// An array of values as the result, or element `index` of it; `count` elements at most.
void NumbersResult(RValue* result, const double* values, int32_t count, int32_t index) {
    // ARRAY_INDEX_NONE stands for a read of the whole property. With any other index the result is
    // either one number or, when the index is out of range, an error report with the result left
    // as the caller passed it.
    if (index != ARRAY_INDEX_NONE) {
        if (index < 0 || index >= count)
            Error_Report(kOutOfRange, index, count);
        else
            RealResult(result, values[index]);
        return;
    }
    // The array is filled from copies of the numbers, so a script that changes an element of it
    // does not reach the node or key the numbers came from. To change the property it has to be
    // written again.
    RValueArray* array = ArrayResult_Make(result, count);
    for (int32_t i = 0; i < count; ++i) {
        // Starts from a zeroed value in each round. A real holds nothing that needs releasing, so
        // there is no RValue_Free here, unlike in GetEvents, where the elements are strings.
        RValue v{};
        RealResult(&v, values[i]);
        ArrayResult_Store(array, i, &v);
    }
}

// The elements of an array of exactly `count` elements; nothing for any other value.
std::optional<std::vector<double>> NumbersWritten(const RValue* value, int32_t count) {
    // Tests the kind before the array pointer is read. The callers turn the empty optional into
    // their own error text, so nothing is reported here.
    if (value->Kind() != VALUE_ARRAY || !value->pRefArray) return std::nullopt;
    RValueArray* array = value->pRefArray;
    // The length must match exactly: for a colour, which has four elements, arrays of three or
    // five are both refused rather than padded or cut.
    if (array->Length() != count) return std::nullopt;
    // The numbers are gathered in a separate vector so that the callers store nothing until the
    // whole array has been converted.
    std::vector<double> numbers;
    for (int32_t i = 0; i < count; ++i)
        numbers.push_back(RValue_ToReal(array->Item(i)));
    return numbers;
}

// [alpha, red, green, blue] of a packed colour (red in the low byte) and its alpha.
void ColourElements(uint32_t colour, double alpha, double out[4]) {
    // Alpha comes in separately because its place differs by caller: key colours keep it in the
    // top byte of the packed colour, text effects in a float of their own. The top byte of the
    // colour given here is not read.
    out[0] = alpha;
    // Red, green and blue come from bits 0, 8 and 16 upward and land in out[1] to out[3]. Colour
    // 0x0080FF with alpha 1 gives [1, 1, 0.502, 0].
    for (int32_t i = 0; i < 3; ++i)
        out[i + 1] = double(float((colour >> (8 * i)) & 0xFF) / 255.0f);
}

// The low byte of value x 255, truncated toward zero.
uint32_t ColourByte(double value) {
    // Going through int64_t gives a negative value a defined conversion to unsigned before the
    // mask. 1.0 gives 255 and 0.5 gives 127, since 127.5 is cut and not rounded. Values outside 0
    // to 1 wrap instead of being clamped: 2.0 is 510, whose low byte is 254.
    return uint32_t(int64_t(std::trunc(value * 255.0))) & 0xFF;
}

using Getter = RValue* (*)(VVObjectBase*, VVObjectBase*, RValue*, int32_t, RValue**);

// The getter's index, with scalars refusing one; false when the read is refused.
bool ScalarRead(int32_t argc, RValue** args) {
    // A getter receives the index as its first argument, so position 0 is looked at.
    // Property_RefuseIndex answers true when it refuses, hence the negation.
    return !Property_RefuseIndex(Property_ArrayIndex(argc, args, 0));
}
// The counterpart of ScalarRead for setters. Their first argument is the value being written,
// which moves the index to position 1; using the wrong one of the two would take the written value
// for an index.
bool ScalarWrite(int32_t argc, RValue** args) {
    return !Property_RefuseIndex(Property_ArrayIndex(argc, args, 1));
}

// ---- numbers held in fields -------------------------------------------------------------

template <class C, class F, F C::*Field>
RValue* GetNumber(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    // The field is a template argument, so each table row gets a plain function with the signature
    // the tables need. The cast is not checked at run time: a row built for class C may only stand
    // in a table that is attached to objects of class C.
    if (ScalarRead(argc, args)) RealResult(result, double(static_cast<C*>(self)->*Field));
    return result;
}

// The conversion F(...) drops the fraction for integer fields, so 2.9 is stored as 2. There is no
// range test and no side effect; fields that need a limit, or that must drop a curve when written,
// have setters of their own.
template <class C, class F, F C::*Field>
RValue* SetNumber(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarWrite(argc, args)) static_cast<C*>(self)->*Field = F(RValue_ToReal(args[0]));
    return result;
}

// Flags are handed to scripts as the numbers 1 and 0, not as a boolean value.
template <class C, bool C::*Field>
RValue* GetFlag(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarRead(argc, args)) RealResult(result, (static_cast<C*>(self)->*Field) ? 1 : 0);
    return result;
}

// The conversion is that of RValue_ToBool, so what counts as true is decided there and is the same
// for each flag property, including the inverted ones in SetShown.
template <class C, bool C::*Field>
RValue* SetFlag(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarWrite(argc, args)) static_cast<C*>(self)->*Field = RValue_ToBool(args[0]);
    return result;
}

// The field is optional, so a text that was not set has to be told apart before it is
// dereferenced; it reads as the literal fallback and raises no error.
template <class C, std::optional<std::string> C::*Field>
RValue* GetText(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!ScalarRead(argc, args)) return result;
    const auto& text = static_cast<C*>(self)->*Field;
    RValue_SetString(result, text ? text->c_str() : "");
    return result;
}

// After a write the optional holds a text, so a property cannot be put back to its unset state
// through this setter.
template <class C, std::optional<std::string> C::*Field>
RValue* SetText(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarWrite(argc, args)) static_cast<C*>(self)->*Field = RValue_ToText(args[0]);
    return result;
}

// An enumerated integer: out of range it is refused with a console line.
template <class C, int32_t C::*Field, int32_t Max>
RValue* SetEnum(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args,
                const char* line) {
    // An index is refused before the value is converted, so a refused write neither changes the
    // field nor prints the line about the range.
    if (!ScalarWrite(argc, args)) return result;
    // The number is converted twice on purpose of the message: the range test and the store use
    // the integer, while the console line prints the real number the script passed, which is why
    // the line needs %f.
    const double value = RValue_ToReal(args[0]);
    const int32_t n = RValue_ToInt32(args[0]);
    // Max itself is allowed. With Max 2 the values 0, 1 and 2 pass, while -1 and 3 leave the field
    // at its old value.
    if (n < 0 || n > Max) {
        RunnerConsole->Output(line, value);
        return result;
    }
    static_cast<C*>(self)->*Field = n;
    return result;
}

// ---- sequences ---------------------------------------------------------------------------

CSequence* Seq(VVObjectBase* self) {
    // An unchecked downcast, as are Track, Inst and Node below. It relies on the tables:
    // kSequenceRows is attached to CSequence objects by SequenceProperties_Attach and to nothing
    // else here.
    return static_cast<CSequence*>(self);
}

// The limit of 2 matches the three loop modes that Sequence_ApplyPlaybackMode handles: 0 clamps, 1
// wraps, 2 bounces. A further mode needs the limit raised here too, or scripts cannot select it.
RValue* SetLoopmode(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                    RValue** args) {
    return SetEnum<CSequence, &CSequence::loopmode, 2>(
        self, other, result, argc, args,
        "Trying to set loopmode property of sequence to out-of-bounds value %f\n");
}

// Accepts 0 and 1. As with the loop mode, a refused value prints a console line and the script
// carries on, whereas many other setters in these tables report an error.
RValue* SetSpeedType(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                     RValue** args) {
    return SetEnum<CSequence, &CSequence::playbackSpeedType, 1>(
        self, other, result, argc, args,
        "Trying to set playbackSpeedType property of sequence to out-of-bounds value %f\n");
}

// Negative lengths become 0. The write touches the sequence's field alone: instances that are
// playing it keep their headPosition, which SetHeadPosition checks against the length just when
// the head itself is written.
RValue* SetLength(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    const auto v = float(RValue_ToReal(args[0]));
    Seq(self)->length = v < 0 ? 0.0f : v;
    return result;
}

// Serves both the sequence's volume and that of a sequence instance, which are separate fields.
template <class C, float C::*Field>
RValue* SetVolume(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    const auto v = float(RValue_ToReal(args[0]));
    // There is a lower limit but no upper one, so 2.0 is kept. Testing v > 0 rather than v < 0
    // also turns a NaN into 0, because comparisons with NaN are false.
    static_cast<C*>(self)->*Field = v > 0 ? v : 0.0f;
    return result;
}

// The flag picks one of the sequence's two event stores at compile time: message events when true,
// moments when false. The table below uses both forms.
template <bool Messages>
RValue* GetEventKeys(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    if (!ScalarRead(argc, args)) return result;
    CKeyFrameStore* store = Messages ? Seq(self)->messageEvents : Seq(self)->moments;
    // An index was already refused above, so the whole list is asked for. The keyframes of a track
    // or a store differ in this: there an index reads a single keyframe.
    StructResult_List(result, store->keys, ARRAY_INDEX_NONE, kOutOfRange);
    return result;
}

// The common write path for message events, moments, track keyframes and stores. It tests the
// index, then the store, then the value, and replaces the keyframe list as a whole; the caller
// supplies the text that is reported when there is no store.
void WriteKeys(CKeyFrameStore* store, const RValue* value, int32_t index, const char* missing) {
    if (index != ARRAY_INDEX_NONE) {
        Error_Report("Can't currently set an individual element of the keyframes property");
        return;
    }
    if (!store) {
        // The text is passed as an argument to "%s" so that a percent sign in it could not be read
        // as a placeholder.
        Error_Report("%s", missing);
        return;
    }
    // A value that is not an array is ignored without a report, in contrast to an array with a
    // wrong element in it.
    if (value->Kind() != VALUE_ARRAY || !value->pRefArray) return;
    // Collected aside first: if the third of three entries is not a keyframe, the function returns
    // and the store keeps its present list, not a half-written one.
    std::vector<CKeyframe*> keys;
    for (int32_t i = 0; i < value->pRefArray->Length(); ++i) {
        const RValue* item = value->pRefArray->Item(i);
        // The order of these tests matters. The value must be an object before pObj means
        // anything, the pointer must be set before its kind is read, and the kind must match
        // before the downcast below.
        if (item->Kind() != VALUE_OBJECT || !item->pObj ||
            item->pObj->kind != OBJECT_KIND_KEYFRAME) {
            Error_Report("Invalid value found in keyframe array passed to keyframes property");
            return;
        }
        keys.push_back(static_cast<CKeyframe*>(item->pObj));
    }
    // Reached once each entry has passed. An empty array gets here too, as an empty list, and so
    // is the way to ask for a store without keyframes.
    store->SetKeys(std::move(keys));
}

// There is no ScalarWrite here, because WriteKeys deals with the index itself and has its own
// error for it. The value is args[0] and the index args[1].
template <bool Messages>
RValue* SetEventKeys(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    WriteKeys(Messages ? Seq(self)->messageEvents : Seq(self)->moments, args[0],
              Property_ArrayIndex(argc, args, 1), "Sequence data is corrupted");
    return result;
}

// The index goes on to StructResult_List, so a script can read either one track or the whole list.
// Out of range is reported with the shared text.
RValue* GetSequenceTracks(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                          RValue** args) {
    StructResult_List(result, Seq(self)->tracks, Property_ArrayIndex(argc, args, 0), kOutOfRange);
    return result;
}

// The result of StructResult_Written is empty when the value is refused, and the track list is
// then left alone. Otherwise writing [a, b, c] hands SetTracks the list [c, b, a]. This holds for
// a sequence's own tracks; SetTrackTracks passes sub-tracks on in the order given.
RValue* SetSequenceTracks(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                          RValue** args) {
    auto tracks =
        StructResult_Written<CSequenceBaseTrack>(args[0], Property_ArrayIndex(argc, args, 1),
                                                 OBJECT_KIND_SEQUENCE_TRACK, "tracks", "a track");
    // Each entry goes to the front: the list holds the array reversed.
    if (tracks)
        Seq(self)->SetTracks(std::vector<CSequenceBaseTrack*>(tracks->rbegin(), tracks->rend()));
    return result;
}

// A row is the property name, its getter and its setter, with nullptr where there is no setter.
// The length is taken from the array by CountOf when it is attached, so adding a row here needs no
// change elsewhere.
const NativeClassMember kSequenceRows[] = {
    {"name", GetText<CSequence, &CSequence::name>, SetText<CSequence, &CSequence::name>},
    {"loopmode", GetNumber<CSequence, int32_t, &CSequence::loopmode>, SetLoopmode},
    {"playbackSpeed", GetNumber<CSequence, float, &CSequence::playbackSpeed>,
     SetNumber<CSequence, float, &CSequence::playbackSpeed>},
    {"playbackSpeedType", GetNumber<CSequence, int32_t, &CSequence::playbackSpeedType>,
     SetSpeedType},
    {"length", GetNumber<CSequence, float, &CSequence::length>, SetLength},
    {"xorigin", GetNumber<CSequence, float, &CSequence::xorigin>,
     SetNumber<CSequence, float, &CSequence::xorigin>},
    {"yorigin", GetNumber<CSequence, float, &CSequence::yorigin>,
     SetNumber<CSequence, float, &CSequence::yorigin>},
    {"volume", GetNumber<CSequence, float, &CSequence::volume>,
     SetVolume<CSequence, &CSequence::volume>},
    {"messageEventKeyframes", GetEventKeys<true>, SetEventKeys<true>},
    {"momentKeyframes", GetEventKeys<false>, SetEventKeys<false>},
    {"tracks", GetSequenceTracks, SetSequenceTracks},
};

// ---- tracks ------------------------------------------------------------------------------

CSequenceBaseTrack* Track(VVObjectBase* self) {
    return static_cast<CSequenceBaseTrack*>(self);
}

// The name goes through the track's SetName, where SetText would assign the field directly. The
// two are therefore not interchangeable, although the getter is the plain GetText.
RValue* SetTrackName(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    if (ScalarWrite(argc, args)) Track(self)->SetName(RValue_ToText(args[0]).c_str());
    return result;
}

RValue* GetTrackTracks(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                       RValue** args) {
    StructResult_List(result, Track(self)->subTracks, Property_ArrayIndex(argc, args, 0),
                      kOutOfRange);
    return result;
}

// Takes the same checked route as the tracks of a sequence but keeps the order of the array. The
// vector is moved out of the optional, so tracks must not be read after this call.
RValue* SetTrackTracks(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                       RValue** args) {
    auto tracks =
        StructResult_Written<CSequenceBaseTrack>(args[0], Property_ArrayIndex(argc, args, 1),
                                                 OBJECT_KIND_SEQUENCE_TRACK, "tracks", "a track");
    if (tracks) Track(self)->SetSubTracks(std::move(*tracks));
    return result;
}

// The object stores the negative, invisible or disabled, while scripts see visible or enabled. The
// value is turned round on reading: invisible false reads as visible 1.
template <bool CSequenceBaseTrack::*Tag>
RValue* GetShown(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarRead(argc, args)) RealResult(result, Track(self)->*Tag ? 0 : 1);
    return result;
}

// Must stay the mirror of GetShown: writing 0 to visible stores true in invisible. Using SetFlag
// in the row instead would store the opposite of what the script asked for.
template <bool CSequenceBaseTrack::*Tag>
RValue* SetShown(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarWrite(argc, args)) Track(self)->*Tag = !RValue_ToBool(args[0]);
    return result;
}

// The link is looked up at each read and reduced to 1 or 0, so there is no stored flag that could
// fall out of step with linkedTrack.
RValue* GetLinked(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarRead(argc, args))
        RealResult(result, SequenceTrack_GetLinkedTrack(Track(self)) ? 1 : 0);
    return result;
}

// Uses the same lookup as GetLinked. A track without a link passes a null pointer on, and
// StructResult_Object decides how that reads.
RValue* GetLinkedTrack(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                       RValue** args) {
    if (ScalarRead(argc, args))
        StructResult_Object(result, SequenceTrack_GetLinkedTrack(Track(self)));
    return result;
}

RValue* GetTrackKeys(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(Track(self));
    // A track without a keyframe store reads as -1, with or without an index, and raises no error.
    // Writing is stricter: the same null store makes WriteKeys report an error.
    if (!store)
        RealResult(result, -1);
    else
        StructResult_List(result, store->keys, Property_ArrayIndex(argc, args, 0), kOutOfRange);
    return result;
}

// The store is fetched at the time of the write and may be null; WriteKeys tests for that after it
// has looked at the index, so an indexed write reports the index and not the store.
RValue* SetTrackKeys(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    WriteKeys(SequenceTrack_GetKeyframeStore(Track(self)), args[0],
              Property_ArrayIndex(argc, args, 1), "Track data is corrupted");
    return result;
}

// Accepts 0 and 1. The row stands only in the table for parameter tracks, so tracks that get the
// other two tables do not offer the property from here.
RValue* SetInterpolation(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                         RValue** args) {
    return SetEnum<CSequenceBaseTrack, &CSequenceBaseTrack::interpolation, 1>(
        self, other, result, argc, args,
        "Trying to set interpolation property of track to out-of-bounds value %f\n");
}

RValue* SetTraits(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarWrite(argc, args)) Track(self)->traits = RValue_ToInt32(args[0]);
    return result;
}

// A clip-mask track's mask (type 9) or subject (type 10): its first sub-track of that type.
template <int32_t Type>
RValue* GetClipPart(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    // The part is searched for by its type at each read. The clip-mask track is not expected to
    // keep a separate pointer, so a replaced sub-track shows up here at once.
    if (ScalarRead(argc, args)) StructResult_Object(result, Track(self)->FindSubTrack(Type));
    return result;
}

// Only a sub-track of the matching type is accepted. Without that test a subject could be written
// through the mask property, and GetClipPart, which searches by type, would not find it as the
// mask afterwards.
template <int32_t Type>
RValue* SetClipPart(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    const RValue* v = args[0];
    // Evaluated from left to right: the type can be read only after the value is known to be a
    // non-null object of the track kind.
    if (v->Kind() != VALUE_OBJECT || !v->pObj || v->pObj->kind != OBJECT_KIND_SEQUENCE_TRACK ||
        static_cast<CSequenceBaseTrack*>(v->pObj)->type != Type) {
        // Type is a template argument, so it also picks the wording: the mask form and the subject
        // form each report their own property.
        Error_Report(Type == SEQ_TRACK_CLIPMASK_MASK
                         ? "Attempting to set mask track to an invalid value"
                         : "Attempting to set subject track to an invalid value");
        return result;
    }
    Track(self)->ReplaceSubTrack(static_cast<CSequenceBaseTrack*>(v->pObj));
    return result;
}

// The rows common to the three track tables, written out in each because a prototype is given a
// single table. The last row has no comma, so a use that adds rows supplies its own. Neither type
// nor subType has a setter; the table is chosen by type when properties are attached, and a type
// changed later would leave the track with the rows of its former type.
#define TRACK_ROWS                                                                                 \
    {"type", GetNumber<CSequenceBaseTrack, int32_t, &CSequenceBaseTrack::type>, nullptr},          \
        {"name", GetText<CSequenceBaseTrack, &CSequenceBaseTrack::name>, SetTrackName},            \
        {"subType", GetNumber<CSequenceBaseTrack, int32_t, &CSequenceBaseTrack::subType>,          \
         nullptr},                                                                                 \
        {"traits", GetNumber<CSequenceBaseTrack, int32_t, &CSequenceBaseTrack::traits>,            \
         SetTraits},                                                                               \
        {"tracks", GetTrackTracks, SetTrackTracks},                                                \
        {"visible", GetShown<&CSequenceBaseTrack::invisible>,                                      \
         SetShown<&CSequenceBaseTrack::invisible>},                                                \
        {"enabled", GetShown<&CSequenceBaseTrack::disabled>,                                       \
         SetShown<&CSequenceBaseTrack::disabled>},                                                 \
        {"linked", GetLinked, nullptr}, {"linkedTrack", GetLinkedTrack, nullptr}, {                \
        "keyframes", GetTrackKeys, SetTrackKeys                                                    \
    }

// For track types that need nothing beyond the common rows; SequenceProperties_Attach falls back
// to it.
const NativeClassMember kTrackRows[] = {TRACK_ROWS};
// Used for real, colour and audio-effect tracks, which share these rows but have a prototype each.
const NativeClassMember kParameterTrackRows[] = {
    TRACK_ROWS,
    {"interpolation", GetNumber<CSequenceBaseTrack, int32_t, &CSequenceBaseTrack::interpolation>,
     SetInterpolation},
};
// For clip-mask tracks. Its two extra properties are views of the sub-track list, so a part can be
// reached through tracks as well.
const NativeClassMember kClipMaskTrackRows[] = {
    TRACK_ROWS,
    {"mask", GetClipPart<SEQ_TRACK_CLIPMASK_MASK>, SetClipPart<SEQ_TRACK_CLIPMASK_MASK>},
    {"subject", GetClipPart<SEQ_TRACK_CLIPMASK_SUBJECT>, SetClipPart<SEQ_TRACK_CLIPMASK_SUBJECT>},
};

// ---- keyframes and stores ----------------------------------------------------------------

RValue* GetChannels(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    // The channel numbers are dropped and the keys gathered in the container's order. An index is
    // thus a position in the list, not a channel: with keys in channels 0 and 3 the array has two
    // elements, and index 3 is out of range.
    std::vector<CTrackKey*> keys;
    for (const auto& entry : static_cast<CKeyframe*>(self)->channels)
        keys.push_back(entry.second);
    StructResult_List(result, keys, Property_ArrayIndex(argc, args, 0), kOutOfRange);
    return result;
}

// Each key is filed under its own channel number, so its place in the array has no bearing on
// where it ends up. To move a key to another channel, its channel property has to be set before
// the array is written.
RValue* SetChannels(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    auto keys =
        StructResult_Written<CTrackKey>(args[0], Property_ArrayIndex(argc, args, 1),
                                        OBJECT_KIND_TRACK_KEY, "channels", "an keyframe channel");
    if (!keys) return result;
    // A new set is built aside and handed over whole, so channels that are absent from the array
    // are not carried over from the old set into the new one.
    KeyChannels channels;
    for (CTrackKey* key : *keys)
        KeyChannels_Set(channels, key->channel, key);
    static_cast<CKeyframe*>(self)->SetChannels(std::move(channels));
    return result;
}

// The frame and length rows write the field and do nothing more: no limit is applied, and the
// store that holds the keyframe is not told of the change.
const NativeClassMember kKeyframeRows[] = {
    {"frame", GetNumber<CKeyframe, float, &CKeyframe::frame>,
     SetNumber<CKeyframe, float, &CKeyframe::frame>},
    {"length", GetNumber<CKeyframe, float, &CKeyframe::length>,
     SetNumber<CKeyframe, float, &CKeyframe::length>},
    {"stretch", GetFlag<CKeyframe, &CKeyframe::stretch>, SetFlag<CKeyframe, &CKeyframe::stretch>},
    {"disabled", GetFlag<CKeyframe, &CKeyframe::disabled>,
     SetFlag<CKeyframe, &CKeyframe::disabled>},
    {"channels", GetChannels, SetChannels},
};

RValue* GetStoreKeys(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    StructResult_List(result, static_cast<CKeyFrameStore*>(self)->keys,
                      Property_ArrayIndex(argc, args, 0), kOutOfRange);
    return result;
}

// Here the object is the store itself, so the test for a null store inside WriteKeys has nothing
// to catch; the text is passed because the parameter requires one.
RValue* SetStoreKeys(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    WriteKeys(static_cast<CKeyFrameStore*>(self), args[0], Property_ArrayIndex(argc, args, 1),
              "Track data is corrupted");
    return result;
}

const NativeClassMember kStoreRows[] = {{"keyframes", GetStoreKeys, SetStoreKeys}};

// ---- key data ----------------------------------------------------------------------------

using Key = CTrackKey;

// Does by hand what NumbersResult does for numbers, because the elements are strings: one element
// for an index, a new array otherwise.
RValue* GetEvents(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    const auto& events = static_cast<Key*>(self)->events;
    const int32_t index = Property_ArrayIndex(argc, args, 0);
    const auto count = int32_t(events.size());
    if (index != ARRAY_INDEX_NONE) {
        // The index is tested before it is cast to size_t, since a negative one would turn into a
        // very large position.
        if (index < 0 || index >= count)
            Error_Report("Trying to access entry %d in an array with %d elements", index, count);
        else
            RValue_SetString(result, events[size_t(index)] ? events[size_t(index)]->c_str() : "");
        return result;
    }
    RValueArray* array = ArrayResult_Make(result, count);
    for (int32_t i = 0; i < count; ++i) {
        RValue v{};
        // An entry that is unset reads as the literal fallback, the same way GetText treats an
        // unset field, so the array keeps one element for each event.
        RValue_SetString(&v, events[size_t(i)] ? events[size_t(i)]->c_str() : "");
        ArrayResult_Store(array, i, &v);
        // The string in v has to be given up in each round, before v goes out of scope; leaving
        // this out would leave one string unreleased for each event read.
        RValue_Free(&v);
    }
    return result;
}

// Replaces the list as a whole or not at all. Entries have to be strings already: ["a", 5] is
// refused at entry 1 and the key keeps its former events, while an empty array empties the list.
RValue* SetEvents(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (Property_ArrayIndex(argc, args, 1) != ARRAY_INDEX_NONE) {
        Error_Report("Can't currently set an individual element of the events property");
        return result;
    }
    const RValue* value = args[0];
    // As in WriteKeys, a value that is not an array is passed over without an error.
    if (value->Kind() != VALUE_ARRAY || !value->pRefArray) return result;
    std::vector<std::optional<std::string>> events;
    for (int32_t i = 0; i < value->pRefArray->Length(); ++i) {
        const RValue* item = value->pRefArray->Item(i);
        if (item->Kind() != VALUE_STRING || !item->pRefString) {
            Error_Report("Entry %d in array passed to events property is not a string", i);
            return result;
        }
        events.emplace_back(RValue_ToText(item));
    }
    // The one place where the key changes, after each entry has been checked and converted.
    static_cast<Key*>(self)->events = std::move(events);
    return result;
}

// Unlike a row with SetNumber, this also drops the key's curve, because a constant written by a
// script is meant to take the curve's place. SetCurve does not touch value in turn, so the last
// number stays readable beside a curve.
RValue* SetKeyValue(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                    RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    static_cast<Key*>(self)->value = float(RValue_ToReal(args[0]));
    static_cast<Key*>(self)->ClearCurve();
    return result;
}

// The key holds a number, and the sequence is looked up by it at each read. The pointer is not
// kept, so the result follows whatever the manager has under that number at the time.
RValue* GetSequenceKey(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                       RValue** args) {
    if (ScalarRead(argc, args))
        StructResult_Object(result, SequenceManager_GetSequence(static_cast<Key*>(self)->index));
    return result;
}

// Takes either a sequence object or its number. Both routes end in the same field, index, which
// sprite, sound and object keys also use for their own numbers.
RValue* SetSequenceKey(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                       RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    const RValue* v = args[0];
    if (v->Kind() == VALUE_OBJECT && v->pObj && v->pObj->kind == OBJECT_KIND_SEQUENCE) {
        // The object is reduced to its index here and needs no lookup, since the index is read
        // from the object itself.
        static_cast<Key*>(self)->index = static_cast<CSequence*>(v->pObj)->index;
        return result;
    }
    // Any other value comes this way, including an object of another kind, and is treated as a
    // number.
    const int32_t index = RValue_ToInt32(v);
    // The range is tested before the lookup. An index below the capacity may still have no
    // sequence behind it, so the pointer is tested as well before the key changes.
    CSequence* sequence = index >= 0 && index < SequenceManager_SequenceCapacity()
                              ? SequenceManager_GetSequence(index)
                              : nullptr;
    if (!sequence) {
        Error_Report("Invalid sequence passed to sequence property of keyframe channel");
        return result;
    }
    static_cast<Key*>(self)->index = sequence->index;
    return result;
}

RValue* GetCurve(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!ScalarRead(argc, args)) return result;
    const Key* k = static_cast<Key*>(self);
    // An embedded curve has precedence over the index. If there is none, or the pointer is null
    // although the flag is set, the curve is looked up by curveIndex instead.
    CAnimCurve* curve = k->hasEmbeddedCurve ? k->embeddedCurve : nullptr;
    if (!curve) curve = AnimCurveManager_Get(k->curveIndex);
    StructResult_Object(result, curve);
    return result;
}

RValue* SetCurve(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    Key* k = static_cast<Key*>(self);
    const RValue* v = args[0];
    // A curve object may be one the manager knows by index or one that exists on its own with
    // index -1; the second kind cannot be found again by number, so the key must hold the object.
    if (v->Kind() == VALUE_OBJECT && v->pObj && v->pObj->kind == OBJECT_KIND_ANIMCURVE) {
        auto* curve = static_cast<CAnimCurve*>(v->pObj);
        // Clearing comes before the new curve is put in, as the old embedded curve and the old
        // index both belong to the state being replaced. In the other order the clearing could
        // undo the assignment.
        k->ClearCurve();
        k->curveIndex = curve->index;
        if (curve->index == -1) {
            k->SetEmbeddedCurve(curve);
            // Set again after SetEmbeddedCurve so that the index is -1 whatever that call leaves
            // in it; the key then refers to its embedded curve alone.
            k->curveIndex = -1;
        }
        // Tells the collector that the key now refers to this curve. Without it a collection could
        // overlook the new reference and take a curve that the key still uses.
        GC_WriteBarrier(k, curve);
        return result;
    }
    // The lookup and its test come before ClearCurve, so an unknown number reports an error and
    // leaves the present curve in place.
    CAnimCurve* curve = AnimCurveManager_Get(RValue_ToInt32(v));
    if (!curve) {
        Error_Report("Invalid curve passed to curve property of keyframe channel");
        return result;
    }
    k->ClearCurve();
    k->curveIndex = curve->index;
    GC_WriteBarrier(k, curve);
    return result;
}

// The key packs alpha in the top byte and red in the lowest. 0x80FF0000 therefore reads as [0.502,
// 0, 0, 1]: alpha 128/255, no red, no green, full blue. An index from 0 to 3 picks one of these.
RValue* GetKeyColour(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    const uint32_t colour = static_cast<Key*>(self)->colour;
    double values[4];
    ColourElements(colour, double(float(colour >> 24) / 255.0f), values);
    NumbersResult(result, values, 4, Property_ArrayIndex(argc, args, 0));
    return result;
}

// Accepts an array of four numbers or one packed number, and refuses an index although
// GetKeyColour allows one: the colour is written whole.
RValue* SetKeyColour(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    Key* k = static_cast<Key*>(self);
    const RValue* v = args[0];
    if (v->Kind() == VALUE_ARRAY) {
        const auto numbers = NumbersWritten(v, 4);
        if (!numbers) {
            Error_Report("Invalid array passed to color property");
            return result;
        }
        const std::vector<double>& n = *numbers;
        // The array order is alpha, red, green, blue, so n[0] goes to the top byte. [1, 1, 0.5, 0]
        // gives 0xFF007FFF. The shifts bind more tightly than the bitwise or, so no further
        // brackets are needed.
        k->colour = ColourByte(n[1]) | ColourByte(n[2]) << 8 | ColourByte(n[3]) << 16 |
                    ColourByte(n[0]) << 24;
    } else {
        // A number is stored bit for bit in the key's own layout, red lowest. The node and text
        // colours below read a number the other way, with red in bits 16 to 23, so the same number
        // means another colour there.
        k->colour = uint32_t(RValue_ToInt32(v));
    }
    // As with SetKeyValue, a written colour replaces the curve. It comes after the checks, so a
    // refused array leaves the curve as it was.
    k->ClearCurve();
    return result;
}

// Both alignments share one integer: the horizontal one in the low byte and the vertical one above
// it. Horizontal 1 with vertical 2 is stored as 0x0201, and this getter reads back the 1.
RValue* GetAlignmentH(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (ScalarRead(argc, args)) RealResult(result, static_cast<Key*>(self)->alignment & 0xFF);
    return result;
}

RValue* SetAlignmentH(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    Key* k = static_cast<Key*>(self);
    // Clears the low byte alone, so the vertical part survives. The new value is masked to eight
    // bits; otherwise a larger number would spill into the vertical part.
    k->alignment = (k->alignment & ~0xFF) | (RValue_ToInt32(args[0]) & 0xFF);
    return result;
}

RValue* GetAlignmentV(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    // Shifts the low byte out and applies no mask, so whatever stands above the low byte is
    // returned.
    if (ScalarRead(argc, args)) RealResult(result, static_cast<Key*>(self)->alignment >> 8);
    return result;
}

RValue* SetAlignmentV(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    Key* k = static_cast<Key*>(self);
    // Keeps the low byte and replaces everything above it. With 0x0201 stored, writing 3 gives
    // 0x0301.
    k->alignment = (k->alignment & 0xFF) | (RValue_ToInt32(args[0]) & 0xFF) << 8;
    return result;
}

// The first row of each key table. The setter changes the number in the key itself; the keyframe's
// channel set, which is filed by that number, is not updated by it.
#define KEY_CHANNEL                                                                                \
    { "channel", GetNumber<Key, int32_t, &Key::channel>, SetNumber<Key, int32_t, &Key::channel> }
// A row for an integer field under a name of its own. The many key kinds are one class, and the
// field index appears under several names, such as spriteIndex, soundIndex and objectIndex,
// depending on the table the key was given.
#define KEY_INT(name, field)                                                                       \
    { name, GetNumber<Key, int32_t, &Key::field>, SetNumber<Key, int32_t, &Key::field> }

// The table of the first entry in g_keyClasses, which is what a key gets when its type matches no
// other.
const NativeClassMember kBaseKeyRows[] = {KEY_CHANNEL};
const NativeClassMember kGraphicKeyRows[] = {KEY_CHANNEL, KEY_INT("spriteIndex", index)};
const NativeClassMember kAudioKeyRows[] = {KEY_CHANNEL, KEY_INT("soundIndex", index),
                                           KEY_INT("emitterIndex", emitterIndex),
                                           KEY_INT("playbackMode", playbackMode)};
// Used by two entries of g_keyClasses, real keys and audio-effect keys, so a row added here
// appears on both.
const NativeClassMember kRealKeyRows[] = {
    KEY_CHANNEL,
    {"value", GetNumber<Key, float, &Key::value>, SetKeyValue},
    {"curve", GetCurve, SetCurve}};
// Both spellings lead to the same functions and the same field, so neither can differ from the
// other.
const NativeClassMember kColourKeyRows[] = {KEY_CHANNEL,
                                            {"color", GetKeyColour, SetKeyColour},
                                            {"colour", GetKeyColour, SetKeyColour},
                                            {"curve", GetCurve, SetCurve}};
const NativeClassMember kBoolKeyRows[] = {
    KEY_CHANNEL, {"value", GetFlag<Key, &Key::flag>, SetFlag<Key, &Key::flag>}};
const NativeClassMember kStringKeyRows[] = {
    KEY_CHANNEL, {"value", GetText<Key, &Key::text>, SetText<Key, &Key::text>}};
const NativeClassMember kSequenceKeyRows[] = {KEY_CHANNEL,
                                              {"sequence", GetSequenceKey, SetSequenceKey}};
const NativeClassMember kSpriteFramesKeyRows[] = {KEY_CHANNEL, KEY_INT("imageIndex", index)};
const NativeClassMember kInstanceKeyRows[] = {KEY_CHANNEL, KEY_INT("objectIndex", index)};
const NativeClassMember kParticleKeyRows[] = {KEY_CHANNEL, KEY_INT("particleSystemIndex", index)};
const NativeClassMember kTextKeyRows[] = {
    KEY_CHANNEL,
    {"text", GetText<Key, &Key::text>, SetText<Key, &Key::text>},
    {"wrap", GetFlag<Key, &Key::wrap>, SetFlag<Key, &Key::wrap>},
    {"alignmentV", GetAlignmentV, SetAlignmentV},
    {"alignmentH", GetAlignmentH, SetAlignmentH},
    KEY_INT("fontIndex", index)};
const NativeClassMember kMessageKeyRows[] = {KEY_CHANNEL, {"events", GetEvents, SetEvents}};

// ---- sequence instances ------------------------------------------------------------------

CSequenceInstance* Inst(VVObjectBase* self) {
    return static_cast<CSequenceInstance*>(self);
}

RValue* GetInstanceSequence(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                            RValue** args) {
    if (!ScalarRead(argc, args)) return result;
    // An instance whose sequence is found gives the object; otherwise the bare index is returned
    // as a number, so a script has to be ready for either kind.
    if (CSequence* s = SequenceManager_GetSequence(Inst(self)->sequenceIndex))
        StructResult_Object(result, s);
    else
        RealResult(result, Inst(self)->sequenceIndex);
    return result;
}

// Takes an object or a number. Refusals go to the console and leave the old sequence in place. A
// successful write changes sequenceIndex only: headPosition and the evaluation nodes are not reset
// here.
RValue* SetInstanceSequence(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                            RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    const RValue* v = args[0];
    CSequence* s = nullptr;
    if (v->Kind() == VALUE_OBJECT) {
        // The null test has to come first, since the kind is read through the pointer in the next
        // test.
        if (!v->pObj) {
            RunnerConsole->Output("sequence property - invalid sequence specified\n");
            return result;
        }
        if (v->pObj->kind != OBJECT_KIND_SEQUENCE) {
            RunnerConsole->Output("sequence property - specified object is not a sequence\n");
            return result;
        }
        s = static_cast<CSequence*>(v->pObj);
    } else {
        s = SequenceManager_GetSequence(RValue_ToInt32(v));
        if (!s) {
            RunnerConsole->Output("sequence property - specified sequence does not exist\n");
            return result;
        }
    }
    Inst(self)->sequenceIndex = s->index;
    // The instance keeps just the index, but the sequence behind it is in use from now on, so the
    // pair is reported to the collector as it is for a key and its curve.
    GC_WriteBarrier(self, s);
    RunnerConsole->Output("setting sequence ID %d!!!\n", s->index);
    return result;
}

// Keeps the head between 0 and the length of the sequence: with length 60, writing 75 gives 60 and
// writing -5 gives 0. If no sequence is found, the lower limit alone applies.
RValue* SetHeadPosition(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                        RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    float p = float(RValue_ToReal(args[0]));
    // Written as a negated comparison so that a NaN, for which p > 0 is false, becomes 0 as well.
    if (!(p > 0)) p = 0;
    if (const CSequence* s = SequenceManager_GetSequence(Inst(self)->sequenceIndex))
        if (!(p < s->length)) p = s->length;
    // Both positions are set together. Otherwise the previous position would still be the one
    // before the jump, and the two would span frames that were not played.
    Inst(self)->headPosition = Inst(self)->previousHeadPosition = p;
    return result;
}

// Keeps the direction at 1 or -1 by using just the sign: 0.25 gives 1 and -3 gives -1. Zero
// matches neither test, so it leaves the direction unchanged and cannot be used to stop the head.
RValue* SetHeadDirection(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                         RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    const double d = RValue_ToReal(args[0]);
    if (d > 0) Inst(self)->headDirection = 1;
    if (d < 0) Inst(self)->headDirection = -1;
    return result;
}

// Copies one level of the linked node list into a vector, which is the form StructResult_List
// takes. It follows the siblings through next and does not go down into children; a null start
// gives an empty list.
template <class T> std::vector<TrackEvalNode*> NodeList(TrackEvalNode* first) {
    std::vector<TrackEvalNode*> nodes;
    for (TrackEvalNode* n = first; n; n = n->next)
        nodes.push_back(n);
    return nodes;
}

// Gives the top level of nodes. Their children are reached through the property of the same name
// on each node.
RValue* GetActiveTracks(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                        RValue** args) {
    StructResult_List(result, NodeList<void>(Inst(self)->firstEvalNode),
                      Property_ArrayIndex(argc, args, 0), kOutOfRange);
    return result;
}

// The element playing the instance, remembered once found.
RValue* GetElementId(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    // The remembered id is tested at each read, because the element may have been removed or may
    // by now play another instance. A search through the layers is needed only when that test
    // fails or nothing was remembered.
    if (!ScalarRead(argc, args)) return result;
    CSequenceInstance* I = Inst(self);
    CRoom* room = Run_CurrentRoom;
    // Accepts a null pointer so that the result of Layer_FindElement can be passed straight in.
    // The element's kind is tested before the downcast that reads the instance id.
    auto plays = [&](CLayerElement* e) {
        return e && e->kind == LAYER_ELEMENT_SEQUENCE &&
               static_cast<CLayerSequenceElement*>(e)->sequenceInstanceId == I->id;
    };
    // Without a room there are no layers to search, and an id remembered from an earlier room is
    // dropped.
    if (!room) {
        I->elementID = -1;
    } else if (I->elementID == -1 || !plays(Layer_FindElement(room, I->elementID))) {
        // The id is also the search state: the outer loop runs while it is -1, so it must be reset
        // before the search. Left at its stale value, the loop would not start and the old id
        // would be returned.
        I->elementID = -1;
        for (CLayer* layer = room->layers->list.first; layer && I->elementID == -1;
             layer = layer->next)
            for (CLayerElement* e = layer->elements.first; e; e = e->next)
                if (plays(e)) {
                    I->elementID = e->id;
                    // Leaves the loop over this layer's elements; the outer loop then ends by
                    // itself because elementID is no longer -1.
                    break;
                }
    }
    RealResult(result, I->elementID);
    return result;
}

// The object is not looked at: the value is global, so each instance reads the same one.
// GetEventData works the same way.
RValue* GetAsyncLoad(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarRead(argc, args)) RealResult(result, g_AsyncLoad);
    return result;
}

RValue* GetEventData(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (ScalarRead(argc, args)) RealResult(result, g_EventDataMap);
    return result;
}

// The flags paused and finished can be read but have no setter; pausing and playing go through
// SequenceInstance_Pause and SequenceInstance_Play. The head's position and direction have setters
// of their own because SetNumber would let them leave their ranges.
const NativeClassMember kInstanceRows[] = {
    {"sequence", GetInstanceSequence, SetInstanceSequence},
    {"headPosition", GetNumber<CSequenceInstance, float, &CSequenceInstance::headPosition>,
     SetHeadPosition},
    {"headDirection", GetNumber<CSequenceInstance, float, &CSequenceInstance::headDirection>,
     SetHeadDirection},
    {"speedScale", GetNumber<CSequenceInstance, float, &CSequenceInstance::speedScale>,
     SetNumber<CSequenceInstance, float, &CSequenceInstance::speedScale>},
    {"volume", GetNumber<CSequenceInstance, float, &CSequenceInstance::volume>,
     SetVolume<CSequenceInstance, &CSequenceInstance::volume>},
    {"paused", GetFlag<CSequenceInstance, &CSequenceInstance::paused>, nullptr},
    {"finished", GetFlag<CSequenceInstance, &CSequenceInstance::finished>, nullptr},
    {"activeTracks", GetActiveTracks, nullptr},
    {"elementID", GetElementId, nullptr},
    {"async_load", GetAsyncLoad, nullptr},
    {"event_data", GetEventData, nullptr},
};

// ---- evaluation nodes --------------------------------------------------------------------

TrackEvalNode* Node(VVObjectBase* self) {
    return static_cast<TrackEvalNode*>(self);
}

// A transform write: the matrix is rebuilt and the kind marked as given.
template <float TrackEvalNode::*Field, int32_t Kind, uint8_t Flag>
RValue* SetTransform(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    TrackEvalNode* n = Node(self);
    // Must come before the rebuild below, which works from the node's fields.
    n->*Field = float(RValue_ToReal(args[0]));
    TrackEvalNode_BuildLocalMatrix(n);
    // A Kind of -1, used by the two origins, has no bit in setMask, and the test also keeps the
    // shift from getting a negative count. The origins are marked through Flag instead; a Flag of
    // 0 changes nothing. Both position rows pass 14, so writing posx marks posy as given too.
    if (Kind >= 0) n->setMask |= uint64_t(1) << Kind;
    n->localFlags |= Flag;
    return result;
}

// Like SetTransform but for values that play no part in the matrix, so there is no rebuild. Kind
// is used without a test here, so it has to be 0 or more.
template <float TrackEvalNode::*Field, int32_t Kind, uint8_t Flag>
RValue* SetMarked(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    TrackEvalNode* n = Node(self);
    n->*Field = float(RValue_ToReal(args[0]));
    // The 1 is widened to 64 bits before the shift because the kinds in the table go up to 33,
    // which a 32-bit shift could not reach.
    n->setMask |= uint64_t(1) << Kind;
    n->localFlags |= Flag;
    return result;
}

// A value that means something only on nodes of one track type; the default elsewhere.
template <int32_t TrackEvalNode::*Field, int32_t Type, int32_t Default>
RValue* GetTyped(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    if (!ScalarRead(argc, args)) return result;
    const TrackEvalNode* n = Node(self);
    // A node without a track also reads as the default, since the pointer is tested before the
    // type. The default is per property: -1 for most rows and -4 for instanceID.
    RealResult(result, n->track && n->track->type == Type ? n->*Field : Default);
    return result;
}

// The object form of sequenceID. On a node of another track type, or one with no track, null is
// passed on rather than whatever the field holds.
RValue* GetNodeSequence(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                        RValue** args) {
    if (!ScalarRead(argc, args)) return result;
    const TrackEvalNode* n = Node(self);
    StructResult_Object(result,
                        n->track && n->track->type == SEQ_TRACK_SEQUENCE ? n->sequence : nullptr);
    return result;
}

RValue* GetNodeTrack(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                     RValue** args) {
    if (ScalarRead(argc, args)) StructResult_Object(result, Node(self)->track);
    return result;
}

RValue* GetNodeParent(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (ScalarRead(argc, args)) StructResult_Object(result, Node(self)->parent);
    return result;
}

// The same form as activeTracks on the instance, so a script can walk the whole tree by reading
// this property level by level.
RValue* GetNodeChildren(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                        RValue** args) {
    StructResult_List(result, NodeList<void>(Node(self)->firstChild),
                      Property_ArrayIndex(argc, args, 0), kOutOfRange);
    return result;
}

// Expands to the getter alone, so a row can pair it with whichever setter the field needs.
#define NODE_NUMBER(name, field) GetNumber<TrackEvalNode, float, &TrackEvalNode::field>

// Bits 15, 14 and 8: 0x8000 + 0x4000 + 0x0100. They have to agree with the Kind numbers that the
// scale, position and rotation rows pass to SetTransform.
constexpr uint64_t kMatrixKinds = 0xC100; // rotation, position and scale

// Treats the matrix as one run of 16 floats in memory order. SetMatrix uses the same order, so an
// index means the same element in both.
RValue* GetMatrix(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    const float* m = &Node(self)->matrix.m[0][0];
    double values[16];
    for (int32_t i = 0; i < 16; ++i)
        values[i] = m[i];
    NumbersResult(result, values, 16, Property_ArrayIndex(argc, args, 0));
    return result;
}

// One of the properties that can be written by element as well as whole. The numbers go straight
// into the matrix; posx, rotation, scalex and the other fields are not worked out from it and keep
// their values.
RValue* SetMatrix(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    TrackEvalNode* n = Node(self);
    float* m = &n->matrix.m[0][0];
    const int32_t index = Property_ArrayIndex(argc, args, 1);
    if (index != ARRAY_INDEX_NONE) {
        // As an unsigned number a negative index becomes very large, so this one comparison
        // catches both ends. ARRAY_INDEX_NONE was dealt with just before.
        if (uint32_t(index) > 15) {
            Error_Report("Trying to access index %d from an array with 16 elements", index);
            return result;
        }
        m[index] = float(RValue_ToReal(args[0]));
    } else {
        // The array is checked and converted in full before the first element is stored, so a
        // refused one leaves the matrix as it was.
        const auto numbers = NumbersWritten(args[0], 16);
        if (!numbers) {
            Error_Report("Invalid array passed to matrix property");
            return result;
        }
        for (int32_t i = 0; i < 16; ++i)
            m[i] = float((*numbers)[size_t(i)]);
    }
    // A single element is enough to mark rotation, position and scale together, since one element
    // cannot be assigned to just one of them.
    n->setMask |= kMatrixKinds;
    return result;
}

// colormultiply and coloradd: red, green, blue, alpha held; [alpha, red, green, blue] seen.
template <float (TrackEvalNode::*Field)[4]>
RValue* GetNodeColour(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    const float* c = Node(self)->*Field;
    const double values[4] = {c[3], c[0], c[1], c[2]};
    NumbersResult(result, values, 4, Property_ArrayIndex(argc, args, 0));
    return result;
}

template <float (TrackEvalNode::*Field)[4], int32_t Kind>
RValue* SetNodeColour(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    TrackEvalNode* n = Node(self);
    float* c = n->*Field;
    const RValue* v = args[0];
    const int32_t index = Property_ArrayIndex(argc, args, 1);
    if (index != ARRAY_INDEX_NONE) {
        if (uint32_t(index) > 3) {
            Error_Report(kFourOutOfRange, index);
            return result;
        }
        // Turns the order scripts see into the order held: index 0, alpha, goes to c[3], while 1,
        // 2 and 3 go to c[0], c[1] and c[2].
        c[(index + 3) % 4] = float(RValue_ToReal(v));
        return result;
    }
    if (v->Kind() == VALUE_ARRAY) {
        const auto numbers = NumbersWritten(v, 4);
        if (!numbers) {
            // Kind 10 is what the two multiply rows pass and 9 what the add rows pass, so the
            // number also picks the wording. Renumbering the kinds means changing this test too.
            Error_Report(Kind == 10 ? "Invalid array passed to colorMultiply property"
                                    : "Invalid array passed to colorAdd property");
            return result;
        }
        for (int32_t i = 0; i < 4; ++i)
            c[(i + 3) % 4] = float((*numbers)[size_t(i)]);
    } else {
        // A plain number is read with alpha in the top byte, then red, green and blue. 0xFF8040C0
        // is held as red 0.502, green 0.251, blue 0.753 and alpha 1.
        const auto argb = uint32_t(RValue_ToInt32(v));
        c[3] = float(argb >> 24) / 255.0f;
        c[0] = float((argb >> 16) & 0xFF) / 255.0f;
        c[1] = float((argb >> 8) & 0xFF) / 255.0f;
        c[2] = float(argb & 0xFF) / 255.0f;
    }
    n->setMask |= uint64_t(1) << Kind;
    return result;
}

// Guards the text properties in both directions. A node without a track counts as not text, which
// keeps the type from being read through a null pointer.
bool IsTextNode(const TrackEvalNode* n) {
    return n->track && n->track->type == SEQ_TRACK_TEXT;
}

// A text number: the default away from text nodes, where writes are ignored.
template <float TrackEvalNode::*Field, int32_t Default>
RValue* GetTextNumber(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (!ScalarRead(argc, args)) return result;
    const TrackEvalNode* n = Node(self);
    // Default is an integer template argument and is widened here; TEXT_NUMBER passes -1 for each
    // of its rows.
    RealResult(result, IsTextNode(n) ? double(n->*Field) : double(Default));
    return result;
}

template <float TrackEvalNode::*Field, int32_t Kind>
RValue* SetTextNumber(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    TrackEvalNode* n = Node(self);
    // The write is dropped without an error, so a script may set text properties on any node. An
    // index has been refused by then, whatever the node's type.
    if (!IsTextNode(n)) return result;
    n->*Field = float(RValue_ToReal(args[0]));
    n->setMask |= uint64_t(1) << Kind;
    return result;
}

// The fields live in the node's text member rather than in the node itself, which is why these
// rows need templates apart from GetTextNumber. The default differs too: 0 here, -1 there.
template <float TextEffects::*Field>
RValue* GetEffectNumber(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                        RValue** args) {
    if (!ScalarRead(argc, args)) return result;
    const TrackEvalNode* n = Node(self);
    RealResult(result, IsTextNode(n) ? double(n->text.*Field) : 0.0);
    return result;
}

// The same rules as SetTextNumber: ignored away from text nodes, otherwise stored and marked under
// Kind.
template <float TextEffects::*Field, int32_t Kind>
RValue* SetEffectNumber(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                        RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    TrackEvalNode* n = Node(self);
    if (!IsTextNode(n)) return result;
    n->text.*Field = float(RValue_ToReal(args[0]));
    n->setMask |= uint64_t(1) << Kind;
    return result;
}

template <bool TextEffects::*Field>
RValue* GetEffectFlag(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (!ScalarRead(argc, args)) return result;
    const TrackEvalNode* n = Node(self);
    // The && binds more tightly than the ?:, so the whole condition is tested and the field is not
    // read on other nodes.
    RealResult(result, IsTextNode(n) && n->text.*Field ? 1 : 0);
    return result;
}

// Takes no Kind: a flag is stored without a mark in setMask, unlike the numbers and colours of the
// same effects.
template <bool TextEffects::*Field>
RValue* SetEffectFlag(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** args) {
    if (!ScalarWrite(argc, args)) return result;
    TrackEvalNode* n = Node(self);
    if (IsTextNode(n)) n->text.*Field = RValue_ToBool(args[0]);
    return result;
}

// A text colour: its packed colour (red in the low byte) and alpha; [0, 0, 0, 0] away from
// text nodes, without an error for any index.
template <uint32_t TextEffects::*Colour, float TextEffects::*Alpha>
RValue* GetEffectColour(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                        RValue** args) {
    const TrackEvalNode* n = Node(self);
    const int32_t index = Property_ArrayIndex(argc, args, 0);
    double values[4] = {0, 0, 0, 0};
    if (!IsTextNode(n)) {
        // Returns before NumbersResult can test the range, so index 9 gives 0 here but an error on
        // a text node. A read of the whole property goes on and gets four zeros.
        if (index != ARRAY_INDEX_NONE) {
            RealResult(result, 0);
            return result;
        }
    } else {
        // The alpha is passed from its own float, so it is not limited to steps of 1/255 as the
        // three colour parts are.
        ColourElements(n->text.*Colour, n->text.*Alpha, values);
    }
    NumbersResult(result, values, 4, index);
    return result;
}

template <uint32_t TextEffects::*Colour, float TextEffects::*Alpha, int32_t Kind>
RValue* SetEffectColour(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                        RValue** args) {
    TrackEvalNode* n = Node(self);
    // Comes before the value and the index are looked at, so even an invalid array or index passes
    // without a report on other nodes.
    if (!IsTextNode(n)) return result;
    // References into the node, so the assignments below take effect at once. For that reason each
    // check must come before the first of them.
    uint32_t& colour = n->text.*Colour;
    float& alpha = n->text.*Alpha;
    const RValue* v = args[0];
    const int32_t index = Property_ArrayIndex(argc, args, 1);
    if (index != ARRAY_INDEX_NONE) {
        if (uint32_t(index) > 3) {
            Error_Report(kFourOutOfRange, index);
            return result;
        }
        // Alpha has its own field and is stored as a plain number. It is not passed through
        // ColourByte, so it neither wraps nor loses precision to a byte.
        if (index == 0) {
            alpha = float(RValue_ToReal(v));
        } else {
            // Indices 1, 2 and 3 become shifts of 0, 8 and 16. Writing 0.5 to index 2 clears bits
            // 8 to 15 and puts 127 there, leaving red and blue as they were.
            const int32_t shift = 8 * (index - 1);
            colour = (colour & ~(0xFFu << shift)) | ColourByte(RValue_ToReal(v)) << shift;
        }
    } else if (v->Kind() == VALUE_ARRAY) {
        const auto numbers = NumbersWritten(v, 4);
        if (!numbers) {
            Error_Report("Invalid array passed to text colour property");
            return result;
        }
        const std::vector<double>& c = *numbers;
        // The array is in the order alpha, red, green, blue. The top byte of the packed colour is
        // left at 0, since alpha is held apart from it.
        alpha = float(c[0]);
        colour = ColourByte(c[1]) | ColourByte(c[2]) << 8 | ColourByte(c[3]) << 16;
    } else {
        // A number has red in bits 16 to 23, but the field holds red lowest, so red and blue
        // change places and green stays. 0xFF112233 is stored as colour 0x332211 with alpha 1.
        const auto argb = uint32_t(RValue_ToInt32(v));
        alpha = float(argb >> 24) / 255.0f;
        colour = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
    }
    // Shared by the three forms of the write, so changing a single element marks the colour as
    // given just as a whole array does.
    n->setMask |= uint64_t(1) << Kind;
    return result;
}

// Pairs the getter and setter for one colour field; kind is the bit that the setter marks and must
// be 10 for the multiply colour, as the error text depends on it.
#define NODE_COLOUR(name, field, kind)                                                             \
    { name, GetNodeColour<&TrackEvalNode::field>, SetNodeColour<&TrackEvalNode::field, kind> }
// The default of -1 is fixed here, so a text number that needs another one has to be written out
// as a row of its own.
#define TEXT_NUMBER(name, field, kind)                                                             \
    { name, GetTextNumber<&TrackEvalNode::field, -1>, SetTextNumber<&TrackEvalNode::field, kind> }
#define EFFECT_NUMBER(name, field, kind)                                                           \
    { name, GetEffectNumber<&TextEffects::field>, SetEffectNumber<&TextEffects::field, kind> }
// The packed colour and its alpha are two separate members of TextEffects and must be named as a
// pair; the getter and the setter get the same pair, which keeps reads and writes in step.
#define EFFECT_COLOUR(name, colour, alpha, kind)                                                   \
    {                                                                                              \
        name, GetEffectColour<&TextEffects::colour, &TextEffects::alpha>,                          \
            SetEffectColour<&TextEffects::colour, &TextEffects::alpha, kind>                       \
    }
#define EFFECT_FLAG(name, field)                                                                   \
    { name, GetEffectFlag<&TextEffects::field>, SetEffectFlag<&TextEffects::field> }

// The numbers are bit positions in setMask and must stay below 64. Rows with the same number share
// one mark: the three falloff values use 7, the two frame sizes 20, the two shadow offsets 32, so
// writing one marks the group. Both spellings of a colour name have the same field and number.
const NativeClassMember kNodeRows[] = {
    {"posx", NODE_NUMBER("posx", posx), SetTransform<&TrackEvalNode::posx, 14, 0>},
    {"posy", NODE_NUMBER("posy", posy), SetTransform<&TrackEvalNode::posy, 14, 0>},
    {"rotation", NODE_NUMBER("rotation", rotation), SetTransform<&TrackEvalNode::rotation, 8, 0>},
    {"scalex", NODE_NUMBER("scalex", scalex), SetTransform<&TrackEvalNode::scalex, 15, 0>},
    {"scaley", NODE_NUMBER("scaley", scaley), SetTransform<&TrackEvalNode::scaley, 15, 0>},
    {"xorigin", NODE_NUMBER("xorigin", xorigin),
     SetTransform<&TrackEvalNode::xorigin, -1, NODE_XORIGIN_GIVEN>},
    {"yorigin", NODE_NUMBER("yorigin", yorigin),
     SetTransform<&TrackEvalNode::yorigin, -1, NODE_YORIGIN_GIVEN>},
    {"gain", NODE_NUMBER("gain", gain), SetMarked<&TrackEvalNode::gain, 5, 0>},
    {"pitch", NODE_NUMBER("pitch", pitch), SetMarked<&TrackEvalNode::pitch, 6, 0>},
    {"falloffRef", NODE_NUMBER("falloffRef", falloffRef),
     SetMarked<&TrackEvalNode::falloffRef, 7, 0>},
    {"falloffMax", NODE_NUMBER("falloffMax", falloffMax),
     SetMarked<&TrackEvalNode::falloffMax, 7, 0>},
    {"falloffFactor", NODE_NUMBER("falloffFactor", falloffFactor),
     SetMarked<&TrackEvalNode::falloffFactor, 7, 0>},
    {"imageindex", NODE_NUMBER("imageindex", imageindex),
     SetMarked<&TrackEvalNode::imageindex, 18, NODE_IMAGE_INDEX>},
    {"imagespeed", NODE_NUMBER("imagespeed", imagespeed),
     SetMarked<&TrackEvalNode::imagespeed, 17, NODE_IMAGE_SPEED>},
    {"matrix", GetMatrix, SetMatrix},
    NODE_COLOUR("colormultiply", colormultiply, 10),
    NODE_COLOUR("colourmultiply", colormultiply, 10),
    NODE_COLOUR("coloradd", coloradd, 9),
    NODE_COLOUR("colouradd", coloradd, 9),
    {"spriteIndex", GetTyped<&TrackEvalNode::spriteIndex, SEQ_TRACK_GRAPHIC, -1>, nullptr},
    {"emitterIndex", GetTyped<&TrackEvalNode::emitterIndex, SEQ_TRACK_AUDIO, -1>, nullptr},
    {"soundIndex", GetTyped<&TrackEvalNode::soundIndex, SEQ_TRACK_AUDIO, -1>, nullptr},
    {"instanceID", GetTyped<&TrackEvalNode::instanceID, SEQ_TRACK_INSTANCE, -4>, nullptr},
    {"sequenceID", GetTyped<&TrackEvalNode::sequenceID, SEQ_TRACK_SEQUENCE, -1>, nullptr},
    {"sequence", GetNodeSequence, nullptr},
    TEXT_NUMBER("frameSizeX", frameSizeX, 20),
    TEXT_NUMBER("frameSizeY", frameSizeY, 20),
    TEXT_NUMBER("characterSpacing", characterSpacing, 21),
    TEXT_NUMBER("lineSpacing", lineSpacing, 22),
    TEXT_NUMBER("paragraphSpacing", paragraphSpacing, 23),
    EFFECT_NUMBER("thickness", thickness, 24),
    EFFECT_COLOUR("coreColor", coreColour, coreAlpha, 25),
    EFFECT_COLOUR("coreColour", coreColour, coreAlpha, 25),
    EFFECT_NUMBER("glowStart", glowStart, 26),
    EFFECT_NUMBER("glowEnd", glowEnd, 27),
    EFFECT_COLOUR("glowColor", glowColour, glowAlpha, 28),
    EFFECT_COLOUR("glowColour", glowColour, glowAlpha, 28),
    EFFECT_NUMBER("outlineDist", outlineDist, 29),
    EFFECT_COLOUR("outlineColor", outlineColour, outlineAlpha, 30),
    EFFECT_COLOUR("outlineColour", outlineColour, outlineAlpha, 30),
    EFFECT_NUMBER("shadowSoftness", shadowSoftness, 31),
    EFFECT_NUMBER("shadowOffsetX", shadowOffsetX, 32),
    EFFECT_NUMBER("shadowOffsetY", shadowOffsetY, 32),
    EFFECT_COLOUR("shadowColor", shadowColour, shadowAlpha, 33),
    EFFECT_COLOUR("shadowColour", shadowColour, shadowAlpha, 33),
    EFFECT_FLAG("effectsEnabled", enabled),
    EFFECT_FLAG("glowEnabled", glowEnabled),
    EFFECT_FLAG("outlineEnabled", outlineEnabled),
    EFFECT_FLAG("dropShadowEnabled", dropShadowEnabled),
    {"track", GetNodeTrack, nullptr},
    {"parent", GetNodeParent, nullptr},
    {"activeTracks", GetNodeChildren, nullptr},
};

// The length is taken from the array's type, so it follows the table by itself, and passing a
// plain pointer does not compile.
template <size_t N> int32_t CountOf(const NativeClassMember (&)[N]) {
    return int32_t(N);
}

// Describes one kind of key data: the type it is matched by, its class and prototype names, its
// rows, and the slot for its prototype. It lets one class, CTrackKey, appear to scripts as many.
struct KeyClass {
    // Compared with the keyType of a key, not with the type of the track that holds it.
    int32_t type;
    const char* name;
    const char* prototype;
    const NativeClassMember* rows;
    int32_t count;
    // Its address is handed to InitNativeClass, so the entry has to stay in one place and be
    // writable; that is why g_keyClasses is not const, unlike the row tables.
    VVObjectBase* holder;
};

// The entry for type 0 must stay first, because SequenceProperties_Attach starts from element 0
// when it looks for a match. Two entries may share rows, but each has its own names and holder.
KeyClass g_keyClasses[] = {
    {0, "SequenceKeyframeData", "SequenceKeyframeDataPrototype", kBaseKeyRows,
     CountOf(kBaseKeyRows), nullptr},
    {SEQ_TRACK_GRAPHIC, "SequenceGraphicKeyframeData", "SequenceGraphicKeyframeDataPrototype",
     kGraphicKeyRows, CountOf(kGraphicKeyRows), nullptr},
    {SEQ_TRACK_AUDIO, "SequenceAudioKeyframeData", "SequenceAudioKeyframeDataPrototype",
     kAudioKeyRows, CountOf(kAudioKeyRows), nullptr},
    {SEQ_TRACK_REAL, "SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype", kRealKeyRows,
     CountOf(kRealKeyRows), nullptr},
    {SEQ_TRACK_COLOUR, "SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype",
     kColourKeyRows, CountOf(kColourKeyRows), nullptr},
    {SEQ_TRACK_BOOL, "SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype", kBoolKeyRows,
     CountOf(kBoolKeyRows), nullptr},
    {SEQ_TRACK_STRING, "SequenceStringKeyframeData", "SequenceStringKeyframeDataPrototype",
     kStringKeyRows, CountOf(kStringKeyRows), nullptr},
    {SEQ_TRACK_SEQUENCE, "SequenceSequenceKeyframeData", "SequenceSequenceKeyframeDataPrototype",
     kSequenceKeyRows, CountOf(kSequenceKeyRows), nullptr},
    {SEQ_TRACK_SPRITE_FRAMES, "SequenceSpriteFramesKeyframeData",
     "SequenceSpriteFramesKeyframeDataPrototype", kSpriteFramesKeyRows,
     CountOf(kSpriteFramesKeyRows), nullptr},
    {SEQ_TRACK_INSTANCE, "SequenceInstanceKeyframeData", "SequenceInstanceKeyframeDataPrototype",
     kInstanceKeyRows, CountOf(kInstanceKeyRows), nullptr},
    {SEQ_TRACK_PARTICLE, "SequenceParticleKeyframeData", "SequenceParticleKeyframeDataPrototype",
     kParticleKeyRows, CountOf(kParticleKeyRows), nullptr},
    {SEQ_TRACK_TEXT, "SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype", kTextKeyRows,
     CountOf(kTextKeyRows), nullptr},
    {SEQ_KEY_MESSAGE, "SequenceMessageEventKeyframeData",
     "SequenceMessageEventKeyframeDataPrototype", kMessageKeyRows, CountOf(kMessageKeyRows),
     nullptr},
    {SEQ_TRACK_AUDIO_EFFECT, "SequenceAudioEffectKeyframeData",
     "SequenceAudioEffectKeyframeDataPrototype", kRealKeyRows, CountOf(kRealKeyRows), nullptr},
};

// The slots from here to g_nodePrototype do for the other classes what holder does in KeyClass:
// each is passed by address, null at first, and belongs to one class name and one table. Tracks
// need five of them because their tables and names differ by type.
VVObjectBase* g_sequencePrototype = nullptr;
VVObjectBase* g_trackPrototype = nullptr;
VVObjectBase* g_realTrackPrototype = nullptr;
VVObjectBase* g_colourTrackPrototype = nullptr;
VVObjectBase* g_effectTrackPrototype = nullptr;
VVObjectBase* g_clipMaskTrackPrototype = nullptr;
VVObjectBase* g_keyframePrototype = nullptr;
VVObjectBase* g_storePrototype = nullptr;
VVObjectBase* g_instancePrototype = nullptr;
VVObjectBase* g_nodePrototype = nullptr;

} // namespace

void SequenceProperties_Attach(CSequence* sequence) {
    sequence->InitNativeClass(&g_sequencePrototype, "Sequence", "SequencePrototype", kSequenceRows,
                              CountOf(kSequenceRows));
}

// The type decides the class, so it has to be set before this is called. Three parameter types
// share a table but keep separate prototypes, which lets scripts see them as different classes.
void SequenceProperties_Attach(CSequenceBaseTrack* track) {
    switch (track->type) {
    case SEQ_TRACK_REAL:
        track->InitNativeClass(&g_realTrackPrototype, "SequenceRealTrack",
                               "SequenceRealTrackPrototype", kParameterTrackRows,
                               CountOf(kParameterTrackRows));
        return;
    case SEQ_TRACK_COLOUR:
        track->InitNativeClass(&g_colourTrackPrototype, "SequenceColourTrack",
                               "SequenceColourPrototype", kParameterTrackRows,
                               CountOf(kParameterTrackRows));
        return;
    case SEQ_TRACK_AUDIO_EFFECT:
        track->InitNativeClass(&g_effectTrackPrototype, "SequenceAudioEffectTrack",
                               "SequenceAudioEffectTrackPrototype", kParameterTrackRows,
                               CountOf(kParameterTrackRows));
        return;
    case SEQ_TRACK_CLIPMASK:
        track->InitNativeClass(&g_clipMaskTrackPrototype, "SequenceClipMaskTrack",
                               "SequenceClipMaskTrackPrototype", kClipMaskTrackRows,
                               CountOf(kClipMaskTrackRows));
        return;
    // Graphic, audio, text and other types without a case of their own come here and get the
    // common rows.
    default:
        track->InitNativeClass(&g_trackPrototype, "SequenceTrack", "SequenceTrackPrototype",
                               kTrackRows, CountOf(kTrackRows));
    }
}

void SequenceProperties_Attach(CKeyFrameStore* store) {
    store->InitNativeClass(&g_storePrototype, "SequenceKeyframeStore",
                           "SequenceKeyframeStorePrototype", kStoreRows, CountOf(kStoreRows));
}

void SequenceProperties_Attach(CKeyframe* keyframe) {
    keyframe->InitNativeClass(&g_keyframePrototype, "SequenceKeyframe", "SequenceKeyframePrototype",
                              kKeyframeRows, CountOf(kKeyframeRows));
}

// Reads keyType once, so it must be set before the call; a later change would not swap the rows
// the key was given.
void SequenceProperties_Attach(CTrackKey* key) {
    // Starting from the first entry means that a key of an unlisted type still gets the channel
    // property. It is a pointer into the table and not a copy, since the holder's address is
    // passed on below and must outlive this call.
    KeyClass* chosen = &g_keyClasses[0];
    for (KeyClass& c : g_keyClasses)
        if (c.type == key->keyType) chosen = &c;
    key->InitNativeClass(&chosen->holder, chosen->name, chosen->prototype, chosen->rows,
                         chosen->count);
}

void SequenceProperties_Attach(CSequenceInstance* instance) {
    instance->InitNativeClass(&g_instancePrototype, "SequenceInstance", "SequenceInstancePrototype",
                              kInstanceRows, CountOf(kInstanceRows));
}

void SequenceProperties_Attach(TrackEvalNode* node) {
    node->InitNativeClass(&g_nodePrototype, "SequenceEvalNode", "SequenceEvalNodePrototype",
                          kNodeRows, CountOf(kNodeRows));
}
