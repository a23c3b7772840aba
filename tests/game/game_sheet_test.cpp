// The game's built data file read back in this process through the runner's own loader, with the
// compiled game linked in, and compared with the game's asset tables (game_sheet_tables.h):
// objects and their events, sprites, sounds, fonts, shaders, curves, rooms and the binding of
// every compiled entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/link/game_link.h"
#include "runner/audio/sounds/audio_chunks.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/loader/code_chunk.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "tests/core/capture_console.h"
#include "tests/game/game_sheet_tables.h"
#include "tests/support/game_load.h"
#include "tools/datafile/shader_glsl.h"

namespace {

// The events the game's objects define, by the suffix of their code entry names.
struct EventName {
    const char* suffix;
    int32_t type;
    // For the collision row this is 103 while the suffix carries an object's name, so the row must
    // be kept in step if that number changes.
    int32_t subtype;
};
const EventName kEventNames[] = {
    {"PreCreate", EVENT_PRE_CREATE, 0}, {"Create", EVENT_CREATE, 0},
    {"Destroy", EVENT_DESTROY, 0},      {"Alarm_0", EVENT_ALARM, 0},
    {"Step", EVENT_STEP, STEP_NORMAL},  {"Collision_obj_player", EVENT_COLLISION, 103},
    {"Other_4", EVENT_OTHER, 4},        {"Other_5", EVENT_OTHER, 5},
    {"Other_7", EVENT_OTHER, 7},        {"Draw", EVENT_DRAW, 0},
    {"Draw_64", EVENT_DRAW, 64},        {"Draw_73", EVENT_DRAW, 73},
    {"CleanUp", EVENT_CLEAN_UP, 0},
};

// Turns a loaded event key back into the suffix used in the tables by trying each row's key. A key
// outside kEventNames still gets a readable text, so an unexpected event shows up as a difference
// between the maps instead of being dropped.
std::string SuffixOf(EventKey key) {
    for (const EventName& e : kEventNames)
        if (Event_Key(e.type, e.subtype) == key) return e.suffix;
    // The type is read from the key's high 32 bits and the subtype from its low 32, so type 3 with
    // subtype 7 prints as "3/7".
    return std::to_string(key >> 32) + "/" + std::to_string(int32_t(key));
}

// The code entry of an object's event: events without a number of their own end in "_0".
std::string EventEntry(const char* object, const std::string& suffix) {
    // The test is for an underscore, not a digit: "Create" becomes "..._Create_0", "Alarm_0" stays
    // as it is, and "Collision_obj_player" gets no "_0" either because its name holds underscores.
    return std::string("lfc_Object_") + object + "_" + suffix +
           (suffix.find('_') == std::string::npos ? "_0" : "");
}

// An object's events, own and inherited, as suffix -> code entry: its own, then each ancestor's
// that a nearer object does not define.
std::map<std::string, std::string> ExpectedEvents(int32_t object) {
    std::map<std::string, std::string> events;
    // Walks from the object up to its ancestors until a negative parent, so the table's parents
    // must be valid rows and form no cycle.
    for (int32_t o = object; o >= 0; o = sheet::kObjects[o].parent) {
        std::istringstream words(sheet::kObjects[o].events);
        // The events cell is a list of suffixes split at white space; an empty cell adds nothing.
        // emplace keeps an entry already there, which is what lets the nearer object's event win
        // over its ancestor's.
        for (std::string suffix; words >> suffix;)
            events.emplace(suffix, EventEntry(sheet::kObjects[o].name, suffix));
    }
    return events;
}

// Reads just this object's own event map and does not climb to its parent. As ExpectedEvents
// includes inherited events, the comparison also demands that loading has put those into the
// child's map.
std::map<std::string, std::string> LoadedEvents(CObject* object) {
    std::map<std::string, std::string> events;
    for (auto& entry : object->events) {
        const CCode* code = entry.value->code;
        // A missing code or name becomes a marker text, so an unbound event fails the comparison
        // by name and no null pointer reaches std::string.
        events[SuffixOf(entry.key)] = code && code->name ? code->name : "<no code>";
    }
    return events;
}

// Copies the bytes because the address may be unaligned for a direct read. The value comes out in
// the machine's own byte order, which agrees with WAV's little-endian fields on a little-endian
// machine.
uint32_t U32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

uint16_t U16(const uint8_t* at) {
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

// The format and length of a stored WAV file (its byte count, then the file).
struct WavFacts {
    // The zeros are what a caller sees when the header or a chunk is not found; they fail the
    // format, channel, bit and rate checks of the sound test.
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0, dataBytes = 0;
};
// Walks the RIFF chunks and picks up the "fmt " and "data" facts in whichever order they come,
// skipping other chunks. The caller must pass a non-null pointer to a four-byte size followed by
// that many bytes.
WavFacts ReadWav(const uint8_t* stored) {
    WavFacts wav;
    const uint32_t size = U32(stored);
    const uint8_t* file = stored + 4;
    // The size is compared first, so a file shorter than the 12-byte RIFF header is turned away
    // before its tags are read.
    if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0)
        return wav;
    // Chunks start right after the 12-byte header, and each needs 8 bytes for its tag and length.
    for (uint32_t at = 12; at + 8 <= size;) {
        const uint32_t length = U32(file + at + 4);
        // 24 is the 8-byte chunk header plus the 16 bytes of the basic format block. The sample
        // width is its last field, at offset 22, so the whole block must lie within the file.
        if (std::memcmp(file + at, "fmt ", 4) == 0 && length >= 16 && at + 24 <= size) {
            wav.format = U16(file + at + 8);
            wav.channels = U16(file + at + 10);
            wav.rate = U32(file + at + 12);
            wav.bits = U16(file + at + 22);
        } else if (std::memcmp(file + at, "data", 4) == 0) {
            // This is the length the chunk declares; the samples themselves are not read.
            wav.dataBytes = length;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a chunk of 5 bytes
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return wav;
}

// A file that cannot be opened gives an empty vector, the same as an empty file; SetUpTestSuite
// treats both as unreadable.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// The first bytes of a file, fewer when it is shorter.
std::vector<uint8_t> ReadHead(const std::string& path, size_t count) {
    std::vector<uint8_t> head(count);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(count));
    // gcount is the number of bytes really read, so a short file is cut to its length and a
    // missing one gives an empty vector. Callers must check the size before indexing.
    head.resize(size_t(in.gcount()));
    return head;
}

// A reflected variable of either stage by the runner's look-up rule (a leading `_` is accepted).
const ShaderReflection::Variable* FindUniform(const ShaderReflection* stages[2], const char* name) {
    // Stage 0 is searched first, and the callers put the vertex stage there, so a uniform declared
    // in both is measured in the vertex stage. The result points into the reflection and lasts no
    // longer than it does.
    for (int i = 0; i < 2; ++i)
        for (const ShaderReflection::Variable& v : stages[i]->variables)
            if (!std::strcmp(v.name, name) || (v.name[0] == '_' && !std::strcmp(v.name + 1, name)))
                return &v;
    return nullptr;
}

bool HasSampler(const ShaderReflection* stages[2], const char* name) {
    // A sampler may be listed under its plain name or with this prefix, so "lf_BaseTexture" is
    // also found as "sampler__lf_BaseTexture".
    const std::string prefixed = std::string("sampler__") + name;
    for (int i = 0; i < 2; ++i)
        for (const ShaderReflection::Sampler& s : stages[i]->samplers)
            if (name == std::string(s.name) || prefixed == s.name) return true;
    return false;
}

std::string RoomCode(const char* room, int32_t number, const char* event) {
    if (number < 0) return "<none>";
    return std::string("lfc_RoomCC_") + room + "_" + std::to_string(number) + "_" + event;
}

std::string UnitName(int32_t position) {
    const CCode* code = Code_Get(position);
    return !code ? "<none>" : code->name ? code->name : "<unnamed>";
}

// The data file is loaded once for all the tests: none of them changes it.
class GameSheetTest : public ::testing::Test {
  protected:
    // Leaves its outcome in the two static members, because no fixture object exists yet. Each way
    // of failing leaves s_loaded false and the reason in s_console.text, which SetUp then reports
    // for every test.
    static void SetUpTestSuite() {
        const std::vector<uint8_t> file = ReadFile(GAME_DATA_FILE);
        if (file.empty()) {
            s_console.text = "cannot read " GAME_DATA_FILE "\n";
            return;
        }
        // Both swaps are locals that live until this function returns, so the runner's and the
        // start-up messages of the whole load are gathered in one text. The binding test searches
        // that text afterwards.
        ConsoleSwap runner(RunnerConsole, &s_console);
        ConsoleSwap startup(StartupConsole, &s_console);
        // Any error is caught and told by SetUp: escaping the suite's set-up, it would only skip
        // the tests.
        try {
            s_loaded = TestGame_Load(file, CodeLink_Fill);
        } catch (const std::exception& e) {
            // Appended, not assigned, so what the console said before the error stays in the
            // report.
            s_console.text += e.what();
        }
    }

    // Runs after a failed load as well, because SetUpTestSuite returns normally in that case.
    // Anything added here must therefore cope with tables that were filled partly or not at all.
    static void TearDownTestSuite() {
        AnimCurveManager_Clear();
        Audio_FreeSoundChunks();
        Shader_FreeAll();
        GR_Text_Shutdown();
        Font_Shutdown();
        GR_Texture_FreeAll();
        Sprite_FreeAll();
        TestGame_Unload();
        Loader_ForgetImage();
        GC_Shutdown();
        Function_FreeAll();
    }

    // A fatal failure in SetUp keeps the test body from running, so the tests can use the loaded
    // tables without checking the load themselves.
    void SetUp() override { ASSERT_TRUE(s_loaded) << s_console.text; }

    static CaptureConsole s_console;
    static bool s_loaded;
};

CaptureConsole GameSheetTest::s_console;
bool GameSheetTest::s_loaded = false;

TEST_F(GameSheetTest, ObjectsHaveTheirParentsSpritesFlagsAndEventEntries) {
    const auto count = int32_t(std::size(sheet::kObjects));
    // Dense: the runner's internal object comes right after the game's last one.
    EXPECT_EQ(g_InternalObjectIndex, count);
    for (int32_t i = 0; i < count; ++i) {
        const sheet::Object& want = sheet::kObjects[i];
        SCOPED_TRACE(std::to_string(i) + " " + want.name);
        CObject* o = Object_Get(i);
        // Fatal because the next lines dereference the object; it ends the whole test, so later
        // objects go unchecked.
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->name, want.name);
        EXPECT_EQ(o->parentIndex, want.parent);
        EXPECT_EQ(o->spriteIndex, want.sprite);
        EXPECT_EQ(o->HasFlag(OBJECT_PERSISTENT), want.persistent);
        EXPECT_TRUE(o->HasFlag(OBJECT_VISIBLE));
        EXPECT_FALSE(o->HasFlag(OBJECT_SOLID));
        EXPECT_EQ(o->depth, 0);
        // Whole maps are compared, so a missing event, an extra one and one bound to the wrong
        // entry all fail.
        EXPECT_EQ(LoadedEvents(o), ExpectedEvents(i));
    }
}

TEST_F(GameSheetTest, SpritesHaveTheirSizesFramesOriginsBoxesSpeedsAndSlices) {
    std::vector<int32_t> want, have;
    // A row without a name stands for an unused slot. The vectors are compared in order, so the
    // runner must list its slots in ascending order and leave the same gaps.
    for (int32_t i = 0; i < int32_t(std::size(sheet::kSprites)); ++i)
        if (sheet::kSprites[i].name) want.push_back(i);
    Sprite_ListIndices(have);
    EXPECT_EQ(have, want) << "the sprite slots in use";

    for (int32_t i : want) {
        const sheet::Sprite& row = sheet::kSprites[i];
        SCOPED_TRACE(std::to_string(i) + " " + row.name);
        const CSprite* s = Sprite_Get(i);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(Sprite_GetName(i), row.name);
        EXPECT_EQ(s->width, row.width);
        EXPECT_EQ(s->height, row.height);
        EXPECT_EQ(s->frameCount, row.frames);
        // A negative xOrigin marks a row that states no origin, and then neither coordinate is
        // checked.
        if (row.xOrigin >= 0) {
            EXPECT_EQ(s->xOrigin, row.xOrigin);
            EXPECT_EQ(s->yOrigin, row.yOrigin);
        }
        EXPECT_EQ(s->collisionKind, SPRITE_COLLISION_RECTANGLE);
        const bool whole = row.mask.left < 0;
        // A negative left edge in the table means the box is the full image. Edges are inclusive,
        // so a sprite 64 wide has its right edge at 63.
        const sheet::Box box = whole ? sheet::Box{0, 0, row.width - 1, row.height - 1} : row.mask;
        EXPECT_EQ(s->bboxMode, whole ? BBOX_MODE_FULL_IMAGE : BBOX_MODE_MANUAL);
        EXPECT_EQ(s->bboxLeft, float(box.left));
        EXPECT_EQ(s->bboxTop, float(box.top));
        EXPECT_EQ(s->bboxRight, float(box.right));
        EXPECT_EQ(s->bboxBottom, float(box.bottom));

        // A sprite without a row in kSpriteSpeeds is expected to have speed 0, not to be skipped.
        float fps = 0;
        for (const sheet::SpriteSpeed& speed : sheet::kSpriteSpeeds)
            if (speed.sprite == i) fps = speed.fps;
        EXPECT_EQ(s->playbackSpeed, fps);
        EXPECT_EQ(s->playbackSpeedType, 0);

        // -1 stands for no nine-slice, which keeps a border of 0 usable as a real slice.
        int32_t border = -1;
        for (const sheet::NineSlice& slice : sheet::kNineSlices)
            if (slice.sprite == i) border = slice.border;
        // Fatal on a mismatch, since the block below reads nineSlice whenever the table gives a
        // border.
        ASSERT_EQ(s->HasNineSlice(), border >= 0);
        if (border >= 0) {
            EXPECT_EQ(s->nineSlice->left, border);
            EXPECT_EQ(s->nineSlice->top, border);
            EXPECT_EQ(s->nineSlice->right, border);
            EXPECT_EQ(s->nineSlice->bottom, border);
        }
    }
}

TEST_F(GameSheetTest, SoundsAreStreamedOggMusicAndMonoWavEffectsOfTheirLengths) {
    const auto count = int32_t(std::size(sheet::kSounds));
    EXPECT_EQ(Audio_Tables().assets.size(), size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const sheet::Sound& want = sheet::kSounds[i];
        SCOPED_TRACE(std::to_string(i) + " " + want.name);
        const SoundAsset* a = Audio_GetSound(i);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->name, want.name);
        EXPECT_EQ(a->groupId, 0);
        EXPECT_EQ(a->gain.current, 1.0f);
        if (i == sheet::kMusic) {
            EXPECT_TRUE(a->streamed);
            // For the music the table's seconds are a lower bound; the effects below are held to a
            // tolerance on both sides.
            EXPECT_GE(a->length, want.seconds);
            // A streamed sound is read from its file beside the data file.
            const std::string file = std::string(want.name) + ".ogg";
            // Checked first because the subtraction below would wrap round for a shorter path and
            // make substr throw.
            ASSERT_GE(a->filePath.size(), file.size());
            EXPECT_EQ(a->filePath.substr(a->filePath.size() - file.size()), file);
            std::string folder = GAME_DATA_FILE;
            // Keeps everything up to and including the last slash. Without a slash, npos + 1 is 0,
            // the whole text is erased and the file is looked for in the current folder.
            folder.erase(folder.find_last_of('/') + 1);
            // 35 bytes reach the end of the Vorbis signature: the first Ogg page has a 27-byte
            // header and a one-byte segment table, so its packet starts at 28, and the signature
            // takes 7.
            const std::vector<uint8_t> ogg = ReadHead(folder + file, 35);
            ASSERT_GE(ogg.size(), 35u) << folder + file;
            EXPECT_EQ(std::memcmp(ogg.data(), "OggS", 4), 0);
            EXPECT_EQ(std::memcmp(ogg.data() + 28, "\x01vorbis", 7), 0);
            // The music is streamed from its own file, so the checks of embedded WAV data below do
            // not apply to it.
            continue;
        }
        EXPECT_FALSE(a->streamed || a->compressed || a->decompressOnLoad);
        ASSERT_NE(a->encodedData, nullptr);
        const WavFacts wav = ReadWav(a->encodedData);
        EXPECT_EQ(wav.format, 1) << "PCM";
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.rate, 44100u);
        // Mono 16-bit samples take 2 bytes each, so 88200 bytes are one second.
        const double seconds = double(wav.dataBytes) / (2 * 44100.0);
        // A tenth of the length plus a fixed 0.01 s, so very short effects keep some room: 0.5 s
        // allows 0.06 s either way.
        EXPECT_NEAR(seconds, want.seconds, 0.1 * want.seconds + 0.01);
        EXPECT_NEAR(a->length, seconds, 0.001);
    }
}

