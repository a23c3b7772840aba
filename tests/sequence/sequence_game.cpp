// The sequence playback game.
#include "tests/sequence/sequence_game.h"

#include <memory>

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Tracks that show an asset use index and leave value 0; number tracks pass index -1 and use
// value.
SequenceChannelRecord Channel(int32_t channel, int32_t index, float value = 0) {
    SequenceChannelRecord c;
    c.channel = channel;
    c.index = index;
    c.value = value;
    return c;
}

SequenceKeyframeRecord Key(float frame, float length, std::vector<SequenceChannelRecord> channels) {
    SequenceKeyframeRecord k;
    k.frame = frame;
    k.length = length;
    k.channels = std::move(channels);
    return k;
}

// A real "position" sub-track holding (x, y) for the whole sequence.
SequenceTrackRecord Position(float x, float y) {
    SequenceTrackRecord t;
    t.type = "RealTrack";
    t.name = "position";
    t.subType = 14;
    t.keys = {Key(0, kSequenceLength, {Channel(0, -1, x), Channel(1, -1, y)})};
    return t;
}

// The effect comes without keys; the gain and the bus get theirs in Show, while the reverb stays
// without.
SequenceTrackRecord Effect(const char* name, int32_t subType) {
    SequenceTrackRecord t;
    t.type = "AudioEffectTrack";
    t.name = name;
    t.subType = subType;
    return t;
}

// Half a second of a quiet square wave: 8 kHz, 16-bit mono PCM in a WAV container.
std::vector<uint8_t> Wav() {
    constexpr uint32_t kRate = 8000, kFrames = kRate / 2;
    std::vector<uint8_t> bytes;
    // Takes exactly four characters and drops the terminator, so a shorter tag needs padding, as
    // "fmt " has.
    auto text = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    // Low byte first, as WAV requires, whatever the host's byte order.
    auto u32 = [&](uint32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    };
    text("RIFF");
    // The RIFF size leaves out its own tag and size: 4 bytes of WAVE, 24 of the format chunk, 8 of
    // the data header and 2 * 4000 of samples make 8036.
    u32(36 + 2 * kFrames);
    text("WAVE");
    text("fmt ");
    // The 16-byte PCM format: format 1, one channel, 8000 frames a second, 16000 bytes a second, 2
    // bytes a frame, 16 bits a sample.
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(2 * kRate);
    u16(2);
    u16(16);
    text("data");
    u32(2 * kFrames);
    // The sign flips every 8 samples, a period of 16, which at 8000 a second is a 500 Hz tone. The
    // negative half is stored in two's complement, -1000 as 0xFC18.
    for (uint32_t i = 0; i < kFrames; ++i)
        u16(uint16_t((i / 8) % 2 ? 1000 : -1000));
    return bytes;
}

void AddSquaresPage(DataFileWriter& w) {
    std::vector<uint8_t> image;
    auto word = [&](uint32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            image.push_back(uint8_t(v >> (8 * i)));
    };
    // 24 and 8 repeat the page's width and height below; all of them must change together.
    for (uint32_t v : {0x20574152u, 24u, 8u, 0u})
        word(v);
    // Pixels go row by row, and x / 8 picks the square: x = 15 is still green, x = 16 is blue.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 24; ++x)
            word(kSquareColours[x / 8]);
    TexturePageRecord page;
    page.width = 24;
    page.height = 8;
    page.image = image;
    w.AddTexturePage(page);
}

void AddSquareSprites(DataFileWriter& w) {
    const char* names[3] = {"spr_red", "spr_green", "spr_blue"};
    for (int16_t i = 0; i < 3; ++i) {
        PageEntryRecord entry;
        entry.x = int16_t(8 * i);
        entry.width = entry.targetWidth = entry.frameWidth = 8;
        entry.height = entry.targetHeight = entry.frameHeight = 8;
        SpriteRecord sprite;
        sprite.name = names[i];
        sprite.width = sprite.height = 8;
        // The box edges are inclusive, so an 8-pixel sprite ends at 7.
        sprite.bboxRight = sprite.bboxBottom = 7;
        sprite.collisionKind = 0;
        sprite.frames = {int32_t(w.AddPageEntry(entry))};
        w.AddSprite(sprite);
    }
}

