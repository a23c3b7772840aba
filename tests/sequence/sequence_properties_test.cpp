// Sequences as scripts see them: the sequence built-ins, and the members of sequence, track,
// keyframe, key-data and sequence-instance structs read, written and refused with their texts.
#include "runner/data/async/async_load.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_track.h"
#include "tests/sequence/curve_game.h"

namespace {

// Paired with an index by Ref to make a sequence reference; the first test expects
// Ref(kSequenceTag, 0) to reach the same object as the name "seq_file".
constexpr uint32_t kSequenceTag = 0x1000009;

// Each test starts with one sequence loaded from a data file built in memory, at index 0. The
// first one a test makes with sequence_create therefore lands in slot 1, and the checks below
// depend on both numbers.
class SequencePropertiesTest : public CurveGameTest {
  protected:
    void SetUp() override {
        CurveGameTest::SetUp();
        datafile::DataFileWriter w;
        datafile::SequenceRecord s;
        s.name = "seq_file";
        s.length = 60;
        datafile::SequenceTrackRecord actors;
        actors.type = "InstanceTrack";
        datafile::SequenceKeyframeRecord key;
        // The object indices 4 and 2 are deliberately not ascending, so a list in the order met
        // can be told from a sorted one.
        datafile::SequenceChannelRecord a, b;
        a.index = 4;
        b.channel = 1;
        b.index = 2;
        key.channels = {a, b};
        // The second keyframe repeats the same channels at frame 10, so the track names objects 4,
        // 2, 4, 2 and a lookup that failed to drop duplicates would return four entries.
        datafile::SequenceKeyframeRecord again = key;
        again.frame = 10;
        actors.keys = {key, again};
        s.tracks = {actors};
        w.AddSequence(s);
        Load(w);
    }
    void TearDown() override {
        // The manager's sequences are global, not owned by the fixture. They are cleared here so
        // that the next test again finds its file sequence at 0 and slot 1 free.
        SequenceManager_Clear();
        CurveGameTest::TearDown();
    }

    // Passes an object to a built-in or a member write as a script value, with the pointer's bits
    // as the payload. A null pointer is not caught and would still be marked VALUE_OBJECT.
    static TV Object(VVObjectBase* object) {
        return TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(object));
    }
    // Turns a script array into pointers that can be compared with an expected list. A value that
    // is not an array gives an empty list, just as an empty array does; an item that is not an
    // object keeps its place as null, so the positions still match.
    static std::vector<VVObjectBase*> Objects(const RValue* array) {
        std::vector<VVObjectBase*> objects;
        if (array->Kind() != VALUE_ARRAY) return objects;
        for (int32_t i = 0; i < array->pRefArray->length; ++i) {
            const RValue* item = array->pRefArray->Item(i);
            objects.push_back(item->Kind() == VALUE_OBJECT ? item->pObj : nullptr);
        }
        return objects;
    }
    // Returns null when the built-in gives back anything but an object, which is how the refused
    // types show. The error text is left for the caller to collect with TakeError.
    VVObjectBase* New(const char* builtin, double type) {
        const RValue* made = Call(builtin, type);
        return made->Kind() == VALUE_OBJECT ? made->pObj : nullptr;
    }
};