TEST_F(GameSheetTest, FontsCoverAsciiAndShadersDeclareEveryUniformTheGameSets) {
    std::vector<int32_t> fonts;
    Font_GetIds(&fonts);
    EXPECT_EQ(fonts.size(), std::size(sheet::kFonts));
    for (int32_t i = 0; i < int32_t(std::size(sheet::kFonts)); ++i) {
        SCOPED_TRACE(sheet::kFonts[i].name);
        CFontLF* font = Font_Get(i);
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(Font_GetName(i), sheet::kFonts[i].name);
        EXPECT_EQ(font->GetSize(), sheet::kFonts[i].size);
        // 32 to 126 are the printable ASCII characters; a negative glyph index means the font
        // lacks the character.
        for (uint32_t c = 32; c <= 126; ++c)
            EXPECT_GE(font->FindGlyph(c), 0) << "character " << c;
    }

    const auto shaders = int32_t(std::size(sheet::kShaders));
    ASSERT_EQ(Shader_Count(), shaders);
    // Sized once: a reflection owns its names and is not copied.
    std::vector<ShaderReflection> vertex(std::size(sheet::kShaders)), pixel(vertex.size());
    for (int32_t i = 0; i < shaders; ++i) {
        SCOPED_TRACE(sheet::kShaders[i]);
        EXPECT_STREQ(Shader_GetName(i), sheet::kShaders[i]);
        const ShaderRecord* record = Shader_Get(i);
        ASSERT_NE(record, nullptr);
        // Fatal so that the uniform checks after this loop find both reflections of every shader
        // filled in.
        ASSERT_TRUE(ShaderBlob_Reflect(record->vertex, record->vertexAvailable, vertex[size_t(i)]));
        ASSERT_TRUE(ShaderBlob_Reflect(record->pixel, record->pixelAvailable, pixel[size_t(i)]));
        const ShaderReflection* stages[2] = {&vertex[size_t(i)], &pixel[size_t(i)]};
        // The runner's own uniforms for sprite and surface drawing.
        EXPECT_TRUE(HasSampler(stages, "lf_BaseTexture"));
        const ShaderReflection::Variable* matrices = FindUniform(stages, "lf_Matrices");
        ASSERT_NE(matrices, nullptr);
        EXPECT_EQ(matrices->columns * matrices->rows, 16);
        // The matrices are one array of 4 x 4 elements, and a longer array than five is accepted.
        EXPECT_GE(matrices->elements, 5);
    }
    for (const sheet::Uniform& want : sheet::kUniforms) {
        SCOPED_TRACE(std::string(sheet::kShaders[want.shader]) + " " + want.name);
        const size_t i = size_t(want.shader);
        const ShaderReflection* stages[2] = {&vertex[i], &pixel[i]};
        const ShaderReflection::Variable* v = FindUniform(stages, want.name);
        ASSERT_NE(v, nullptr);
        // The product ignores the layout: three components match whether they are reflected as 3 x
        // 1 or 1 x 3.
        EXPECT_EQ(v->columns * v->rows, want.components);
        EXPECT_GE(v->elements, want.elements);
        // Compares both ways: an integer uniform declared as float fails, and so does the reverse.
        EXPECT_EQ(v->type == datafile::SHADER_TYPE_INT, want.integer);
    }
}

