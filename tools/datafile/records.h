// The records a data file is written from: header, options, names, code and lists.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datafile {

// Texts in these records are written as string offsets; an empty text is written as 0 (none).

// One use of a name in bytecode: a code entry and the byte offset of the instruction whose
// operand word carries the name.
struct NameUse {
    uint32_t code = 0;
    uint32_t at = 0;
};

// The game header chunk.
struct GameHeader {
    uint8_t debug = 0;
    uint8_t bytecodeVersion = 17;
    std::string fileName;
    std::string configName;
    uint32_t lastObjectId = 100000;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    std::array<uint8_t, 16> identifier{};
    std::string gameName;
    uint32_t windowWidth = 800;
    uint32_t windowHeight = 480;
    uint32_t optionFlags = 0;
    std::string displayName;
    uint64_t featureMask = 0;
    std::vector<uint32_t> roomOrder;
    float gameSpeed = 60.0f;
};

// Option bits of the new options form; the old form writes the same settings as words.
enum : uint64_t {
    kOptionFullScreen = 1ull << 0,
    kOptionShowCursor = 1ull << 4,
    kOptionAltEnter = 1ull << 9,
    kOptionFreezeInBackground = 1ull << 15,
    kOptionErrorsAbort = 1ull << 21,
    kOptionCollisionCompatibility = 1ull << 27,
    kOptionSandboxOff = 1ull << 28,
    kOptionArrayCopyOnWrite = 1ull << 29,
};

struct OptionConstant {
    std::string name;
    std::string value;
};

// The game options chunk. The default bits are the runner's own defaults.
struct GameOptions {
    bool oldForm = false;
    uint64_t bits = kOptionShowCursor | kOptionAltEnter | kOptionArrayCopyOnWrite;
    uint32_t windowColour = 0xFFFFFF;
    std::vector<OptionConstant> constants;
};

struct Language {
    std::string name;
    std::string region;
    std::vector<std::string> texts; // one per key, in key order
};

// The language chunk.
struct LanguageTable {
    std::vector<std::string> keys;
    std::vector<Language> languages;
};

// One asset's tags: its key in the tag store (asset type << 24 | index) and its tag names.
struct AssetTags {
    int32_t key = 0;
    std::vector<std::string> tags;
};

// The asset tags chunk: every tag name, then the tags of each asset.
struct TagTable {
    std::vector<std::string> names;
    std::vector<AssetTags> assets;
};

// A sound entry; its data is block `dataIndex` of its group's audio data.
struct SoundRecord {
    std::string name;
    // Below 100 legacy flags, 100 streamed from `fileName`, 101 uncompressed, 102 compressed,
    // 103 decoded when loaded.
    uint32_t kind = 101;
    std::string fileName;
    float gain = 1.0f;
    uint32_t group = 0;
    uint32_t dataIndex = 0;
    float length = 0.0f;
};

// The three header words of the new variable chunk.
struct VariableCounts {
    uint32_t globals = 0;
    uint32_t users = 0;
    uint32_t maxLocals = 0;
};

struct VariableRecord {
    std::string name;
    int32_t instanceKind = 0; // new layout only
    int32_t id = 0;           // new layout only
    std::vector<NameUse> uses;
};

struct FunctionRecord {
    std::string name;
    std::vector<NameUse> uses;
};

// A row of the code-locals block: a code entry's name and its locals' names in slot order.
struct CodeLocals {
    std::string codeName;
    std::vector<std::string> names;
};

struct CodeEntry {
    std::string name;
    std::vector<uint32_t> bytecode;
    uint16_t locals = 0;
    uint16_t args = 0; // low 13 bits
    uint8_t flags = 0; // 3 bits above the argument count
    // A nested entry has no bytecode of its own: it lies at sharedOffset (not 0) inside the
    // block of entry sharedWith, and its length and bytecode offset are those of that block.
    int32_t sharedWith = -1;
    uint32_t sharedOffset = 0;
    // A nested entry's length when it covers only the start of its block; 0 for the whole block.
    uint32_t sharedLength = 0;
};

// A glyph of a font: its rectangle on the page, advance, offset and kerning pairs {other
// character, amount}.
struct FontGlyphRecord {
    uint16_t ch = 0;
    int16_t x = 0, y = 0, width = 0, height = 0, shift = 0, offset = 0;
    std::vector<std::pair<int16_t, int16_t>> kerning;
};

// A font. Bytecode versions from 17 write the full record; earlier ones the legacy record (an
// integer size, no ascender, spread or line height). range: bits 0-15 the first character,
// 16-23 the character set, 24-31 the antialias level plus one.
struct FontRecord {
    std::string name;
    std::string faceName;
    float size = 12;
    bool bold = false;
    bool italic = false;
    uint32_t range = 32;
    uint32_t last = 127;
    int32_t pageEntry = -1; // index of the page entry holding the glyph image; -1 none
    float scaleX = 1, scaleY = 1;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;
    int32_t sdfSpread = 0;
    int32_t lineHeight = 0;
    std::vector<FontGlyphRecord> glyphs; // ascending by character
};