TEST_F(SequencePropertiesTest, BuiltInsMakeFindAndDestroySequences) {
    VVObjectBase* file = Call("sequence_get", "seq_file")->pObj;
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->className, "Sequence");
    EXPECT_EQ(Call("sequence_get", Ref(kSequenceTag, 0))->pObj, file);
    EXPECT_EQ(Number("sequence_exists", Object(file)), 1);
    // The bare number 0 names the file's sequence. The refusal must leave it in place, since
    // sequence_get_objects reads it further down.
    Call("sequence_destroy", 0);
    EXPECT_EQ(TakeError(), "sequence_destroy() - can't delete a sequence created in the IDE");

    VVObjectBase* made = Call("sequence_create")->pObj;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Show(&Read(made, "playbackSpeed")->v), "30");
    EXPECT_EQ(Show(&Read(made, "event_step")->v), "-1");
    // Index 1 is the sequence just made. Destroying it empties the slot, and the next
    // sequence_create must fill slot 1 again rather than move on to 2.
    EXPECT_EQ(Number("sequence_exists", 1), 1);
    Call("sequence_destroy", Object(made));
    EXPECT_EQ(Number("sequence_exists", 1), 0);
    VVObjectBase* again = Call("sequence_create")->pObj;
    EXPECT_EQ(again, SequenceManager_GetSequence(1)) << "the slot again";
    Call("sequence_get", 7);
    EXPECT_NE(TakeError().find("invalid reference"), std::string::npos);

    // Each object of the instance track's keys once, in the order met.
    const RValue* objects = Call("sequence_get_objects", 0);
    ASSERT_EQ(objects->Kind(), VALUE_ARRAY);
    // Four channels over two keyframes reduce to two objects, 4 then 2; sorting would have put 2
    // first.
    ASSERT_EQ(objects->pRefArray->length, 2);
    EXPECT_EQ(objects->pRefArray->Item(0)->v32, 4);
    EXPECT_EQ(objects->pRefArray->Item(1)->v32, 2);

    // The three built-ins accept different type numbers: 15 is refused for a track but makes key
    // data below, while 8 and 11 make tracks in the next test but are refused here for a keyframe
    // and for key data.
    const struct {
        const char* builtin;
        double type;
        const char* error;
    } refused[] = {
        {"sequence_track_new", 12, "Unsupported track type"},
        {"sequence_track_new", 15, "Unsupported track type"},
        {"sequence_keyframe_new", 8, "Unsupported keyframe type"},
        {"sequence_keyframe_new", 19, "Unsupported keyframe type"},
        {"sequence_keyframedata_new", 11, "Unsupported keyframe type"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(New(r.builtin, r.type), nullptr);
        // Taking the text also clears it, so one refusal cannot satisfy the check of the next.
        EXPECT_EQ(TakeError(), r.error) << r.builtin << " " << r.type;
    }
    // Some types get a class of their own, while 16 gets the plain SequenceKeyframeData, whose
    // event reads -1 until it is set.
    const struct {
        double type;
        const char* className;
    } keys[] = {{1, "SequenceGraphicKeyframeData"},
                {3, "SequenceRealKeyframeData"},
                {15, "SequenceMessageEventKeyframeData"},
                {16, "SequenceKeyframeData"},
                {17, "SequenceTextKeyframeData"}};
    for (const auto& k : keys) {
        VVObjectBase* data = New("sequence_keyframedata_new", k.type);
        ASSERT_NE(data, nullptr);
        EXPECT_STREQ(data->className, k.className);
    }
    EXPECT_EQ(Show(&Read(New("sequence_keyframedata_new", 16), "event")->v), "-1");
    EXPECT_STREQ(New("sequence_track_new", 4)->className, "SequenceColourTrack");
}

