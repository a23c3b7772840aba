// The chunk fuzz target's data file.
#include "tests/fuzz/chunks_world.h"

#include <cstring>
#include <memory>

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// The position is the selector, so reordering or adding tags changes which chunk an existing input
// reaches. Each needs at least four characters, as Tag copies exactly four.
const char* const kChunksWorldTags[] = {"SPRT", "SEQN", "PSEM", "PSYS", "PATH"};
const size_t kChunksWorldTagCount = sizeof kChunksWorldTags / sizeof kChunksWorldTags[0];

namespace {} // namespace

// The region name "red" is what the JSON's attachment and mesh path refer to, so the two texts
// have to change together.
const char kChunksWorldAtlas[] = R"(
page.png
size: 16,16
format: RGBA8888
filter: Nearest,Nearest
repeat: none
red
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
)";

// The names tie the parts together: slots name bones and attachments, the animation names the arm
// bone, the body slot and the event "hit". Renaming one means renaming its uses.
const char kChunksWorldJson[] = R"({
"skeleton": { "spine": "3.8.99" },
"bones": [ { "name": "root" }, { "name": "arm", "parent": "root", "y": 4, "rotation": 30 } ],
"slots": [ { "name": "body", "bone": "root", "attachment": "red" },
           { "name": "hand", "bone": "arm", "attachment": "box" } ],
"skins": [ { "name": "default", "attachments": {
    "body": { "red": { "width": 8, "height": 8 } },
    "hand": { "box": { "type": "boundingbox", "vertexCount": 3, "vertices": [0,0, 4,0, 0,4] },
              "mesh": { "type": "mesh", "path": "red", "uvs": [0,0, 1,0, 0,1],
                        "triangles": [0,1,2], "vertices": [0,0, 8,0, 0,8], "hull": 3 } } } } ],
"events": { "hit": { "int": 1, "float": 0.5, "string": "x" } },
"animations": { "wave": {
    "bones": { "arm": { "rotate": [ { "time": 0 }, { "time": 1, "angle": 90, "curve": "stepped" } ],
                        "scale": [ { "time": 0.5, "x": 2 } ] } },
    "slots": { "body": { "color": [ { "time": 0, "color": "ff0000ff" } ] } },
    "events": [ { "time": 0.25, "name": "hit" } ] } }
})";

namespace {

// A 16 x 16 RAW page.
std::vector<uint8_t> Page() {
    std::vector<uint8_t> bytes;
    // Appends a word low byte first, whatever the host's order: 0x20574152 becomes 52 41 57 20,
    // which reads "RAW ".
    const auto word = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    };
    for (uint32_t w : {0x20574152u, 16u, 16u, 0u})
        word(w);
    // One word a pixel: 256 pixels make 1024 bytes, 1040 with the four header words.
    for (int i = 0; i < 16 * 16; ++i)
        word(0xFF0000FFu);
    return bytes;
}

// Adds a new page entry on each call and returns its index, which a sprite stores as its frame.
int32_t Frame(DataFileWriter& w, int32_t size) {
    PageEntryRecord e;
    e.width = e.targetWidth = e.frameWidth = size;
    e.height = e.targetHeight = e.frameHeight = size;
    return int32_t(w.AddPageEntry(e));
}

// The common part of every sprite here. For kind 1 the caller adds a vector body, for kind 2 a
// skeleton. The box edges are inclusive, hence 7 for a width of 8.
SpriteRecord Sprite(DataFileWriter& w, const char* name, int32_t kind) {
    SpriteRecord s;
    s.name = name;
    s.kind = kind;
    s.width = s.height = 8;
    s.bboxRight = s.bboxBottom = 7;
    s.frames = {Frame(w, 8)};
    return s;
}