TEST_F(GameSheetTest, CurvesHaveTheirChannelTypesAndPoints) {
    const auto count = int32_t(std::size(sheet::kCurves));
    // No curve may exist just past the table's last row, which catches a curve added to the data
    // but not to the table.
    EXPECT_FALSE(AnimCurve_Exists(count));
    for (int32_t i = 0; i < count; ++i) {
        const sheet::Curve& want = sheet::kCurves[i];
        SCOPED_TRACE(want.name);
        CAnimCurve* curve = AnimCurveManager_Get(i);
        ASSERT_NE(curve, nullptr);
        EXPECT_STREQ(AnimCurve_GetName(i), want.name);
        ASSERT_FALSE(curve->channels.empty());
        // The first channel is the one compared; further channels would go unnoticed.
        const CAnimCurveChannel* channel = curve->channels[0];
        EXPECT_EQ(channel->type, want.smooth ? ANIMCURVE_SMOOTH : ANIMCURVE_LINEAR);
        ASSERT_EQ(channel->points.size(), want.points.size());
        for (size_t p = 0; p < want.points.size(); ++p) {
            EXPECT_FLOAT_EQ(channel->points[p]->posx, want.points[p].x) << "point " << p;
            EXPECT_FLOAT_EQ(channel->points[p]->value, want.points[p].y) << "point " << p;
        }
    }
}