SequenceRecord Show(int32_t loopmode) {
    SequenceRecord s;
    s.name = "seq_show";
    s.loopmode = loopmode;
    s.playbackSpeed = 1;
    s.playbackSpeedType = 1;
    s.length = kSequenceLength;
    SequenceTrackRecord look;
    look.type = "GraphicTrack";
    look.name = "look";
    // Two keys back to back, from 0 and from 30, leave no gap in the 60 frames. The index is the
    // sprite shown.
    look.keys = {Key(0, 30, {Channel(0, 0)}), Key(30, 30, {Channel(0, 1)})};
    look.subTracks = {Position(kGraphicX, kGraphicY)};
    SequenceTrackRecord actor;
    actor.type = "InstanceTrack";
    actor.name = "actor";
    actor.keys = {Key(0, kSequenceLength, {Channel(0, 0)})};
    actor.subTracks = {Position(kActorX, kActorY)};
    SequenceTrackRecord tick;
    tick.type = "AudioTrack";
    tick.name = "tick";
    tick.keys = {Key(kTickFrame, kTickLength, {Channel(0, 0)})};
    SequenceTrackRecord gain = Effect("audioEffect_gain", 38);
    gain.interpolation = 1;
    // Channel 1 holds the gain, from frame 10, and channel 0 the bypass switch, from frame 20.
    gain.keys = {Key(kTickFrame, 1, {Channel(1, -1, kEffectGain)}),
                 Key(kBypassFrame, 1, {Channel(0, -1, 1)})};
    SequenceTrackRecord bus = Effect("audioEffect_bus", 34);
    bus.keys = {Key(0, 1, {Channel(1, -1, kBusGain)})};
    tick.subTracks = {gain, Effect("audioEffect_reverb1", 44), bus};
    // The loader reverses the file's order, so tick ends up first and look last.
    s.tracks = {look, actor, tick};
    SequenceChannelRecord hello;
    hello.messages = {"hello"};
    SequenceChannelRecord bye;
    bye.messages = {"bye", "again"};
    s.messages = {Key(kHelloFrame, 0, {hello}), Key(kByeFrame, 0, {bye})};
    SequenceChannelRecord moment;
    // The script is given by name, so this must match the one added in SequenceGame_Build.
    moment.text = "scr_moment";
    s.moments = {Key(kMomentFrame, 0, {moment})};
    return s;
}

// spr_flip, played by its own sequence, and obj_flipper showing it.
void AddFlipper(DataFileWriter& w) {
    auto frames = std::make_shared<SequenceRecord>();
    frames->name = "flip";
    frames->loopmode = 1;
    frames->playbackSpeed = 1;
    frames->playbackSpeedType = 1;
    frames->length = kFlipLength;
    SequenceTrackRecord track;
    track.type = "SpriteFramesTrack";
    track.name = "frames";
    track.keys = {Key(0, kFlipAt, {Channel(0, 0)}),
                  Key(kFlipAt, kFlipLength - kFlipAt, {Channel(0, 1)})};
    frames->tracks = {track};
    SequenceChannelRecord tock;
    tock.messages = {"tock"};
    frames->messages = {Key(kFlipAt, 0, {tock})};
    SpriteRecord sprite;
    sprite.name = "spr_flip";
    sprite.width = sprite.height = 8;
    sprite.bboxRight = sprite.bboxBottom = 7;
    sprite.collisionKind = 0;
    sprite.playbackSpeed = 1;
    sprite.playbackSpeedType = 1;
    for (int16_t i = 0; i < 2; ++i) {
        PageEntryRecord entry;
        // The two frames reuse the red and green squares of the page, at x 0 and 8.
        entry.x = int16_t(8 * i);
        entry.width = entry.targetWidth = entry.frameWidth = 8;
        entry.height = entry.targetHeight = entry.frameHeight = 8;
        sprite.frames.push_back(int32_t(w.AddPageEntry(entry)));
    }
    sprite.sequence = frames;
    w.AddSprite(sprite);
    ObjectRecord flipper;
    flipper.name = "obj_flipper";
    // Counts on spr_flip being the fourth sprite, so AddSquareSprites must have run and nothing
    // else may add a sprite in between.
    flipper.sprite = 3;
    w.AddObject(flipper);
}

// A track of the given type with one sub-track.
SequenceTrackRecord Holder(const char* type, SequenceTrackRecord sub) {
    SequenceTrackRecord t;
    t.type = type;
    t.subTracks = {std::move(sub)};
    return t;
}