struct ScriptRecord {
    std::string name;
    int32_t codeIndex = 0;
};

// One event of an object: its type, subtype and the code id of its single action (-1 none).
struct ObjectEvent {
    uint32_t type = 0;
    uint32_t subtype = 0;
    int32_t codeId = -1;
};

struct ObjectVertex {
    float x = 0;
    float y = 0;
};

// An object entry. Physics fields are written from bytecode version 6, friction, awake and
// kinematic from 9. Events are written into the list of their type, in the order given.
struct ObjectRecord {
    std::string name;
    int32_t sprite = -1;
    bool visible = true;
    bool managed = false;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    bool usesPhysics = false;
    bool sensor = false;
    int32_t shape = 0;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<ObjectVertex> vertices;
    std::vector<ObjectEvent> events;
};

// One moment of a timeline: its time and the code id of its event's single action (-1 none).
struct TimelineMoment {
    int32_t time = 0;
    int32_t codeId = -1;
};

// A timeline entry; moments are written in the order given (the runner expects increasing
// times).
struct TimelineRecord {
    std::string name;
    std::vector<TimelineMoment> moments;
};

// A point of a curve channel. The handles are offsets from (x, value); only bezier channels
// read them.
struct CurvePointRecord {
    float x = 0;
    float value = 0;
    float inHandleX = 0, inHandleY = 0;
    float outHandleX = 0, outHandleY = 0;
};

// A channel of an animation curve. Types: 0 linear, 1 smooth, 2 bezier (others read as linear).
// Iterations: samples per segment of a smooth channel, half of them for a bezier one.
struct CurveChannelRecord {
    std::string name;
    int32_t type = 0;
    int32_t iterations = 16;
    std::vector<CurvePointRecord> points;
};

// An animation curve entry; channels are written in the order given.
struct AnimCurveRecord {
    std::string name;
    std::vector<CurveChannelRecord> channels;
};

// A path entry: kind 1 smooth (others straight), precision as stored (the runner does not clamp
// it), points of x, y and speed percent.
struct PathPointRecord {
    float x = 0, y = 0, speed = 100;
};
struct PathRecord {
    std::string name;
    int32_t kind = 0;
    bool closed = false;
    int32_t precision = 4;
    std::vector<PathPointRecord> points;
};

// One channel of a sequence keyframe. Which fields are written depends on the track type:
// `index` is the sprite, sound, sequence, image, object, particle system or font; real and
// audio-effect keys write `value`, colour keys `colour` (0xAABBGGRR), both with the curve
// fields; bool keys `flag`; string keys and moments `text`; text keys `text`, `wrap`,
// `alignment` and `index`; message keys `messages`.
struct SequenceChannelRecord {
    int32_t channel = 0;
    int32_t index = -1;
    int32_t emitterIndex = -1;
    int32_t playbackMode = 0;
    float value = 0;
    uint32_t colour = 0xFFFFFFFF;
    bool flag = false;
    std::string text;
    int32_t wrap = 0;
    int32_t alignment = 0;
    std::vector<std::string> messages;
    int32_t curveIndex = -1;
    std::optional<AnimCurveRecord> embeddedCurve; // its name is not written
};

struct SequenceKeyframeRecord {
    float frame = 0;
    float length = 1;
    bool stretch = false;
    bool disabled = false;
    std::vector<SequenceChannelRecord> channels;
};

// A tag: kind 0 links to `linkedTrackId`, 1 hides, 2 disables; other kinds carry nothing.
struct SequenceTagRecord {
    int32_t kind = 0;
    int32_t linkedTrackId = -1;
};

// A track; `type` is the kind's name without its prefix ("GraphicTrack", "RealTrack" ...).
// Owned curves are written as embedded curves; `interpolation` only for real, colour and
// audio-effect tracks.
struct SequenceTrackRecord {
    std::string type;
    std::string name;
    int32_t subType = 0;
    int32_t traits = 0;
    bool appliesOnce = false;
    int32_t interpolation = 0;
    std::vector<SequenceTagRecord> tags;
    std::vector<AnimCurveRecord> ownedCurves;
    std::vector<SequenceTrackRecord> subTracks;
    std::vector<SequenceKeyframeRecord> keys;
};