// A triangle with a solid and a gradient fill; before version 8 also a 2 x 2 bitmap item that
// a third fill and the second frame show.
VectorShapesRecord Shapes(int32_t version) {
    VectorShapesRecord shapes;
    shapes.version = version;
    VectorSubshapeRecord sub;
    VectorFillRecord solid;
    solid.colour = 0xFF00FF00;
    VectorFillRecord gradient;
    gradient.type = 2;
    gradient.stops = {{0, 0xFF000000}, {255, 0xFFFFFFFF}};
    sub.fills = {solid, gradient};
    sub.lineColours = {0xFF0000FF};
    VectorMeshRecord mesh;
    mesh.fillStyle = 0;
    // Shape coordinates run to 160 where the sprite is 8 wide, so 20 units make one pixel.
    mesh.fillPoints = {0, 0, 160, 0, 0, 160};
    mesh.fillTriangles = {0, 1, 2};
    mesh.fillEdges = {0, 1, 1, 2, 2, 0};
    mesh.fillNormals = {-1, -1, 1, -1, -1, 1};
    // Same triangle again, drawn with fill 1, the gradient; the number is a place in the fills
    // list above.
    VectorMeshRecord shaded = mesh;
    shaded.fillStyle = 1;
    sub.meshes = {mesh, shaded};
    VectorItemRecord shape;
    shape.subshapes = {sub};
    shapes.items = {shape};
    VectorObjectRecord first;
    VectorObjectRecord second;
    second.depth = 1;
    second.matrix = {1, 0, 40, 0, 1, 0};
    shapes.frames = {{first}, {first, second}};
    if (version < 8) {
        VectorItemRecord bitmap;
        bitmap.type = 2;
        bitmap.id = 7;
        bitmap.kind = 6;
        bitmap.width = bitmap.height = 2;
        // Four bytes for each of the 2 x 2 pixels.
        bitmap.image = std::vector<uint8_t>(16, 0x80);
        // Has to become item 1, since the picture object below names it by that index, while the
        // fill finds it by its id, 7.
        shapes.items.push_back(bitmap);
        VectorFillRecord image;
        image.type = 3;
        image.bitmapId = 7;
        image.bitmapMode = 0x40;
        shapes.items[0].subshapes[0].fills.push_back(image);
        VectorObjectRecord picture;
        picture.item = 1;
        picture.depth = 2;
        shapes.frames[1].push_back(picture);
    }
    shapes.bounds = {0, 160, 0, 160};
    shapes.width = shapes.height = 8;
    return shapes;
}

// The second key is moved to frame 1; the first keeps its default frame.
std::shared_ptr<SequenceRecord> FramesSequence() {
    auto frames = std::make_shared<SequenceRecord>();
    frames->name = "frames";
    SequenceTrackRecord track;
    track.type = "SpriteFramesTrack";
    track.keys.resize(2);
    track.keys[1].frame = 1;
    frames->tracks = {track};
    return frames;
}

// Wraps a single channel in a keyframe at the given frame.
SequenceKeyframeRecord Key(float frame, SequenceChannelRecord channel) {
    SequenceKeyframeRecord key;
    key.frame = frame;
    key.channels = {channel};
    return key;
}

// Gathers different track types in one sequence, with messages, moments and a function besides.
// Records are copied into their parent when assigned, so each has to be complete before it is
// added.
SequenceRecord Sequence() {
    SequenceRecord s;
    s.name = "seq_all";
    s.loopmode = 1;
    s.length = 30;
    SequenceChannelRecord message;
    message.messages = {"one", "two"};
    s.messages = {Key(5, message)};
    SequenceChannelRecord moment;
    moment.text = "scr_none";
    s.moments = {Key(2, moment)};
    s.functions = {{-1, "scr_none"}};
    SequenceTrackRecord graphic;
    graphic.type = "GraphicTrack";
    graphic.name = "G";
    graphic.tags = {{1, -1}, {0, 3}};
    SequenceChannelRecord sprite;
    // Sprite 0 is spr_plain, the first one Writer adds.
    sprite.index = 0;
    graphic.keys = {Key(0, sprite)};
    SequenceTrackRecord real;
    real.type = "RealTrack";
    real.name = "rotation";
    real.subType = 8;
    real.interpolation = 1;
    SequenceChannelRecord value;
    value.value = 2.5f;
    // A curve is given in two places: embedded in the key's channel here, and owned by the track
    // below.
    value.embeddedCurve = AnimCurveRecord{"", {{"c", 1, 16, {{0, 1}, {1, 3}}}}};
    real.keys = {Key(0, value)};
    real.ownedCurves = {AnimCurveRecord{"", {{"c", 0, 16, {{0, 0}, {1, 1}}}}}};
    SequenceTrackRecord text;
    text.type = "TextTrack";
    SequenceChannelRecord words;
    words.text = "hi";
    words.alignment = 0x0201;
    text.keys = {Key(1, words)};
    SequenceTrackRecord colour;
    colour.type = "ColourTrack";
    SequenceChannelRecord tint;
    tint.colour = 0xFF8040C0;
    colour.keys = {Key(3, tint)};
    SequenceTrackRecord group;
    group.type = "GroupTrack";
    // Puts three tracks one level down, so that reading them takes the nested path.
    group.subTracks = {real, text, colour};
    s.tracks = {graphic, group};
    return s;
}