// The objects s, a, b and c are reused down the whole test, so a write moved or added in the
// middle changes what the later reads find.
TEST_F(SequencePropertiesTest, MembersReadWriteAndRefuseWithTheirTexts) {
    VVObjectBase* s = Call("sequence_create")->pObj;
    // Negative lengths and volumes are raised to 0 without an error.
    Write(s, "length", Real(-1.0));
    EXPECT_EQ(Show(&Read(s, "length")->v), "0");
    Write(s, "volume", Real(-3.0));
    EXPECT_EQ(Show(&Read(s, "volume")->v), "0");
    // The valid 2 is written first so that the refused 7 has a known value to leave behind. This
    // refusal goes to the console and raises no script error.
    Write(s, "loopmode", Real(2.0));
    Write(s, "loopmode", Real(7.0));
    EXPECT_EQ(Show(&Read(s, "loopmode")->v), "2");
    EXPECT_NE(console.text.find(
                  "Trying to set loopmode property of sequence to out-of-bounds value 7.000000\n"),
              std::string::npos);
    Read(s, "length", 0);
    EXPECT_EQ(TakeError(), "trying to index a property which is not an array");
    // An indexed read of a member that is an array gets past the not-an-array refusal above and
    // fails on range instead, as the new sequence has no tracks.
    Read(s, "tracks", 0);
    EXPECT_EQ(TakeError(), "trying to access index 0 from an array with 0 elements");

    // A sequence's list holds the array reversed; a track's keeps its order.
    VVObjectBase* a = New("sequence_track_new", 1);
    VVObjectBase* b = New("sequence_track_new", 11);
    VVObjectBase* c = New("sequence_track_new", 3);
    Write(s, "tracks", Arr(Object(a), Object(b), Object(c)));
    EXPECT_EQ(Objects(&Read(s, "tracks")->v), (std::vector<VVObjectBase*>{c, b, a}));
    // Putting c under b makes b its parent, yet the sequence's own list still holds three tracks,
    // as the size check below shows.
    Write(b, "tracks", Arr(Object(a), Object(c)));
    EXPECT_EQ(Objects(&Read(b, "tracks")->v), (std::vector<VVObjectBase*>{a, c}));
    EXPECT_EQ(static_cast<CSequenceBaseTrack*>(c)->parentTrack, b);
    // Entry 0 is a valid track and entry 1, counted from 0, is a number. One bad entry refuses the
    // whole array, so no half-replaced list is left.
    Write(s, "tracks", Arr(Object(a), Real(5.0)));
    EXPECT_EQ(TakeError(), "Entry 1 in array passed to tracks property is not a track");
    EXPECT_EQ(Objects(&Read(s, "tracks")->v).size(), 3u) << "the old tracks stay";
    // A value that is not an array is ignored silently, unlike an array with a bad entry.
    Write(s, "tracks", Real(5.0));
    EXPECT_EQ(TakeError(), "");
    Write(s, "tracks", Arr(Object(a)), 0);
    EXPECT_EQ(TakeError(), "Can't currently set an individual element of the tracks property");

    // A clip-mask track's mask and subject are its first sub-tracks of types 9 and 10.
    VVObjectBase* clip = New("sequence_track_new", 8);
    VVObjectBase* mask = New("sequence_track_new", 9);
    VVObjectBase* mask2 = New("sequence_track_new", 9);
    VVObjectBase* subject = New("sequence_track_new", 10);
    EXPECT_EQ(Show(&Read(clip, "mask")->v), "-1");
    // The subject is written before the mask, yet the list reads mask first, so the order of the
    // two writes does not decide their order as sub-tracks.
    Write(clip, "subject", Object(subject));
    Write(clip, "mask", Object(mask));
    EXPECT_EQ(Objects(&Read(clip, "tracks")->v), (std::vector<VVObjectBase*>{mask, subject}));
    // A second mask takes the place of the first instead of being added beside it, and the subject
    // keeps its position.
    Write(clip, "mask", Object(mask2));
    EXPECT_EQ(Objects(&Read(clip, "tracks")->v), (std::vector<VVObjectBase*>{mask2, subject}));
    EXPECT_EQ(Read(clip, "subject")->v.pObj, subject);
    EXPECT_EQ(static_cast<CSequenceBaseTrack*>(mask2)->parentTrack, clip);
    // A track object is not enough: the mask must be of type 9 and this one is of type 10. The
    // number written to subject fails as well, and neither attempt disturbs mask2.
    Write(clip, "mask", Object(subject));
    EXPECT_EQ(TakeError(), "Attempting to set mask track to an invalid value");
    Write(clip, "subject", Real(5.0));
    EXPECT_EQ(TakeError(), "Attempting to set subject track to an invalid value");
    EXPECT_EQ(Read(clip, "mask")->v.pObj, mask2);

    Write(a, "type", Real(3.0));
    EXPECT_EQ(TakeError(), "Unable to set property");
    // Writing the name also sets the subtype: "Position" on this track makes subType read 14.
    Write(c, "name", TV("Position"));
    EXPECT_EQ(Show(&Read(c, "subType")->v), "14");
    // Written twice so that a write that toggled the flag, instead of setting it, would show up as
    // 1.
    Write(c, "enabled", Real(0.0));
    Write(c, "enabled", Real(0.0));
    EXPECT_EQ(Show(&Read(c, "enabled")->v), "0");
    Write(c, "enabled", Real(1.0));
    EXPECT_EQ(Show(&Read(c, "enabled")->v), "1");
    Write(c, "interpolation", Real(4.0));
    EXPECT_NE(
        console.text.find(
            "Trying to set interpolation property of track to out-of-bounds value 4.000000\n"),
        std::string::npos);
    EXPECT_EQ(Show(&Read(b, "keyframes")->v), "-1") << "a group track has no store";

    // Keyframes and their channels, read sorted by channel.
    VVObjectBase* key = New("sequence_keyframe_new", 3);
    VVObjectBase* two = New("sequence_keyframedata_new", 3);
    VVObjectBase* zero = New("sequence_keyframedata_new", 3);
    Write(two, "channel", Real(2.0));
    Write(zero, "channel", Real(0.0));
    Write(zero, "value", Real(1.5));
    // Channels 2 and 0 go in that order and come back as 0, 2.
    Write(key, "channels", Arr(Object(two), Object(zero)));
    EXPECT_EQ(Objects(&Read(key, "channels")->v), (std::vector<VVObjectBase*>{zero, two}));
    // The second entry is a track, an object of the wrong kind, so the check must look beyond
    // whether the entry is an object.
    Write(key, "channels", Arr(Object(two), Object(a)));
    EXPECT_EQ(TakeError(),
              "Entry 1 in array passed to channels property is not an keyframe channel");
    Write(key, "frame", Real(4.0));
    Write(c, "keyframes", Arr(Object(key)));
    EXPECT_EQ(Objects(&Read(c, "keyframes")->v), (std::vector<VVObjectBase*>{key}));
    // Key data is not a keyframe, although both are objects used by the same track.
    Write(c, "keyframes", Arr(Object(two)));
    EXPECT_EQ(TakeError(), "Invalid value found in keyframe array passed to keyframes property");
    Read(s, "messageEventKeyframes", 0);
    EXPECT_EQ(TakeError(), "trying to index a property which is not an array");
}