// A sequence entry (SEQN). Tracks and sub-tracks are written in the order given; function
// entries are (event number, function name).
struct SequenceRecord {
    std::string name;
    int32_t loopmode = 0;
    float playbackSpeed = 30;
    int32_t playbackSpeedType = 0;
    float length = 0;
    int32_t xorigin = 0, yorigin = 0;
    float volume = 1;
    std::vector<SequenceKeyframeRecord> messages;
    std::vector<SequenceTrackRecord> tracks;
    std::vector<std::pair<int32_t, std::string>> functions;
    std::vector<SequenceKeyframeRecord> moments;
};

// A view of a room entry (56-byte record).
struct RoomView {
    bool visible = false;
    int32_t viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
    int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
    int32_t hBorder = 32, vBorder = 32;
    int32_t hSpeed = -1, vSpeed = -1;
    int32_t object = -1;
};

// A placed instance of a room entry (48-byte record). Codes are code entry ids, -1 none.
struct RoomInstance {
    int32_t x = 0;
    int32_t y = 0;
    int32_t object = 0;
    int32_t id = 0;
    int32_t creationCode = -1;
    float xScale = 1.0f;
    float yScale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
    int32_t preCreateCode = -1;
};

// The records of a room layer's kinds. Colours are 0xAABBGGRR words (alpha in the top byte).
struct RoomLayerBackground {
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false;
    bool vtiled = false;
    bool stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float index = 0;
    float speed = 0;
    int32_t speedType = 0;
};

struct RoomLayerTile {
    int32_t x = 0, y = 0;
    int32_t sprite = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    float xScale = 1, yScale = 1;
    uint32_t colour = 0xFFFFFFFF;
};

struct RoomLayerSprite {
    std::string name;
    int32_t sprite = -1;
    int32_t x = 0, y = 0;
    float xScale = 1, yScale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float speed = 1;
    int32_t speedType = 0;
    float imageIndex = 0;
    float angle = 0;
};

struct RoomLayerSequence {
    std::string name;
    int32_t sequence = -1;
    int32_t x = 0, y = 0;
    float xScale = 1, yScale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float speedScale = 1;
    float headPosition = 0;
    float angle = 0;
};

struct RoomLayerParticle {
    std::string name;
    int32_t system = -1;
    int32_t x = 0, y = 0;
    float xScale = 1, yScale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0;
};

// A particle emitter asset with the particle type it makes (PSEM). Colours carry their alpha in
// the top byte.
struct ParticleEmitterRecord {
    std::string name;
    bool enabled = true;
    int32_t mode = 0;
    float number = 1;
    bool relative = false;
    float delayMin = 0, delayMax = 0;
    int32_t delayUnit = 1;
    float intervalMin = 0, intervalMax = 0;
    int32_t intervalUnit = 1;
    int32_t distribution = 0;
    int32_t regionShape = 0;
    float x = 0, y = 0, width = 0, height = 0;
    int32_t sprite = -1;
    int32_t shape = 0;
    float frame = 0;
    bool animate = true, stretch = false, random = false;
    uint32_t colour[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    bool additive = false;
    float lifeMin = 100, lifeMax = 100;
    float xscale = 1, yscale = 1;
    float sizeXMin = 1, sizeXMax = 1, sizeYMin = 1, sizeYMax = 1;
    float sizeXIncr = 0, sizeYIncr = 0, sizeXWiggle = 0, sizeYWiggle = 0;
    float speedMin = 0, speedMax = 0, speedIncr = 0, speedWiggle = 0;
    float gravAmount = 0, gravDir = 270;
    float dirMin = 0, dirMax = 0, dirIncr = 0, dirWiggle = 0;
    float angMin = 0, angMax = 0, angIncr = 0, angWiggle = 0;
    bool angRelative = false;
    int32_t deathType = 0, deathNumber = 0, stepType = 0, stepNumber = 0;
};

// A particle system asset (PSYS): its emitters by index into the emitter list.
struct ParticleSystemRecord {
    std::string name;
    int32_t xorigin = 0, yorigin = 0;
    int32_t drawOrder = 0;
    bool globalSpace = false;
    std::vector<int32_t> emitters;
};

struct RoomLayerText {
    std::string name;
    int32_t x = 0, y = 0;
    int32_t font = -1;
    float xScale = 1, yScale = 1, angle = 0;
    uint32_t colour = 0xFFFFFFFF;
    float xOrigin = 0, yOrigin = 0;
    std::string text;
    int32_t alignment = 0;
    float charSpacing = 0, lineSpacing = 0, frameWidth = -1, frameHeight = -1;
    bool wrap = false;
};

// Cells are run-length encoded by the writer unless `encoded` gives the bytes to write.
struct RoomLayerTilemap {
    int32_t tileset = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> cells;
    std::vector<uint8_t> encoded;
};

// An effect property: type 0 real, 1 colour ("#RRGGBBAA"), 2 resource name.
struct RoomLayerEffectProperty {
    int32_t type = 0;
    std::string name;
    std::string value;
};

// A layer of a room (written when the room's format is above 1). Kinds: 1 background,
// 2 instances, 3 assets, 4 tilemap, 6 effect; any other kind carries no data.
struct RoomLayer {
    std::string name;
    int32_t id = 0;
    int32_t kind = 2;
    int32_t depth = 0;
    float xOffset = 0, yOffset = 0, hSpeed = 0, vSpeed = 0;
    bool visible = true;
    bool effectEnabled = false;
    std::string effectType;
    std::vector<RoomLayerEffectProperty> effectProperties;
    std::vector<int32_t> instances;
    RoomLayerBackground background;
    std::vector<RoomLayerTile> tiles;
    std::vector<RoomLayerSprite> sprites;
    std::vector<RoomLayerSequence> sequences;
    std::vector<RoomLayerParticle> particles;
    std::vector<RoomLayerText> texts;
    RoomLayerTilemap tilemap;
};

// A room entry. Physics fields are read from bytecode version 6; layers from format 2, the
// sequence list (sequence indices the room places on a layer of its own) from format 3.
struct RoomRecord {
    std::string name;
    std::string caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool drawBackgroundColour = true;
    int32_t creationCode = -1;
    uint16_t flags = 0; // 1 views enabled, 2 clear window before views, 4 keep the buffer
    int16_t format = 2;
    bool physics = false;
    float gravityX = 0, gravityY = 10, pixelsToMetres = 0.1f;
    std::vector<RoomView> views;
    std::vector<RoomInstance> instances;
    std::vector<RoomLayer> layers;
    std::vector<int32_t> sequences;
};

} // namespace datafile