// Records refer to each other by index, so the order of the calls counts: the sequence relies on
// the first sprite, and the particle system on both emitters.
DataFileWriter Writer() {
    DataFileWriter w;
    w.Header().bytecodeVersion = 17;
    w.Header().gameName = "Chunks";
    w.AddTexturePage({0, 0, 16, 16, 0, Page()});
    w.AddSprite(Sprite(w, "spr_plain", 0));
    SpriteRecord vector8 = Sprite(w, "spr_vector", 1);
    vector8.vector = Shapes(8);
    w.AddSprite(vector8);
    SpriteRecord vector7 = Sprite(w, "spr_vector_old", 1);
    // Set to match the version of the shapes that follow.
    vector7.vectorVersion = 7;
    vector7.vector = Shapes(7);
    w.AddSprite(vector7);
    SpriteRecord skeleton1 = Sprite(w, "spr_skeleton_old", 2);
    skeleton1.skeleton = SpriteSkeleton{1, kChunksWorldJson, kChunksWorldAtlas, {{16, 16}}};
    w.AddSprite(skeleton1);
    SpriteRecord skeleton2 = Sprite(w, "spr_skeleton", 2);
    // Replaces the 8 x 8 frame that Sprite gave it with one covering the full 16 x 16 page.
    skeleton2.frames = {Frame(w, 16)};
    skeleton2.skeleton = SpriteSkeleton{2, kChunksWorldJson, kChunksWorldAtlas, {{16, 16}}};
    w.AddSprite(skeleton2);
    SpriteRecord framed = Sprite(w, "spr_framed", 0);
    framed.sequence = FramesSequence();
    framed.nineSlice = SpriteNineSlice{1, 2, 3, 4, true, {0, 1, 2, 3, 4}};
    w.AddSprite(framed);
    w.AddSequence(Sequence());
    w.AddEmptySequence();
    ParticleEmitterRecord sparks;
    sparks.name = "em_sparks";
    sparks.mode = 1;
    sparks.number = 4;
    sparks.width = sparks.height = 8;
    w.AddParticleEmitter(sparks);
    ParticleEmitterRecord dim;
    dim.name = "em_dim";
    dim.enabled = false;
    dim.regionShape = 1;
    w.AddParticleEmitter(dim);
    // The last list holds the indices of the two emitters added above.
    w.AddParticleSystem({"ps_sparks", 5, 6, 0, false, {0, 1}});
    w.AddEmptyParticleSystem();
    w.AddPath({"pth_line", 0, false, 4, {{0, 0, 100}, {32, 0, 50}}});
    w.AddPath({"pth_curve", 1, true, 8, {{0, 0, 100}, {16, 16, 100}, {32, 0, 100}}});
    w.AddEmptyPath();
    return w;
}

// Copies the characters in memory order, the same way ReadU32 loads them, so a tag from the file
// can be compared as a plain number.
uint32_t Tag(const char* text) {
    uint32_t tag = 0;
    std::memcpy(&tag, text, 4);
    return tag;
}

// Copies instead of casting because the offset may be unaligned. Nothing checks the range: the
// caller makes sure four bytes are there.
uint32_t ReadU32(const std::vector<uint8_t>& file, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, file.data() + at, 4);
    return value;
}

// Overwrites in place and never grows the file, so room has to be made first.
void PutU32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    std::memcpy(file.data() + at, &value, 4);
}

} // namespace

const std::vector<uint8_t>& ChunksWorld_File() {
    static const std::vector<uint8_t> file = Writer().Build();
    return file;
}

bool ChunksWorld_Find(const std::vector<uint8_t>& file, size_t selector, size_t* at, size_t* size) {
    const uint32_t tag = Tag(kChunksWorldTags[selector % kChunksWorldTagCount]);
    // Starts behind the outer tag and length. A chunk at 8 with length 100 has its body at 16, and
    // the next chunk starts at 116. The condition keeps both header words inside the file; on a
    // miss the outputs stay untouched.
    for (size_t next = 8; next + 8 <= file.size();) {
        const size_t length = ReadU32(file, next + 4);
        if (ReadU32(file, next) == tag) {
            *at = next + 8;
            *size = length;
            return true;
        }
        next += 8 + length;
    }
    return false;
}

// Works on a copy, so the shared file stays as built. With a file of 1000 bytes and a body of 20,
// the new header goes to 1000, the body to 1008, the size becomes 1028 and the outer length 1020.
std::vector<uint8_t> ChunksWorld_Patch(size_t selector, const uint8_t* body, size_t size) {
    std::vector<uint8_t> file = ChunksWorld_File();
    size_t at = 0, length = 0;
    // The tag lies eight bytes before the body. The old length stays, so a walk over the chunks
    // still steps across the renamed one.
    if (ChunksWorld_Find(file, selector, &at, &length)) PutU32(file, at - 8, Tag("DAFL"));
    const size_t end = file.size();
    file.resize(end + 8 + size);
    PutU32(file, end, Tag(kChunksWorldTags[selector % kChunksWorldTagCount]));
    PutU32(file, end + 4, uint32_t(size));
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(file.data() + end + 8, body, size);
    // The outer length counts everything after the first eight bytes; left as it was, it would end
    // before the appended chunk.
    PutU32(file, 4, uint32_t(file.size() - 8));
    return file;
}