TEST_F(SequencePropertiesTest, AnInstanceKeepsItsHeadInsideItsSequence) {
    CSequenceInstance* i = SequenceManager_CreateInstance();
    // Sets the field directly to the file's sequence, whose length of 60 supplies the upper limit
    // for the head below.
    i->sequenceIndex = 0;
    VVObjectBase* self = i;
    EXPECT_STREQ(self->className, "SequenceInstance");
    EXPECT_EQ(Read(self, "sequence")->v.pObj, SequenceManager_GetSequence(0));
    // 1000 is cut to 60, so the length itself is a position the head may hold. The previous
    // position moves with the head; it does not keep the old place.
    Write(self, "headPosition", Real(1000.0));
    EXPECT_EQ(Show(&Read(self, "headPosition")->v), "60");
    EXPECT_EQ(i->previousHeadPosition, 60);
    Write(self, "headPosition", Real(-5.0));
    EXPECT_EQ(i->headPosition, 0);
    // The direction is reduced to a sign: 0 counts as forward and gives 1, while even -0.1 gives
    // -1.
    Write(self, "headDirection", Real(0.0));
    EXPECT_EQ(i->headDirection, 1);
    Write(self, "headDirection", Real(-0.1));
    EXPECT_EQ(i->headDirection, -1);
    // No sequence has index 7. The message goes to the console, no script error is raised and the
    // instance stays on sequence 0.
    Write(self, "sequence", Real(7.0));
    EXPECT_EQ(TakeError(), "");
    EXPECT_NE(console.text.find("sequence property - specified sequence does not exist\n"),
              std::string::npos);
    EXPECT_EQ(i->sequenceIndex, 0);
    Write(self, "paused", Real(1.0));
    EXPECT_EQ(TakeError(), "Unable to set property");
    EXPECT_EQ(Show(&Read(self, "elementID")->v), "-1");
    SequenceManager_DestroyInstance(i);
}