namespace datafile {

// A texture-page entry (22 bytes): the rectangle of a page that an image occupies. `page` is
// the index of a page given to AddTexturePage.
struct PageEntryRecord {
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0;
    int16_t targetWidth = 0, targetHeight = 0;
    int16_t frameWidth = 0, frameHeight = 0;
    int16_t page = 0;
};

// A texture page (28-byte record). An empty image writes data offset 0: the page then lives in
// a texture-group file.
struct TexturePageRecord {
    uint32_t flags = 0; // bit 0: may be reduced by the texture global scale
    uint32_t mipLevels = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t groupFileNumber = 0;
    std::vector<uint8_t> image; // a PNG, qoif, qoz2 or "RAW " file, written as it is
};

// An embedded image: a name and the index of its page entry (-1 none).
struct EmbeddedImageRecord {
    std::string name;
    int32_t entry = -1;
};

// A texture group. Pages are page indices; the asset lists are written as given.
struct TextureGroupRecord {
    std::string name;
    std::string directory;
    std::string extension = ".png";
    uint32_t loadType = 0; // 0 in the data file, 1 loaded on demand from files
    std::vector<uint32_t> pages;
    std::vector<uint32_t> sprites;
    std::vector<uint32_t> fonts;
    std::vector<uint32_t> tilesets;
};

} // namespace datafile

namespace datafile {

// A background (tileset) entry of 64 bytes and its tile table. The tileset values are written
// always and read by the runner from tileset version 2.
struct BackgroundRecord {
    std::string name;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t entry = -1; // page entry index, -1 none
    int32_t tilesetVersion = 2;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t hSeparator = 0, vSeparator = 0;
    int32_t tileColumns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int32_t maskSprite = -1;
    uint64_t frameTime = 0; // microseconds
    std::vector<uint32_t> tiles; // tileCount x framesPerTile
};

} // namespace datafile

namespace datafile {

// A native extension package: its library files with their functions, and its options.
struct ExtensionFunctionRecord {
    std::string name;         // as scripts call it
    int32_t id = 0;           // index among all extension functions of the file
    int32_t kind = 12;        // 12 cdecl, other stdcall
    int32_t returnType = 2;   // 1 string, 2 real
    std::string externalName; // the library export
    int32_t argumentCount = 0; // -1 any; one type per argument otherwise
    std::vector<int32_t> argumentTypes;
};

struct ExtensionFileRecord {
    std::string fileName;
    std::string finalFunction;
    std::string initFunction;
    int32_t kind = 1;
    std::vector<ExtensionFunctionRecord> functions;
};

struct ExtensionOptionRecord {
    std::string name;
    std::string value; // base64 text
    int32_t kind = 2;  // 0 bool, 1 real, 2 string
};

struct ExtensionPackageRecord {
    std::string folderName;
    std::string name;
    std::string version;
    std::string extra;
    std::vector<std::optional<ExtensionFileRecord>> files; // empty slots written as offset 0
    std::vector<ExtensionOptionRecord> options;
};

} // namespace datafile
