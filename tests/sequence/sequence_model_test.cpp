// The sequence model: the SEQN chunk read back from a writer-built file, the keyframe store's
// ordering and crossing search, the key at a position, the loop modes, and parameter-track
// values at positions on and between keys, each against values worked out by hand.
#include <cmath>

#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/sequence_channel.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"
#include "tests/sequence/curve_game.h"

namespace {

using datafile::SequenceChannelRecord;
using datafile::SequenceKeyframeRecord;
using datafile::SequenceRecord;
using datafile::SequenceTrackRecord;

SequenceKeyframeRecord Key(float frame, float length, SequenceChannelRecord channel,
                           bool stretch = false) {
    SequenceKeyframeRecord k;
    k.frame = frame;
    k.length = length;
    k.stretch = stretch;
    k.channels = {std::move(channel)};
    return k;
}

SequenceChannelRecord Index(int32_t index, int32_t channel = 0) {
    SequenceChannelRecord c;
    c.channel = channel;
    c.index = index;
    return c;
}

class SequenceModelTest : public CurveGameTest {
  protected:
    void TearDown() override {
        // Sequences go first, while the curves and the collector that the base takes down still
        // stand.
        SequenceManager_Clear();
        CurveGameTest::TearDown();
    }

    // A keyframe store of the type with keys at (frame, length, stretch).
    static CKeyFrameStore* Store(std::vector<std::tuple<float, float, bool>> keys) {
        auto* store = new CKeyFrameStore(SEQ_TRACK_GRAPHIC);
        // The expectation catches two keys at one frame in the test data, which would shift the
        // indices the tests compare. Keys may come in any order.
        for (auto [frame, length, stretch] : keys)
            EXPECT_TRUE(store->AddKeyframe(frame, length, stretch, false, {}));
        return store;
    }
};

TEST_F(SequenceModelTest, TheChunkIsReadBackAsWritten) {
    datafile::DataFileWriter w;
    SequenceRecord s;
    s.name = "seq_all";
    s.loopmode = 2;
    s.playbackSpeed = 12;
    s.playbackSpeedType = 1;
    s.length = 60;
    s.xorigin = 3;
    s.yorigin = -4;
    s.volume = 0.5f;
    SequenceChannelRecord message;
    message.messages = {"one", "two"};
    s.messages = {Key(59.9999f, 5, message), Key(59.99f, 5, message)};
    SequenceChannelRecord moment;
    moment.text = "scr_nothing";
    s.moments = {Key(4, 1, moment)};
    s.functions = {{-1, "scr_named"}, {3, ""}};

    SequenceTrackRecord a;
    a.type = "GraphicTrack";
    a.name = "A";
    // Tags 1, 0 and 2 must between them set the three flags checked below, and 42 travels with tag
    // 0 as the linked track's id. Tag 7 sets nothing that is checked, but a reader that misjudged
    // its size would lose the tags behind it.
    a.tags = {{1, -1}, {7, -1}, {0, 42}, {2, -1}};
    // Out of order and with frame 10 twice. The first of the two, with index 2, stays, so index 9
    // must not show up.
    a.keys = {Key(10, 5, Index(2)), Key(0, 5, Index(1)), Key(10, 9, Index(9))};
    SequenceTrackRecord real;
    real.type = "RealTrack";
    real.name = "Position";
    real.subType = 14;
    real.interpolation = 1;
    SequenceChannelRecord embedded;
    embedded.value = 2.5f;
    embedded.embeddedCurve =
        datafile::AnimCurveRecord{"", {CurveGame_Channel(0, 16, {{0, 1}, {1, 3}})}};
    SequenceChannelRecord plain;
    plain.channel = 1;
    plain.value = 7;
    SequenceKeyframeRecord both = Key(0, 10, embedded);
    both.channels.push_back(plain);
    real.keys = {both};
    real.ownedCurves = {
        datafile::AnimCurveRecord{"", {CurveGame_Channel(0, 16, {{0, 0}, {1, 1}})}}};
    SequenceTrackRecord flags;
    flags.type = "BoolTrack";
    SequenceChannelRecord big;
    big.flag = true;
    flags.keys = {Key(0, 1, Index(0))};
    SequenceTrackRecord text;
    text.type = "TextTrack";
    SequenceChannelRecord words;
    words.text = "hi";
    words.wrap = 2;
    words.alignment = 0x0201;
    words.index = 3;
    text.keys = {Key(0, 1, words)};
    SequenceTrackRecord audio;
    audio.type = "AudioTrack";
    SequenceChannelRecord sound = Index(5);
    sound.emitterIndex = 6;
    sound.playbackMode = 1;
    audio.keys = {Key(0, 1, sound)};
    SequenceTrackRecord group;
    group.type = "GroupTrack";
    group.subTracks = {real, flags, text};
    SequenceTrackRecord b = audio;
    b.name = "B";
    s.tracks = {a, group, b};
    w.AddSequence(s);
    // An empty sequence entry loads as a sequence with default values, unlike an empty curve
    // entry, whose slot gives null.
    w.AddEmptySequence();
    Load(w);

    CSequence* seq = SequenceManager_GetSequence(0);
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(*seq->name, "seq_all");
    EXPECT_EQ(seq->loopmode, 2);
    EXPECT_EQ(seq->playbackSpeed, 12);
    EXPECT_EQ(seq->playbackSpeedType, 1);
    EXPECT_EQ(seq->length, 60);
    EXPECT_EQ(seq->xorigin, 3);
    EXPECT_EQ(seq->yorigin, -4);
    EXPECT_EQ(seq->volume, 0.5f);
    EXPECT_TRUE(seq->fromDataFile);
    // 59.9999 snaps to the end; 59.99 keeps its frame; event keys have no length.
    ASSERT_EQ(seq->messageEvents->GetCount(), 2);
    EXPECT_EQ(seq->messageEvents->keys[0]->frame, 59.99f);
    EXPECT_EQ(seq->messageEvents->keys[1]->frame, 60.0f);
    EXPECT_EQ(seq->messageEvents->keys[1]->length, 0.0f);
    ASSERT_EQ(seq->messageEvents->keys[0]->First()->events.size(), 2u);
    EXPECT_EQ(*seq->messageEvents->keys[0]->First()->events[1], "two");
    EXPECT_EQ(*seq->moments->keys[0]->First()->text, "scr_nothing");
    EXPECT_EQ(seq->namedFunctionCount, 1);
    EXPECT_TRUE(seq->functionMap.empty());

    // The file's order reversed.
    ASSERT_EQ(seq->tracks.size(), 3u);
    EXPECT_EQ(*seq->tracks[0]->name, "B");
    EXPECT_EQ(seq->tracks[1]->type, SEQ_TRACK_GROUP);
    CSequenceBaseTrack* ta = seq->tracks[2];
    EXPECT_EQ(*ta->name, "A");
    EXPECT_TRUE(ta->invisible && ta->disabled && ta->linked);
    EXPECT_EQ(ta->linkedTrackId, 42);
    // Frame order; the second key at frame 10 is refused.
    ASSERT_EQ(ta->keyframeStore->GetCount(), 2);
    EXPECT_EQ(ta->keyframeStore->keys[0]->First()->index, 1);
    EXPECT_EQ(ta->keyframeStore->keys[1]->First()->index, 2);

    const auto& sub = seq->tracks[1]->subTracks;
    ASSERT_EQ(sub.size(), 3u);
    // Sub-tracks are reversed like the top level: written as real, flags, text, they come back as
    // text, flags, real.
    CSequenceBaseTrack* tt = sub[0];
    CSequenceBaseTrack* tb = sub[1];
    CSequenceBaseTrack* tr = sub[2];
    EXPECT_EQ(tr->parentTrack, seq->tracks[1]);
    EXPECT_EQ(tr->subType, 14);
    EXPECT_EQ(tr->interpolation, 1);
    EXPECT_EQ(tr->ownedCurves.size(), 1u);
    const CKeyframe* rk = tr->keyframeStore->keys[0];
    ASSERT_EQ(rk->channels.size(), 2u);
    EXPECT_TRUE(rk->Find(0)->hasEmbeddedCurve);
    EXPECT_EQ(rk->Find(0)->embeddedCurve->channels[0]->points.size(), 2u);
    EXPECT_EQ(rk->Find(1)->value, 7);
    EXPECT_FALSE(tb->keyframeStore->keys[0]->First()->flag) << "only the low byte counts";
    const CTrackKey* tk = tt->keyframeStore->keys[0]->First();
    EXPECT_EQ(*tk->text, "hi");
    EXPECT_FALSE(tk->wrap) << "wrap is true only for 1";
    EXPECT_EQ(tk->alignment, 0x0201);
    EXPECT_EQ(tk->index, 3);
    const CTrackKey* ak = seq->tracks[0]->keyframeStore->keys[0]->First();
    EXPECT_EQ(ak->index, 5);
    EXPECT_EQ(ak->emitterIndex, 6);
    EXPECT_EQ(ak->playbackMode, 1);

    CSequence* empty = SequenceManager_GetSequence(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->playbackSpeed, 30);
    EXPECT_EQ(empty->volume, 1);
    EXPECT_TRUE(empty->fromDataFile);
    EXPECT_TRUE(empty->tracks.empty());
}

TEST_F(SequenceModelTest, ABrokenChunkFailsTheLoad) {
    datafile::DataFileWriter w;
    SequenceRecord s;
    SequenceTrackRecord t;
    t.type = "NoSuchTrack";
    s.tracks = {t};
    w.AddSequence(s);
    EXPECT_NE(LoadError(w.Build()).find("unknown type"), std::string::npos);
}

TEST_F(SequenceModelTest, KeyframesKeepFrameOrderAndRefuseADuplicate) {
    // An empty game is enough: Load sets m_loaded, so TearDown runs its full clean-up.
    Load(datafile::DataFileWriter());
    CKeyFrameStore* store = Store({{10, 1, false}, {0, 1, false}, {5, 1, false}});
    // The frame alone decides: a length of 2 instead of 1 does not make it another key, and the
    // refused call leaves the store unchanged.
    EXPECT_FALSE(store->AddKeyframe(5, 2, false, false, {}));
    ASSERT_EQ(store->GetCount(), 3);
    EXPECT_EQ(store->keys[0]->frame, 0);
    EXPECT_EQ(store->keys[1]->frame, 5);
    EXPECT_EQ(store->keys[2]->frame, 10);
}

TEST_F(SequenceModelTest, TheCrossedKeysFollowTheLoopMode) {
    Load(datafile::DataFileWriter());
    // from and to are the head before and after the step. first0 to last0 is the run of key
    // indices crossed before the head wraps or turns, first1 to last1 the run after it, and -1
    // means no key. In a backward run first is the larger index.
    struct Case {
        const char* what;
        std::vector<std::tuple<float, float, bool>> keys;
        int32_t mode;
        float length, from, to, direction;
        bool inclusive, wrapped;
        int32_t first0, last0, first1, last1;
    };
    const std::vector<std::tuple<float, float, bool>> three = {
        {0, 0, false}, {10, 0, false}, {20, 0, false}};
    // The stopping point is left out, so a step from 10 to 20 crosses key 10 and leaves key 20 to
    // the next step; otherwise it would count twice. At the end of a sequence no such step
    // follows, so inclusive takes the key there as well. A key with a length is also found while
    // the head is inside it, as the key from 0 to 10 is between 5 and 6. The loop step from 28 to
    // 2 of 30 finds 29 before the wrap and 1 after it.
    const Case cases[] = {
        {"once forward", three, 0, 30, 5, 15, 1, false, false, 1, 1, -1, -1},
        {"once backward", three, 0, 30, 15, 5, -1, false, false, 1, 1, -1, -1},
        {"backward over two", three, 0, 30, 25, 5, -1, false, false, 2, 1, -1, -1},
        {"a key where the head stops waits",
         {{10, 0, false}, {20, 0, false}},
         0,
         30,
         10,
         20,
         1,
         false,
         false,
         0,
         0,
         -1,
         -1},
        {"the end key with inclusive",
         {{10, 0, false}, {20, 0, false}},
         0,
         20,
         10,
         20,
         1,
         true,
         false,
         0,
         1,
         -1,
         -1},
        {"a span still covering the head",
         {{0, 10, false}},
         0,
         30,
         5,
         6,
         1,
         false,
         false,
         0,
         0,
         -1,
         -1},
        {"loop wraps", {{1, 0, false}, {29, 0, false}}, 1, 30, 28, 2, 1, true, true, 1, 1, 0, 0},
        {"loop from the very end",
         {{1, 0, false}, {29, 0, false}, {30, 0, false}},
         1,
         30,
         30,
         2,
         1,
         true,
         true,
         -1,
         -1,
         0,
         0},
        {"ping-pong turns at the end",
         {{1, 0, false}, {29, 0, false}},
         2,
         30,
         29.5f,
         28.5f,
         -1,
         true,
         true,
         -1,
         -1,
         1,
         1},
        {"empty store", {}, 0, 30, 0, 30, 1, true, false, -1, -1, -1, -1},
        {"unknown mode", three, 5, 30, 0, 30, 1, true, false, -1, -1, -1, -1},
    };
    // In the ping-pong case the direction is already the one after the turn: from 29.5 up to 30
    // meets no key, and back down to 28.5 finds the one at 29.
    for (const Case& c : cases) {
        CKeyFrameStore* store = Store(c.keys);
        // Left uninitialised, so the -1 expected where nothing is crossed shows that FindKeys
        // writes both entries of each array.
        int32_t first[2], last[2];
        store->FindKeys(c.mode, 1, c.length, c.from, c.to, c.direction, first, last, c.inclusive,
                        c.wrapped);
        EXPECT_EQ(first[0], c.first0) << c.what;
        EXPECT_EQ(last[0], c.last0) << c.what;
        EXPECT_EQ(first[1], c.first1) << c.what;
        EXPECT_EQ(last[1], c.last1) << c.what;
    }
}

TEST_F(SequenceModelTest, TheKeyAtAPositionHonoursStretchAndTheEnd) {
    Load(datafile::DataFileWriter());
    // Key 1 is stretched, so its own length of 1 is ignored and it covers 2 up to the next key at
    // 5. Key 0 ends at 1 and leaves a gap up to 2.
    CKeyFrameStore* store = Store({{0, 1, false}, {2, 1, true}, {5, 3, false}});
    // Position, then the index expected. A key's end is not part of it: 8 is 5 + 3 and gives -1,
    // as do the gap at 1 and a position before the first key.
    const std::pair<float, int32_t> at[] = {{0, 0},     {0.5f, 0}, {1, -1}, {2, 1},  {4, 1},
                                            {4.99f, 1}, {5, 2},    {6, 2},  {8, -1}, {-1, -1}};
    for (auto [t, key] : at)
        EXPECT_EQ(store->FindKeyAt(t, 30), key) << "at " << t;
    // A last key that ends at the sequence's end also covers the end itself.
    CKeyFrameStore* last = Store({{20, 10, false}});
    EXPECT_EQ(last->FindKeyAt(30, 30), 0);
    EXPECT_EQ(last->FindKeyAt(30, 31), -1);
    EXPECT_EQ(store->GetKeyLength(1, 30), 2.0f) << "a stretched key lasts to the next, less 1";
}

TEST_F(SequenceModelTest, TheLoopModesFoldTheHead) {
    Load(datafile::DataFileWriter());
    auto* s = new CSequence();
    s->length = 10;
    struct Case {
        int32_t mode;
        float head, direction;
        float wantHead, wantDirection;
        bool finished, wrapped;
    };
    // Rows are mode, head, direction, then what must come out, for a length of 10. Mode 0 stops at
    // the edge it runs over, but a forward head at -1 is just moved to 0 and goes on. Mode 1
    // wraps, 10.5 to 0.5. Mode 2 reflects: 12 becomes 8 and turns back, and 25 reflects twice, to
    // -5 and then 5, so the direction is forward again. The unknown mode 7 changes nothing.
    const Case cases[] = {
        {0, 10.5f, 1, 10, 1, true, true},    {0, -1, -1, 0, -1, true, true},
        {0, -1, 1, 0, 1, false, false},      {0, 5, 1, 5, 1, false, false},
        {1, 10.5f, 1, 0.5f, 1, false, true}, {1, -0.5f, -1, 9.5f, -1, false, true},
        {2, 12, 1, 8, -1, false, true},      {2, -3, -1, 3, 1, false, true},
        {2, 25, 1, 5, 1, false, true},       {7, 25, 1, 25, 1, false, false},
    };
    for (const Case& c : cases) {
        s->loopmode = c.mode;
        float head = c.head, direction = c.direction;
        // finished starts as true, so the call itself must clear it while the sequence goes on.
        bool finished = true, wrapped = false;
        Sequence_ApplyPlaybackMode(s, &head, &direction, &finished, &wrapped);
        EXPECT_FLOAT_EQ(head, c.wantHead) << c.mode << " at " << c.head;
        EXPECT_EQ(direction, c.wantDirection) << c.mode << " at " << c.head;
        EXPECT_EQ(finished, c.finished) << c.mode << " at " << c.head;
        EXPECT_EQ(wrapped, c.wrapped) << c.mode << " at " << c.head;
    }
}

// A parameter track's keys: (frame, length, stretch, the channel values).
struct ParamKey {
    float frame, length;
    bool stretch;
    std::vector<CTrackKey*> values;
};

CSequenceBaseTrack* ParamTrack(int32_t type, int32_t interpolation, std::vector<ParamKey> keys) {
    auto* track = new CSequenceBaseTrack(type);
    track->interpolation = interpolation;
    for (ParamKey& k : keys) {
        KeyChannels channels;
        // Values are filed by the channel number they carry, so several in one key are several
        // channels, and their order in the list does not matter.
        for (CTrackKey* v : k.values)
            KeyChannels_Set(channels, v->channel, v);
        track->keyframeStore->AddKeyframe(k.frame, k.length, k.stretch, false, channels);
    }
    return track;
}

CTrackKey* Real(float value, int32_t channel = 0, int32_t type = SEQ_TRACK_REAL) {
    auto* key = new CTrackKey(type);
    key->channel = channel;
    key->value = value;
    return key;
}

// The whole packed colour sits on key channel 0. The channel given to the evaluation is a
// different number: it picks a part of the colour, 1 being red.
CTrackKey* Colour(uint32_t colour) {
    auto* key = new CTrackKey(SEQ_TRACK_COLOUR);
    key->channel = 0;
    key->colour = colour;
    return key;
}

// The channel's type is left as its constructor sets it, and the expected 0.25 a quarter of the
// way along needs that to interpolate in a straight line.
CAnimCurve* LinearCurve(std::vector<std::pair<float, float>> points) {
    auto* curve = new CAnimCurve();
    auto* channel = new CAnimCurveChannel();
    for (auto [x, y] : points) {
        auto* p = new CCurvePoint();
        p->posx = x;
        p->value = y;
        channel->AddPoint(p);
    }
    curve->AddChannel(channel);
    return curve;
}

TEST_F(SequenceModelTest, ParameterTracksGiveTheirValuesOnAndBetweenKeys) {
    datafile::DataFileWriter w;
    w.AddAnimCurve({"ac_ramp", {CurveGame_Channel(0, 16, {{0, 10}, {0.5f, 30}, {1, 20}})}});
    Load(w);
    CTrackKey* viaTable = Real(0);
    // Curve 0 is ac_ramp. A key with a curve takes its value from it, so the 0 given to Real must
    // not decide the results.
    viaTable->curveIndex = 0;
    CTrackKey* embedded = Real(0);
    embedded->SetEmbeddedCurve(LinearCurve({{0, 0}, {1, 1}}));
    CTrackKey* effect = Real(4, 0, SEQ_TRACK_AUDIO_EFFECT);
    struct Case {
        const char* what;
        CSequenceBaseTrack* track;
        int32_t channel;
        std::vector<std::pair<float, float>> values; // head, value
    };
    // A key longer than one frame holds its value for its length and then ramps: 0 until 10, 50 at
    // 15, 100 at 20. A one-frame key ramps from its own frame, so red is 0.5 at 5 between 0 and
    // 10. A stretched key holds up to the next one even on a linear track. A curve is laid over
    // its key: with 20 frames from 10, head 15 is x = 0.25, halfway from 10 to 30, which gives 20.
    // Past the key the curve's last value stays.
    const Case cases[] = {
        {"linear between a long and a short key",
         ParamTrack(SEQ_TRACK_REAL, 1, {{0, 10, false, {Real(0)}}, {20, 1, false, {Real(100)}}}),
         0,
         {{-5, 0}, {5, 0}, {10, 0}, {15, 50}, {20, 100}, {25, 100}}},
        {"step holds until the next key",
         ParamTrack(SEQ_TRACK_REAL, 0, {{0, 10, false, {Real(0)}}, {20, 1, false, {Real(100)}}}),
         0,
         {{15, 0}, {19.9f, 0}, {20, 100}}},
        {"a stretched key holds until the next",
         ParamTrack(SEQ_TRACK_REAL, 1, {{0, 1, true, {Real(10)}}, {10, 5, false, {Real(20)}}}),
         0,
         {{5, 10}, {9.5f, 10}, {10, 20}, {12, 20}}},
        {"a second channel",
         ParamTrack(
             SEQ_TRACK_REAL, 1,
             {{0, 10, false, {Real(1, 0), Real(-3, 1)}}, {20, 1, false, {Real(5, 0), Real(7, 1)}}}),
         1,
         {{0, -3}, {15, 2}, {20, 7}}},
        {"a curve of the curve table over the key's length",
         ParamTrack(SEQ_TRACK_REAL, 1, {{10, 20, false, {viaTable}}}),
         0,
         {{10, 10}, {15, 20}, {20, 30}, {25, 25}, {30, 20}, {40, 20}}},
        {"an embedded curve",
         ParamTrack(SEQ_TRACK_REAL, 1, {{0, 4, false, {embedded}}}),
         0,
         {{1, 0.25f}, {2, 0.5f}, {4, 1}}},
        {"an audio-effect track reads like a real one",
         ParamTrack(SEQ_TRACK_AUDIO_EFFECT, 0, {{0, 5, false, {effect}}}),
         0,
         {{0, 4}, {3, 4}}},
        {"colour channel 1 is red",
         ParamTrack(SEQ_TRACK_COLOUR, 1,
                    {{0, 1, false, {Colour(0xFF000000)}}, {10, 1, false, {Colour(0xFF0000FF)}}}),
         1,
         {{0, 0}, {5, 0.5f}, {10, 1}}},
    };
    for (const Case& c : cases) {
        for (auto [head, want] : c.values) {
            // No expected value is near -999, so a call that returns true without writing the
            // result fails.
            float got = -999;
            ASSERT_TRUE(SequenceTrack_EvaluateChannel(c.track, c.channel, head, 30, &got))
                << c.what << " at " << head;
            EXPECT_NEAR(got, want, 1e-4) << c.what << " at " << head;
        }
    }
    // Four colour channels packed, red in the low byte; halfway between black and opaque red.
    CSequenceBaseTrack* colour =
        ParamTrack(SEQ_TRACK_COLOUR, 1,
                   {{0, 1, false, {Colour(0xFF000000)}}, {10, 1, false, {Colour(0xFF0000FF)}}});
    uint32_t packed = 0;
    ASSERT_TRUE(SequenceTrack_EvaluateColour(colour, 5, 30, &packed));
    // Red is half of 255, 127.5, cut to 127 or 0x7F rather than rounded up; alpha is opaque at
    // both keys and stays so.
    EXPECT_EQ(packed, 0xFF00007Fu);
    // A disabled track or an empty one gives nothing.
    CSequenceBaseTrack* off = ParamTrack(SEQ_TRACK_REAL, 1, {{0, 1, false, {Real(3)}}});
    off->disabled = true;
    float v = 0;
    EXPECT_FALSE(SequenceTrack_EvaluateValue(off, 0, 0, 30, &v));
    EXPECT_FALSE(
        SequenceTrack_EvaluateChannel(new CSequenceBaseTrack(SEQ_TRACK_REAL), 0, 0, 30, &v));
}

TEST_F(SequenceModelTest, ACurveEditReachesTheTrackThroughTheStamps) {
    datafile::DataFileWriter w;
    w.AddAnimCurve({"ac_line", {CurveGame_Channel(0, 16, {{0, 0}, {1, 10}})}});
    Load(w);
    CTrackKey* key = Real(0);
    key->curveIndex = 0;
    // The key lasts 10 frames, so head 5 is x = 0.5 on the curve and gives half its end value.
    CSequenceBaseTrack* track = ParamTrack(SEQ_TRACK_REAL, 1, {{0, 10, false, {key}}});
    float v = 0;
    ASSERT_TRUE(SequenceTrack_EvaluateChannel(track, 0, 5, 30, &v));
    EXPECT_FLOAT_EQ(v, 5);
    CCurvePoint* end = AnimCurveManager_Get(0)->channels[0]->points[1];
    end->value = 20;
    // A plain write to the field tells nobody; MarkChanged has to follow it so that a track that
    // has already read the curve gives the new value.
    end->MarkChanged();
    ASSERT_TRUE(SequenceTrack_EvaluateChannel(track, 0, 5, 30, &v));
    EXPECT_FLOAT_EQ(v, 10);
}

TEST_F(SequenceModelTest, SpriteFramesInterpolateTowardsTheNextKey) {
    Load(datafile::DataFileWriter());
    auto* track = new CSequenceBaseTrack(SEQ_TRACK_SPRITE_FRAMES);
    for (int32_t i = 0; i < 3; ++i) {
        auto* value = new CTrackKey(SEQ_TRACK_SPRITE_FRAMES);
        value->channel = 0;
        // Keys at 0, 1 and 2 show frames 0, 2 and 4, so 1.25 gives 2 + 0.25 * 2 = 2.5.
        value->index = 2 * i;
        track->keyframeStore->AddKeyframe(float(i), 1, false, false, {{0, value}});
    }
    // The last key has no next one to head for and moves on by single frames, 4 + 0.5 at 2.5. At
    // its end, 3, and before the first key the answer is -1.
    const std::pair<float, float> at[] = {{0, 0},       {0.5f, 1}, {1.25f, 2.5f},
                                          {2.5f, 4.5f}, {3, -1},   {-1, -1}};
    for (auto [x, frame] : at)
        EXPECT_FLOAT_EQ(SequenceTrack_GetSpriteFrameAt(track, x), frame) << "at " << x;
}

TEST_F(SequenceModelTest, EvaluationNodesTakeTheParametersOfTheirSubTracks) {
    Load(datafile::DataFileWriter());
    auto* seq = new CSequence();
    seq->length = 30;
    auto* group = new CSequenceBaseTrack(SEQ_TRACK_GROUP);
    CSequenceBaseTrack* position = ParamTrack(
        SEQ_TRACK_REAL, 1,
        {{0, 1, false, {Real(0, 0), Real(10, 1)}}, {10, 1, false, {Real(20, 0), Real(30, 1)}}});
    // The parameter must be found although its name is in capitals.
    position->SetName("POSITION");
    CSequenceBaseTrack* blend =
        ParamTrack(SEQ_TRACK_COLOUR, 0, {{0, 30, false, {Colour(0xFF0000FF)}}});
    blend->SetName("blend_multiply");
    CSequenceBaseTrack* once = ParamTrack(SEQ_TRACK_REAL, 0, {{0, 30, false, {Real(45)}}});
    once->SetName("rotation");
    once->appliesOnce = true;
    group->SetSubTracks({position, blend, once});
    auto* hidden = new CSequenceBaseTrack(SEQ_TRACK_GROUP);
    hidden->invisible = true;
    auto* off = new CSequenceBaseTrack(SEQ_TRACK_GROUP);
    off->disabled = true;
    // The disabled track stands first, so a node made for it would show up as the head of the
    // list.
    seq->SetTracks({off, group, hidden});
    auto* instance = new CSequenceInstance();
    // The first call fills this with the node list; the second is given the same list and updates
    // its nodes, which is why a value written into a node in between can survive.
    TrackEvalNode* first = nullptr;
    Sequence_EvaluateTracks(nullptr, seq, instance, &first, instance, Matrix_Identity(), nullptr,
                            seq->tracks, 5, 4, 1, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->track, group) << "a disabled track has no node";
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->track, hidden) << "a hidden track keeps its node";
    EXPECT_FLOAT_EQ(first->posx, 10);
    EXPECT_FLOAT_EQ(first->posy, 20);
    EXPECT_FLOAT_EQ(first->matrix.m[3][0], 10);
    const float red[4] = {1, 0, 0, 1};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(first->colormultiply[i], red[i]);
    EXPECT_FLOAT_EQ(first->rotation, 45);
    // The applies-once track is skipped from now on: a changed rotation stays.
    first->rotation = 0;
    // At head 6 x is 20 * 6 / 10 = 12, so the node is still updated while the rotation stays at 0.
    Sequence_EvaluateTracks(nullptr, seq, instance, &first, instance, Matrix_Identity(), nullptr,
                            seq->tracks, 6, 5, 1, false);
    EXPECT_FLOAT_EQ(first->rotation, 0);
    EXPECT_FLOAT_EQ(first->posx, 12);
}

} // namespace