// The node of a track as the evaluation left it; matrix, colours and text values read, written
// and refused as scripts see them.
TEST_F(SequencePropertiesTest, EvaluationNodesShowTheirMatrixColoursAndText) {
    auto* text = new TrackEvalNode();
    // The nodes are built by hand and differ in the type of their track, 17 for text and 1 for a
    // graphic. That is what decides below whether the text members take effect.
    text->track = static_cast<CSequenceBaseTrack*>(New("sequence_track_new", 17));
    auto* graphic = new TrackEvalNode();
    graphic->track = static_cast<CSequenceBaseTrack*>(New("sequence_track_new", 1));
    EXPECT_STREQ(static_cast<VVObjectBase*>(text)->className, "SequenceEvalNode");

    Write(text, "posx", Real(5.0));
    EXPECT_EQ(Show(&Read(text, "matrix", 12)->v), "5") << "a transform write rebuilds it";
    // Cleared so that the mask afterwards holds just the bits this write marks; 0xC100 is bits 8,
    // 14 and 15. An element write changes the matrix alone, so posy stays 0 while entry 13 reads
    // 7.
    text->setMask = 0;
    Write(text, "matrix", Real(7.0), 13);
    EXPECT_EQ(Show(&Read(text, "matrix", 13)->v), "7");
    EXPECT_EQ(text->setMask, 0xC100u);
    EXPECT_EQ(text->posy, 0) << "the fields stay";
    Write(text, "matrix", Arr(Real(1.0), Real(2.0)));
    EXPECT_EQ(TakeError(), "Invalid array passed to matrix property");
    Write(text, "matrix", Real(1.0), 16);
    EXPECT_EQ(TakeError(), "Trying to access index 16 from an array with 16 elements");

    // Both spellings reach the same member. Scripts give alpha first, while the node holds alpha
    // last, so the script's entry 1, red at 0.5, is stored in element 0.
    Write(text, "colormultiply", Arr(Real(1.0), Real(0.5), Real(0.25), Real(0.0)));
    EXPECT_EQ(Show(&Read(text, "colourmultiply")->v), "[1, 0.5, 0.25, 0]");
    EXPECT_EQ(text->colormultiply[0], 0.5f) << "held as red, green, blue, alpha";
    text->setMask = 0;
    // Index 0 follows the script's order and so changes alpha, not the red stored in element 0.
    Write(text, "colormultiply", Real(0.5), 0);
    EXPECT_EQ(Show(&Read(text, "colormultiply")->v), "[0.5, 0.5, 0.25, 0]");
    EXPECT_EQ(text->setMask, 0u) << "an element write marks nothing";
    // A plain number is read with alpha in its top byte, then red, green and blue: 0xFF0000 has
    // alpha 0 and red 255, giving [0, 1, 0, 0]. Unlike an element write, a whole write marks its
    // bit.
    Write(text, "coloradd", Real(double(0xFF0000)));
    EXPECT_EQ(Show(&Read(text, "colouradd")->v), "[0, 1, 0, 0]");
    EXPECT_EQ(text->setMask, 1u << 9);
    // The error texts say colorAdd and colorMultiply even when the script used the other spelling.
    Write(text, "colouradd", Arr(Real(1.0)));
    EXPECT_EQ(TakeError(), "Invalid array passed to colorAdd property");
    Write(text, "colourmultiply", Arr(Real(1.0)));
    EXPECT_EQ(TakeError(), "Invalid array passed to colorMultiply property");
    Read(text, "coloradd", 4);
    EXPECT_EQ(TakeError(), "trying to access index 4 from an array with 4 elements");

    // Text values: on text nodes only; their colours are [alpha, red, green, blue].
    struct Case {
        const char* name;
        TV value;
        int32_t index;
        std::string read;
        uint64_t setMask;
    };
    // For coreColor, 0x40FF0000 splits into alpha 0x40, which is 64 / 255, then red 255, green 0
    // and blue 0. For outlineColor, index 3 is blue, so the white it starts with becomes [1, 1, 1,
    // 0]; here an element write does mark its bit, unlike one to colormultiply. dropShadowEnabled
    // changes its value but marks nothing.
    const Case cases[] = {
        {"glowEnd", Real(40.0), ARRAY_INDEX_NONE, "40", 1ull << 27},
        {"frameSizeX", Real(12.0), ARRAY_INDEX_NONE, "12", 1ull << 20},
        {"coreColor", Real(double(0x40FF0000)), ARRAY_INDEX_NONE,
         "[" + Show(Real(double(64.0f / 255.0f))) + ", 1, 0, 0]", 1ull << 25},
        {"glowColour", Arr(Real(0.5), Real(0.0), Real(1.0), Real(0.0)), ARRAY_INDEX_NONE,
         "[0.5, 0, 1, 0]", 1ull << 28},
        {"outlineColor", Real(0.0), 3, "[1, 1, 1, 0]", 1ull << 30},
        {"dropShadowEnabled", Real(1.0), ARRAY_INDEX_NONE, "1", 0},
    };
    for (const Case& c : cases) {
        text->setMask = 0;
        Write(text, c.name, c.value, c.index);
        EXPECT_EQ(TakeError(), "") << c.name;
        EXPECT_EQ(Show(&Read(text, c.name)->v), c.read) << c.name;
        EXPECT_EQ(text->setMask, c.setMask) << c.name;
        // The graphic node's mask is not cleared between cases, so a bit set by one of these
        // writes would also fail the cases after it.
        Write(graphic, c.name, c.value, c.index);
        EXPECT_EQ(graphic->setMask, 0u) << c.name << " is ignored on a graphic node";
    }
    // On a graphic node the text colours read as zeros and numbers as -1. Even index 9, beyond the
    // four entries, gives 0 without an error.
    EXPECT_EQ(Show(&Read(graphic, "coreColor")->v), "[0, 0, 0, 0]");
    EXPECT_EQ(Show(&Read(graphic, "coreColor", 9)->v), "0");
    EXPECT_EQ(Show(&Read(graphic, "frameSizeX")->v), "-1");
    EXPECT_EQ(TakeError(), "");
    const uint32_t shadow = text->text.shadowColour;
    // Three entries are one short of a colour. The packed value saved above shows that the refused
    // write changed no part of it.
    Write(text, "shadowColor", Arr(Real(1.0), Real(1.0), Real(1.0)));
    EXPECT_NE(TakeError(), "");
    EXPECT_EQ(text->text.shadowColour, shadow);
    Write(text, "thickness", Real(1.0), 0);
    EXPECT_EQ(TakeError(), "trying to index a property which is not an array");
}