TEST_F(GameSheetTest, RoomsHaveTheirSizesViewsLayersAndPlacedInstances) {
    // The play order is written out here, so adding or reordering rooms means changing this list
    // as well as the table.
    EXPECT_EQ(Room_Order(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(g_GameHeader.gameSpeed, 60.0f);
    EXPECT_EQ(Room_Number(), int32_t(std::size(sheet::kRooms)));
    for (int32_t i = 0; i < int32_t(std::size(sheet::kRooms)); ++i) {
        const sheet::Room& want = sheet::kRooms[i];
        SCOPED_TRACE(want.name);
        const CRoom* room = Room_Data(i);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->name, want.name);
        EXPECT_EQ(room->width, want.width);
        EXPECT_EQ(room->height, want.height);
        EXPECT_EQ(room->speed, 60);
        EXPECT_FALSE(room->persistent);
        // The mask drops the top byte, so just the three colour bytes have to be black.
        EXPECT_EQ(room->colour & 0xFFFFFF, 0u);
        EXPECT_EQ(room->viewsEnabled, want.view);
        const CView& view = room->views[0];
        EXPECT_EQ(view.visible, want.view);
        // Where the table has no view, the view's numbers are left unchecked.
        if (want.view) {
            EXPECT_EQ(view.viewX, 0.0f);
            EXPECT_EQ(view.viewY, 0.0f);
            EXPECT_EQ(view.viewWidth, 1920.0f);
            EXPECT_EQ(view.viewHeight, 1080.0f);
            EXPECT_EQ(view.portX, 0);
            EXPECT_EQ(view.portY, 0);
            EXPECT_EQ(view.portWidth, 1920);
            EXPECT_EQ(view.portHeight, 1080);
        }

        // Layers nearest first; every element places an instance.
        std::vector<std::pair<std::string, int32_t>> layers, wantLayers;
        // Instance id to layer name, gathered while walking the layers and used below to check
        // where each placed record ended up.
        std::map<int32_t, std::string> layerOf;
        for (const CLayer* layer = room->layers->list.first; layer; layer = layer->next) {
            layers.emplace_back(layer->name ? layer->name : "", layer->depth);
            for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
                EXPECT_EQ(e->kind, LAYER_ELEMENT_INSTANCE) << "on " << layers.back().first;
                // Checked again because EXPECT_EQ does not stop the test, and the cast is valid
                // for instance elements alone.
                if (e->kind == LAYER_ELEMENT_INSTANCE)
                    layerOf[static_cast<const CLayerInstanceElement*>(e)->instanceId] =
                        layers.back().first;
            }
        }
        for (const sheet::Layer& layer : want.layers)
            wantLayers.emplace_back(layer.name, layer.depth);
        // Nearest means smallest depth. std::sort does not keep the order of equal elements, so
        // the layers of a room need distinct depths in the table for this comparison to be
        // dependable.
        std::sort(wantLayers.begin(), wantLayers.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_EQ(layers, wantLayers);

        ASSERT_EQ(room->records.size(), want.instances.size());
        for (size_t n = 0; n < want.instances.size(); ++n) {
            const sheet::Instance& place = want.instances[n];
            const RoomInstanceRecord& record = *room->records[n];
            SCOPED_TRACE("instance " + std::to_string(n));
            EXPECT_EQ(record.objectIndex, place.object);
            EXPECT_EQ(record.x, place.x);
            EXPECT_EQ(record.y, place.y);
            // An id found on no layer yields an empty string from operator[], which differs from a
            // named layer and fails here.
            EXPECT_EQ(layerOf[record.id], place.layer);
            EXPECT_EQ(UnitName(record.creationCode), RoomCode(want.name, place.create, "Create"));
            EXPECT_EQ(UnitName(record.preCreateCode),
                      RoomCode(want.name, place.preCreate, "PreCreate"));
        }
    }
}

TEST_F(GameSheetTest, EveryCompiledEntryIsBoundWithoutComplaint) {
    // Searches what was captured during the shared load, so it depends on SetUpTestSuite having
    // swapped both consoles.
    EXPECT_EQ(s_console.text.find("does not exist"), std::string::npos) << s_console.text;
    EXPECT_EQ(s_console.text.find("Unable to find function"), std::string::npos) << s_console.text;
    // The data file's code entries are the compiled game's table, row by row.
    EXPECT_EQ(g_GameCodeEntryCount, 695);
    ASSERT_EQ(g_Bytecode.codeEntries.size(), size_t(g_GameCodeEntryCount));
    for (int32_t row = 0; row < g_GameCodeEntryCount; ++row)
        EXPECT_STREQ(g_Bytecode.codeEntries[size_t(row)].name, g_GameCodeEntries[row].name)
            << "row " << row;
}

} // namespace