// A graphic track showing the sprite at (x, y) for the whole sequence.
SequenceTrackRecord Square(int32_t sprite, float x, float y) {
    SequenceTrackRecord t;
    t.type = "GraphicTrack";
    t.keys = {Key(0, kSequenceLength, {Channel(0, sprite)})};
    t.subTracks = {Position(x, y)};
    return t;
}

void AddExtras(DataFileWriter& w) {
    ParticleEmitterRecord emitter;
    emitter.name = "stream";
    emitter.number = 1;
    w.AddParticleEmitter(emitter);
    ParticleSystemRecord system;
    system.name = "ps_stream";
    system.emitters = {0};
    w.AddParticleSystem(system);

    SequenceRecord s;
    s.name = "seq_extras";
    s.loopmode = 1;
    s.playbackSpeed = 1;
    s.playbackSpeedType = 1;
    s.length = kSequenceLength;
    SequenceTrackRecord clip;
    clip.type = "ClipMaskTrack";
    // The mask covers x 24 to 31 and y 8 to 15, the subject x 28 to 35 and y 12 to 19, so they
    // share the 4 x 4 pixels from (28, 12).
    clip.subTracks = {Holder("ClipMask_Mask", Square(0, kClipX, kClipY)),
                      Holder("ClipMask_Subject", Square(1, kClipX + 4, kClipY + 4))};
    SequenceTrackRecord particles;
    particles.type = "ParticleTrack";
    particles.keys = {Key(0, kSequenceLength, {Channel(0, 0)})};
    particles.subTracks = {Position(kParticleX, kParticleY)};
    s.tracks = {clip, particles};
    // Must be added after seq_show to become sequence 1.
    w.AddSequence(s);
}

} // namespace

// Assets are referred to by plain numbers, the order they are added in, so a new sprite, object,
// sound or sequence belongs after those already here.
std::vector<uint8_t> SequenceGame_Build(int32_t loopmode, const SequenceGameOptions& options) {
    DataFileWriter w;
    w.Header().lastObjectId = 100100;
    w.Header().roomOrder = {0};
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    // Adds the code rows in table order; the listener's event refers to row 0 and the script to
    // row 1.
    for (const char* name : kSequenceGameCodeNames) {
        CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }
    w.AddScript({"scr_moment", 1});
    AddSquaresPage(w);
    AddSquareSprites(w);
    ObjectRecord actor;
    actor.name = "obj_actor";
    actor.sprite = 2;
    w.AddObject(actor);
    ObjectRecord listener;
    listener.name = "obj_listener";
    listener.events.push_back({7, 76, 0});
    w.AddObject(listener);
    SoundRecord tick;
    tick.name = "snd_tick";
    tick.length = 0.5f;
    w.AddSound(tick);
    w.AddAudioGroup("audiogroup_default");
    w.AddAudioData(Wav());
    w.AddSequence(Show(loopmode));
    if (options.extras) AddExtras(w);

    RoomRecord r;
    r.name = "rm_show";
    r.width = 64;
    r.height = 48;
    r.colour = kSequenceRoomColour;
    RoomInstance placed;
    placed.object = 1;
    placed.id = 100001;
    r.instances = {placed};
    RoomLayer things;
    things.name = "Things";
    things.id = 1;
    things.instances = {100001};
    RoomLayer seq;
    seq.name = "Seq";
    seq.id = 2;
    seq.kind = 3;
    seq.depth = 10;
    RoomLayerSequence show;
    show.name = "show";
    show.sequence = 0;
    // With no list given, the layer's own element plays seq_show. Otherwise the layer gets no
    // sequence element and the room lists the indices itself, for which its record is switched to
    // format 3.
    if (options.roomSequences.empty()) seq.sequences = {show};
    if (!options.roomSequences.empty()) {
        r.format = 3;
        r.sequences = options.roomSequences;
    }
    if (options.flippers) {
        // Object 2 and sprite 3 are right only because the actor, the listener and the three
        // squares were added earlier.
        AddFlipper(w);
        RoomInstance flipper;
        flipper.object = 2;
        flipper.id = 100002;
        flipper.x = kFlipperX;
        flipper.y = kFlipperY;
        r.instances.push_back(flipper);
        things.instances.push_back(100002);
        RoomLayerSprite element;
        element.name = "flip";
        element.sprite = 3;
        element.x = kFlipElementX;
        element.y = kFlipperY;
        seq.sprites = {element};
    }
    // The layers are copied here, after the flipper branch has finished with both; a later change
    // to things or seq would not reach the room.
    r.layers = {things, seq};
    w.AddRoom(r);
    return w.Build();
}