TEST_F(SequencePropertiesTest, KeyDataNamesCurvesColoursAndAlignment) {
    VVObjectBase* real = New("sequence_keyframedata_new", 3);
    VVObjectBase* curve = Call("animcurve_create")->pObj;
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(Show(&Read(real, "curve")->v), "-1");
    // Key data holds either a curve or a constant: writing value makes curve read -1 again.
    Write(real, "curve", Object(curve));
    EXPECT_EQ(Read(real, "curve")->v.pObj, curve);
    Write(real, "value", Real(2.0));
    EXPECT_EQ(Show(&Read(real, "curve")->v), "-1") << "a constant drops the curve";
    Write(real, "curve", Real(99.0));
    EXPECT_EQ(TakeError(), "Invalid curve passed to curve property of keyframe channel");

    VVObjectBase* colour = New("sequence_keyframedata_new", 4);
    EXPECT_EQ(Show(&Read(colour, "colour")->v), "[1, 1, 1, 1]");
    // The array is [alpha, red, green, blue], but the packed colour has alpha in the top byte,
    // then blue, green and red. Blue 0.5 gives 127.5, cut to 0x7F, so the result is 0xFF7F00FF.
    Write(colour, "color", Arr(Real(1.0), Real(1.0), Real(0.0), Real(0.5)));
    EXPECT_EQ(static_cast<CTrackKey*>(colour)->colour, 0xFF7F00FFu);
    EXPECT_EQ(Show(&Read(colour, "colour", 1)->v), "1");
    // A number is stored without reordering its bytes, so its lowest byte is red, unlike the
    // numbers written to a node's coloradd.
    Write(colour, "colour", Real(double(0x00FF00)));
    EXPECT_EQ(static_cast<CTrackKey*>(colour)->colour, 0x00FF00u) << "a number bit for bit";
    Write(colour, "colour", Arr(Real(1.0)));
    EXPECT_EQ(TakeError(), "Invalid array passed to color property");
    // Single entries of the colour can be read, as above, but not written.
    Write(colour, "colour", Real(1.0), 0);
    EXPECT_EQ(TakeError(), "trying to index a property which is not an array");
    Write(colour, "curve", Object(curve));
    EXPECT_EQ(Read(colour, "curve")->v.pObj, curve);

    VVObjectBase* words = New("sequence_keyframedata_new", 17);
    Write(words, "alignmentH", Real(2.0));
    Write(words, "alignmentV", Real(1.0));
    // Both alignments share one field: horizontal 2 in the low byte and vertical 1 in the next
    // make 0x102.
    EXPECT_EQ(static_cast<CTrackKey*>(words)->alignment, 0x102);
    // 257 is 0x101, and just its low byte is kept, so horizontal becomes 1 and vertical stays as
    // it was.
    Write(words, "alignmentH", Real(257.0));
    EXPECT_EQ(Show(&Read(words, "alignmentH")->v), "1");
    EXPECT_EQ(Show(&Read(words, "alignmentV")->v), "1");

    VVObjectBase* nested = New("sequence_keyframedata_new", 7);
    Write(nested, "sequence", Real(0.0));
    EXPECT_EQ(Read(nested, "sequence")->v.pObj, SequenceManager_GetSequence(0));
    // This test makes no sequence of its own, so index 1 is the first empty slot; -1 and 99 lie
    // further out on either side. The earlier choice of sequence 0 must survive all three.
    for (double bad : {-1.0, 1.0, 99.0}) {
        Write(nested, "sequence", Real(bad));
        EXPECT_EQ(TakeError(), "Invalid sequence passed to sequence property of keyframe channel")
            << bad;
    }
    EXPECT_EQ(Read(nested, "sequence")->v.pObj, SequenceManager_GetSequence(0));

    VVObjectBase* message = New("sequence_keyframedata_new", 15);
    Write(message, "events", Arr(TV("go"), TV("stop")));
    // One entry that is not a string refuses the whole array, and the two events written before it
    // remain.
    Write(message, "events", Arr(TV("go"), Real(3.0)));
    EXPECT_EQ(TakeError(), "Entry 1 in array passed to events property is not a string");
    EXPECT_EQ(Show(&Read(message, "events")->v), "['go', 'stop']");
    // An empty array is accepted and clears the list, so even entry 0 is then out of range.
    Write(message, "events", Arr());
    Read(message, "events", 0);
    EXPECT_EQ(TakeError(), "Trying to access entry 0 in an array with 0 elements");

    CSequenceInstance* i = SequenceManager_CreateInstance();
    EXPECT_EQ(Show(&Read(i, "async_load")->v), "-1");
    // The member reads this global at the time of the call. It is set back to -1 afterwards
    // because it would otherwise carry over into later tests.
    g_AsyncLoad = 5;
    EXPECT_EQ(Show(&Read(i, "async_load")->v), "5");
    g_AsyncLoad = -1;
    SequenceManager_DestroyInstance(i);
}

