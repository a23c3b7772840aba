// Sequences as scripts see them: the sequence built-ins, and the members of sequence, track,
// keyframe, key-data and sequence-instance structs read, written and refused with their texts.
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_track.h"
#include "tests/sequence/curve_game.h"

namespace {

constexpr uint32_t kSequenceTag = 0x1000009;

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
        datafile::SequenceChannelRecord a, b;
        a.index = 4;
        b.channel = 1;
        b.index = 2;
        key.channels = {a, b};
        datafile::SequenceKeyframeRecord again = key;
        again.frame = 10;
        actors.keys = {key, again};
        s.tracks = {actors};
        w.AddSequence(s);
        Load(w);
    }
    void TearDown() override {
        SequenceManager_Clear();
        CurveGameTest::TearDown();
    }

    static TV Object(VVObjectBase* object) {
        return TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(object));
    }
    static std::vector<VVObjectBase*> Objects(const RValue* array) {
        std::vector<VVObjectBase*> objects;
        if (array->Kind() != VALUE_ARRAY) return objects;
        for (int32_t i = 0; i < array->pRefArray->length; ++i) {
            const RValue* item = array->pRefArray->Item(i);
            objects.push_back(item->Kind() == VALUE_OBJECT ? item->pObj : nullptr);
        }
        return objects;
    }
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
    Call("sequence_destroy", 0);
    EXPECT_EQ(TakeError(), "sequence_destroy() - can't delete a sequence created in the IDE");

    VVObjectBase* made = Call("sequence_create")->pObj;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Show(&Read(made, "playbackSpeed")->v), "30");
    EXPECT_EQ(Show(&Read(made, "event_step")->v), "-1");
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
    ASSERT_EQ(objects->pRefArray->length, 2);
    EXPECT_EQ(objects->pRefArray->Item(0)->v32, 4);
    EXPECT_EQ(objects->pRefArray->Item(1)->v32, 2);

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
        EXPECT_EQ(TakeError(), r.error) << r.builtin << " " << r.type;
    }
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

TEST_F(SequencePropertiesTest, MembersReadWriteAndRefuseWithTheirTexts) {
    VVObjectBase* s = Call("sequence_create")->pObj;
    Write(s, "length", Real(-1.0));
    EXPECT_EQ(Show(&Read(s, "length")->v), "0");
    Write(s, "volume", Real(-3.0));
    EXPECT_EQ(Show(&Read(s, "volume")->v), "0");
    Write(s, "loopmode", Real(2.0));
    Write(s, "loopmode", Real(7.0));
    EXPECT_EQ(Show(&Read(s, "loopmode")->v), "2");
    EXPECT_NE(console.text.find(
                  "Trying to set loopmode property of sequence to out-of-bounds value 7.000000\n"),
              std::string::npos);
    Read(s, "length", 0);
    EXPECT_EQ(TakeError(), "trying to index a property which is not an array");
    Read(s, "tracks", 0);
    EXPECT_EQ(TakeError(), "trying to access index 0 from an array with 0 elements");

    // A sequence's list holds the array reversed; a track's keeps its order.
    VVObjectBase* a = New("sequence_track_new", 1);
    VVObjectBase* b = New("sequence_track_new", 11);
    VVObjectBase* c = New("sequence_track_new", 3);
    Write(s, "tracks", Arr(Object(a), Object(b), Object(c)));
    EXPECT_EQ(Objects(&Read(s, "tracks")->v), (std::vector<VVObjectBase*>{c, b, a}));
    Write(b, "tracks", Arr(Object(a), Object(c)));
    EXPECT_EQ(Objects(&Read(b, "tracks")->v), (std::vector<VVObjectBase*>{a, c}));
    EXPECT_EQ(static_cast<CSequenceBaseTrack*>(c)->parentTrack, b);
    Write(s, "tracks", Arr(Object(a), Real(5.0)));
    EXPECT_EQ(TakeError(), "Entry 1 in array passed to tracks property is not a track");
    EXPECT_EQ(Objects(&Read(s, "tracks")->v).size(), 3u) << "the old tracks stay";
    Write(s, "tracks", Real(5.0));
    EXPECT_EQ(TakeError(), "");
    Write(s, "tracks", Arr(Object(a)), 0);
    EXPECT_EQ(TakeError(), "Can't currently set an individual element of the tracks property");

    Write(a, "type", Real(3.0));
    EXPECT_EQ(TakeError(), "Unable to set property");
    Write(c, "name", TV("Position"));
    EXPECT_EQ(Show(&Read(c, "subType")->v), "14");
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
    Write(key, "channels", Arr(Object(two), Object(zero)));
    EXPECT_EQ(Objects(&Read(key, "channels")->v), (std::vector<VVObjectBase*>{zero, two}));
    Write(key, "channels", Arr(Object(two), Object(a)));
    EXPECT_EQ(TakeError(),
              "Entry 1 in array passed to channels property is not an keyframe channel");
    Write(key, "frame", Real(4.0));
    Write(c, "keyframes", Arr(Object(key)));
    EXPECT_EQ(Objects(&Read(c, "keyframes")->v), (std::vector<VVObjectBase*>{key}));
    Write(c, "keyframes", Arr(Object(two)));
    EXPECT_EQ(TakeError(), "Invalid value found in keyframe array passed to keyframes property");
    Read(s, "messageEventKeyframes", 0);
    EXPECT_EQ(TakeError(), "trying to index a property which is not an array");
}

TEST_F(SequencePropertiesTest, AnInstanceKeepsItsHeadInsideItsSequence) {
    CSequenceInstance* i = SequenceManager_CreateInstance();
    i->sequenceIndex = 0;
    VVObjectBase* self = i;
    EXPECT_STREQ(self->className, "SequenceInstance");
    EXPECT_EQ(Read(self, "sequence")->v.pObj, SequenceManager_GetSequence(0));
    Write(self, "headPosition", Real(1000.0));
    EXPECT_EQ(Show(&Read(self, "headPosition")->v), "60");
    EXPECT_EQ(i->previousHeadPosition, 60);
    Write(self, "headPosition", Real(-5.0));
    EXPECT_EQ(i->headPosition, 0);
    Write(self, "headDirection", Real(0.0));
    EXPECT_EQ(i->headDirection, 1);
    Write(self, "headDirection", Real(-0.1));
    EXPECT_EQ(i->headDirection, -1);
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

} // namespace
