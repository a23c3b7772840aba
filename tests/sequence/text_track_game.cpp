// The text-track game.
#include "tests/sequence/text_track_game.h"

#include <fstream>
#include <sstream>

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Builds a small data file in memory from nested records: channels go into a key, keys into a
// track, tracks into a sequence, and a room layer's element plays that sequence. This one length
// serves both the sequence and its keys, so a key starting at frame 0 holds its value from start
// to end. The records refer to each other by index, so the order in which they are added to the
// writer matters.
constexpr float kLength = 60;

// A file that cannot be opened gives an empty text and no error, so a wrong shader folder only
// shows up later.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

SequenceKeyframeRecord Key(std::vector<SequenceChannelRecord> channels) {
    SequenceKeyframeRecord k;
    k.frame = 0;
    k.length = kLength;
    k.channels = std::move(channels);
    return k;
}

// Channel 0 carries x and channel 1 carries y, both in a single key.
SequenceTrackRecord Position(float x, float y) {
    SequenceChannelRecord cx, cy;
    cx.channel = 0;
    cx.value = x;
    cy.channel = 1;
    cy.value = y;
    SequenceTrackRecord t;
    t.type = "RealTrack";
    t.name = "position";
    t.subType = 14;
    t.keys = {Key({cx, cy})};
    return t;
}

SequenceTrackRecord Effect(const TextEffectTrack& e) {
    SequenceTrackRecord t;
    t.type = e.colour ? "ColourTrack" : "RealTrack";
    t.name = e.name;
    t.subType = e.kind;
    std::vector<SequenceChannelRecord> channels;
    // The packed colour travels in a channel of its own, whose channel number is left at the
    // record's default.
    if (e.colour) {
        SequenceChannelRecord c;
        c.colour = e.packed;
        channels.push_back(c);
    }
    // Channel numbers are the positions in values: {2, 0.5} becomes channel 0 with 2 and channel 1
    // with 0.5.
    for (size_t i = 0; i < e.values.size(); ++i) {
        SequenceChannelRecord c;
        c.channel = int32_t(i);
        c.value = e.values[i];
        channels.push_back(c);
    }
    t.keys = {Key(channels)};
    return t;
}

SequenceTrackRecord Text(const char* name, float x, std::vector<SequenceTrackRecord> subTracks) {
    SequenceChannelRecord words;
    words.text = "O";
    words.index = 0;
    SequenceTrackRecord t;
    t.type = "TextTrack";
    t.name = name;
    t.keys = {Key({words})};
    // The position track comes first and the effect tracks follow in the order given. subTracks is
    // the function's own copy, so moving its elements out leaves the caller's list intact.
    t.subTracks = {Position(x, kTextY)};
    for (SequenceTrackRecord& sub : subTracks)
        t.subTracks.push_back(std::move(sub));
    return t;
}

} // namespace

std::vector<uint8_t> TextTrackGame_Build(const std::vector<TextEffectTrack>& effects,
                                         const std::string& shaderFolder) {
    DataFileWriter w;
    // The three shaders share one vertex text, so it is read once.
    const std::string vertex = Read(shaderFolder + "/sdf.vsh");
    w.AddShader({"__vv_sdf_shader", 1, vertex, Read(shaderFolder + "/sdf.fsh"), "", ""});
    w.AddShader(
        {"__vv_sdf_effect_shader", 1, vertex, Read(shaderFolder + "/sdf_effect.fsh"), "", ""});
    w.AddShader({"__vv_sdf_blur_shader", 1, vertex, Read(shaderFolder + "/sdf_blur.fsh"), "", ""});
    // Room 0 is the one added at the end, the only room in the file.
    w.Header().roomOrder = {0};
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    SequenceRecord s;
    s.name = "seq_text";
    s.playbackSpeed = 1;
    s.playbackSpeedType = 1;
    s.length = kLength;
    std::vector<SequenceTrackRecord> styled;
    for (const TextEffectTrack& e : effects)
        styled.push_back(Effect(e));
    s.tracks = {Text("plain", kPlainX, {}), Text("styled", kStyledX, styled)};
    w.AddSequence(s);

    RoomRecord r;
    r.name = "rm_text";
    r.width = 64;
    r.height = 48;
    r.colour = kTextRoomColour;
    RoomLayer seq;
    seq.name = "Seq";
    seq.id = 1;
    seq.kind = 3;
    RoomLayerSequence element;
    element.name = "text";
    // Index of the sequence added above; with a second sequence this would depend on the order of
    // the AddSequence calls.
    element.sequence = 0;
    seq.sequences = {element};
    r.layers = {seq};
    w.AddRoom(r);
    return w.Build();
}