// The text-effect switches a text track's parameters turn on, evaluated at a key.
TEST_F(SequencePropertiesTest, TextParametersSwitchTheirEffectsOn) {
    // Makes a keyframe of the given type and length around its key data. It handles one or two
    // pieces of data; with more, the channels would be written as an empty array.
    auto key = [&](double type, double length, const std::vector<VVObjectBase*>& data) {
        VVObjectBase* k = New("sequence_keyframe_new", type);
        Write(k, "length", Real(length));
        TV list = Arr();
        if (data.size() == 1) list = Arr(Object(data[0]));
        if (data.size() == 2) list = Arr(Object(data[0]), Object(data[1]));
        Write(k, "channels", list);
        return k;
    };
    struct Case {
        const char* name;
        int32_t type; // 3 real (one channel per value), 4 colour ([a, r, g, b])
        std::vector<double> values;
        bool enabled, glow, outline, shadow;
    };
    // A parameter at its neutral value, thickness 0 or a white core, switches nothing on. Glow,
    // outline and shadow also turn on the general enabled flag, and one non-zero offset, 2 on
    // channel 1, is enough for the shadow. A glow colour without glowEnd has no effect.
    const Case cases[] = {
        {"texteffect_thickness", 3, {0}, false, false, false, false},
        {"texteffect_thickness", 3, {2}, true, false, false, false},
        {"texteffect_coreColour", 4, {1, 1, 1, 1}, false, false, false, false},
        {"texteffect_coreColour", 4, {1, 1, 0, 0}, true, false, false, false},
        {"texteffect_glowEnd", 3, {5}, true, true, false, false},
        {"texteffect_outlineDist", 3, {3}, true, false, true, false},
        {"textEffect_shadowOffset", 3, {0, 2}, true, false, false, true},
        {"texteffect_glowColour", 4, {1, 1, 0, 0}, false, false, false, false},
    };
    for (const Case& c : cases) {
        VVObjectBase* text = New("sequence_track_new", 17);
        VVObjectBase* words = New("sequence_keyframedata_new", 17);
        Write(text, "keyframes", Arr(Object(key(17, 10, {words}))));
        VVObjectBase* parameter = New("sequence_track_new", c.type);
        // The name ties the track to its effect, since several cases share type 3 and differ only
        // in name and values.
        Write(parameter, "name", TV(c.name));
        std::vector<VVObjectBase*> data;
        if (c.type == 4) {
            data.push_back(New("sequence_keyframedata_new", 4));
            Write(data[0], "colour",
                  Arr(Real(c.values[0]), Real(c.values[1]), Real(c.values[2]), Real(c.values[3])));
        } else {
            for (size_t i = 0; i < c.values.size(); ++i) {
                data.push_back(New("sequence_keyframedata_new", 3));
                // Each value gets its own channel, so the offset {0, 2} becomes 0 on channel 0 and
                // 2 on channel 1.
                Write(data.back(), "channel", Real(double(i)));
                Write(data.back(), "value", Real(c.values[i]));
            }
        }
        Write(parameter, "keyframes", Arr(Object(key(c.type, 10, data))));
        Write(text, "tracks", Arr(Object(parameter)));
        VVObjectBase* sequence = Call("sequence_create")->pObj;
        Write(sequence, "length", Real(60.0));
        Write(sequence, "tracks", Arr(Object(text)));
        CSequenceInstance* instance = SequenceManager_CreateInstance();
        auto* s = static_cast<CSequence*>(sequence);
        // Evaluates the tracks directly, with no playback step, at 5, within the keys' length of
        // 10. The text track is the sequence's one top-level track, so the instance's first node
        // belongs to it and carries the effects its sub-track produced.
        Sequence_EvaluateTracks(nullptr, s, instance, &instance->firstEvalNode, instance,
                                Matrix_Identity(), nullptr, s->tracks, 5, 5, 1, true);
        ASSERT_NE(instance->firstEvalNode, nullptr) << c.name;
        const TextEffects& e = instance->firstEvalNode->text;
        EXPECT_EQ(e.enabled, c.enabled) << c.name;
        EXPECT_EQ(e.glowEnabled, c.glow) << c.name;
        EXPECT_EQ(e.outlineEnabled, c.outline) << c.name;
        EXPECT_EQ(e.dropShadowEnabled, c.shadow) << c.name;
        // A fresh instance for each case keeps the switches turned on by one case out of the next.
        SequenceManager_DestroyInstance(instance);
    }
}

} // namespace
