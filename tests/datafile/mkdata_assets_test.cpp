// mkdata building a game from asset files: a description that uses every asset statement is
// built by the real mkdata from PNG, WAV, Ogg and TrueType files written by Python, and read back
// through the runner's loader with a compiled code table of the entries' names. Descriptions
// naming a bad asset fail with the line and the reason, and leave the output as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "runner/audio/sounds/audio_chunks.h"
#include "runner/audio/sounds/audio_group.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/core/system/code_link.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/images/image_png.h"
#include "runner/gfx/pages/texture_chunks.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/events/event.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/support/game_load.h"
#include "tests/support/python_run.h"

// Runs the mkdata program on text descriptions and checks the data file it writes by loading it
// with the runner's own loader. MakeAssets runs make_assets.py once per process for the source
// files and font facts. MkdataAssetsTest builds the data file once, in SetUpTestSuite, and loads
// it anew for each test, with FillCodeTable supplying the code entries. The tests look assets up
// by slot and compare them with the sources. The failure test runs mkdata on short bad
// descriptions instead and looks at the exit status, the error text and the old output.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Has to equal the 20 on the fnt_main line of kDescription: make_assets.py measures the face at
// this size, and the font test compares mkdata's glyphs with those facts.
constexpr int kFontPixels = 20;

// The compiled table: row 0 from a `code` line, the others from the entries file in order.
const char* const kCodeNames[] = {
    "lfc_Script_first",
    "lfc_Object_obj_mover_PreCreate_0",
    "lfc_Object_obj_mover_Create_0",
    "lfc_Object_obj_mover_Step_0",
    "lfc_Object_obj_mover_Alarm_0",
    "lfc_Object_obj_mover_Other_4",
    "lfc_Object_obj_mover_Draw_64",
    "lfc_Object_obj_mover_Collision_obj_target",
    "lfc_RoomCC_rm_world_0_Create",
    "lfc_RoomCC_rm_world_1_PreCreate",
    "lfc_RoomCC_rm_world_Create",
};

// The tests find assets by slot, which is the place among the lines of one kind, and "-" uses up a
// slot: spr_strip is 0, spr_grey 2, spr_big 3. Adding or moving a line shifts the numbers the
// tests use. A line may name something listed further down, as obj_mover does with obj_base. FACE
// and BOLD_FACE are replaced by the font paths before the text is written.
const char* const kDescription =
    R"(# Every asset statement, with file names relative to this folder.
header name "Assets"
header speed 60
header rooms 1 0
code lfc_Script_first 0 0
entries entries.txt

sprite spr_strip strip.png 3 3 4 mask 1 0 5 3 speed 20
sprite -
sprite spr_grey grey.png 1 0 0 mask full nineslice 1 2 3 1
sprite spr_big big.png 2 550 1099

sound snd_music music.ogg loop stream
sound -
sound snd_effect effect.wav
sound snd_stereo stereo8.wav
sound snd_embedded music.ogg

font fnt_main FACE 20
font -
font fnt_bold BOLD_FACE 12 bold

object obj_mover spr_strip obj_base persistent depth -5 events PreCreate Create Step Alarm_0 Other_4 Draw_64 Collision_obj_target
object obj_target 3 -1 visible 0 mask spr_grey
object obj_base -1 -1
object obj_old 0 -1 0 0 1

room rm_menu 1920 1080 speed 60 colour 0x102030
layer Instances 0
instance Instances obj_target 0 0
room rm_world 4000 3000 speed 60 persistent code lfc_RoomCC_rm_world_Create
view 1920 1080 0 0 1920 1080
layer Instances 0
layer Renderer -1
layer GUI -100000
instance Instances obj_mover 10 20 create lfc_RoomCC_rm_world_0_Create precreate lfc_RoomCC_rm_world_1_PreCreate
instance GUI 1 30 40
)";

void NoEvent(VVObjectBase*, VVObjectBase*) {}

// At namespace scope because the record given to the loader still points at this array after
// FillCodeTable has returned.
CodeEntry g_codeEntries[std::size(kCodeNames)];

// Resets the rows on every load, so that nothing stored in them by an earlier load reaches the
// next test. Their order is that of kCodeNames, and obj_old relies on it because it names its code
// by number.
int32_t FillCodeTable(CodeLinkRecord* record) {
    for (size_t i = 0; i < std::size(kCodeNames); ++i) {
        g_codeEntries[i] = CodeEntry{};
        g_codeEntries[i].name = kCodeNames[i];
        g_codeEntries[i].function.event = NoEvent;
    }
    record->codeEntryCount = int32_t(std::size(kCodeNames));
    record->codeEntries = g_codeEntries;
    return 0;
}

// Continues after the inserted text, so a replacement that contains the searched text isn't
// replaced again. The searched text must not be empty: it would be found at every position and the
// loop would not end.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.replace(at, what.size(), with), at += with.size();
    return text;
}

// A file that can't be opened gives an empty vector and no error.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs mkdata; its exit status, with what it wrote on standard error.
int RunMkdata(const fs::path& description, const fs::path& output, std::string* errors) {
    // Lies beside the output, so the output's folder must exist before the call.
    const fs::path errorFile = output.parent_path() / "mkdata.stderr";
    // argv needs writable characters, so the paths are copied into strings that live until the
    // child has started.
    std::string program = MKDATA_PATH, in = description.string(), out = output.string();
    char* argv[] = {program.data(), in.data(), out.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Carried out in the child: its standard error goes to the file, while the test's own stays
    // where it is.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    // A failure to start comes back as the return value and not in errno.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *errors = "cannot start mkdata";
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait; without the retry status would stay 0 and read as exit
    // status 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::vector<uint8_t> text = ReadFile(errorFile);
    errors->assign(text.begin(), text.end());
    // A child ended by a signal gives -1, which can't be mistaken for an exit status, as those run
    // from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The asset files and the font facts of make_assets.py, made once per test program.
struct Assets {
    fs::path folder;
    std::string family;
    // In character order from the space: the advance of ch is at ch - 32.
    std::vector<int> advances;
    // Keyed by the two characters of the pair, the first one first. An amount of 0 means that the
    // font must hold no such pair.
    std::map<std::string, int> kerning;
    int aWidth = 0, aRows = 0, aLeft = 0;
    // Row by row from the letter's top, aWidth values to a row.
    std::vector<int> aCoverage;
    std::string error; // make_assets.py's complaint when it failed
};

const Assets& MakeAssets() {
    static Assets assets;
    // A folder that is set marks that this has run. It is set before the script starts, so a
    // failed run isn't repeated and error keeps its reason for each test that asks.
    if (!assets.folder.empty()) return assets;
    // The process id keeps test programs that run at the same time apart.
    assets.folder = fs::path(testing::TempDir()) / ("mkdata_assets_" + std::to_string(getpid()));
    fs::create_directories(assets.folder);
    std::string output, error;
    if (!Python_Run(TEST_SOURCE_DIR "/make_assets.py",
                    {assets.folder.string(), kFace, std::to_string(kFontPixels)}, &output, &error))
        assets.error = "make_assets.py failed: " + error;
    std::istringstream lines(output);
    // One fact a line: a key, then its values. The inner stream ends with the line, which is what
    // stops the loops that read numbers.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "family") {
            // A family name can hold spaces, so the rest of the line is taken, without the blanks
            // after the key.
            std::getline(words >> std::ws, assets.family);
        } else if (key == "advances") {
            for (int v; words >> v;)
                assets.advances.push_back(v);
        } else if (key == "kerning") {
            std::string pair;
            words >> pair;
            words >> assets.kerning[pair];
        } else if (key == "A") {
            words >> assets.aWidth >> assets.aRows >> assets.aLeft;
            for (int v; words >> v;)
                assets.aCoverage.push_back(v);
        }
    }
    // Row 0 is left out because the description's own code line gives it. mkdata has to read the
    // names in spite of the blank line and indent before row 5 and the space and carriage return
    // after row 7.
    std::ofstream(assets.folder / "entries.txt") << [] {
        std::string text;
        for (size_t i = 1; i < std::size(kCodeNames); ++i)
            text += std::string(i == 5 ? "\n  " : "") + kCodeNames[i] + (i == 7 ? " \r\n" : "\n");
        return text;
    }();
    return assets;
}

// Removes the asset files when the program ends.
struct RemoveAssets : testing::Environment {
    void TearDown() override {
        std::error_code ignored;
        if (!MakeAssets().folder.empty()) fs::remove_all(MakeAssets().folder, ignored);
    }
};
// GoogleTest takes ownership of the object. It has to be registered before RUN_ALL_TESTS, and an
// initialiser at namespace scope runs early enough.
testing::Environment* const g_removeAssets = testing::AddGlobalTestEnvironment(new RemoveAssets);

struct Pixels {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// A texture page as the runner decodes it.
Pixels PagePixels(int16_t textureId) {
    const TextureRecord* record = GR_Texture_GetEntry(textureId);
    Pixels page;
    // A missing texture gives a page of 0 x 0, which the callers' bounds checks turn into a test
    // failure.
    if (!record || !record->gpu || !record->gpu->imageData) return page;
    const uint8_t* rgba = ReadPNGFromMemory(record->gpu->imageData, record->gpu->imageSize,
                                            &page.width, &page.height, false);
    // Copied before the decoder is freed below, four bytes to a pixel; the pointer isn't used
    // after that.
    if (rgba) page.rgba.assign(rgba, rgba + size_t(page.width) * size_t(page.height) * 4);
    ReadPNG_FreeDecoder();
    return page;
}

// Compares the entry's rectangle of its page with frame `frame` of a strip of raw RGBA pixels.
void ExpectFrame(const TPE* entry, const std::vector<uint8_t>& strip, int32_t stripWidth,
                 int32_t frame, const char* what) {
    ASSERT_NE(entry, nullptr) << what;
    const Pixels page = PagePixels(entry->texture);
    // Both bounds are fatal checks, since the memcmp below reads the page without any of its own.
    ASSERT_GE(page.width, entry->x + entry->width) << what;
    ASSERT_GE(page.height, entry->y + entry->height) << what;
    // Counted and checked once, so a wrong picture gives one message instead of one for each
    // pixel.
    int32_t wrong = 0;
    for (int32_t y = 0; y < entry->height; ++y)
        for (int32_t x = 0; x < entry->width; ++x) {
            const size_t at =
                (size_t(entry->y + y) * size_t(page.width) + size_t(entry->x + x)) * 4;
            // Frames lie side by side: in the 21 wide strip of 7 wide frames, frame 2 starts at
            // column 14 and its pixel x 3, y 1 is at (1 * 21 + 2 * 7 + 3) * 4 = 152. This needs an
            // entry that covers the whole frame, as the frame's start is worked out from the
            // entry's width.
            const size_t from =
                (size_t(y) * size_t(stripWidth) + size_t(frame * entry->width + x)) * 4;
            wrong += std::memcmp(&page.rgba[at], &strip[from], 4) != 0;
        }
    EXPECT_EQ(wrong, 0) << what << ": pixels that differ from the source";
}

// The assets are made and built once; each test checks that went well, as a failure in the
// suite's set-up would only skip the tests.
class MkdataAssetsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const Assets& assets = MakeAssets();
        const fs::path description = assets.folder / "game.txt";
        // BOLD_FACE is replaced first because it contains FACE; the other way round it would
        // become BOLD_ followed by the path of the regular face.
        std::ofstream(description)
            << Replace(Replace(kDescription, "BOLD_FACE", kBoldFace), "FACE", kFace);
        // Needed before the run, as RunMkdata puts its error file into this folder.
        fs::create_directories(assets.folder / "out");
        s_built = RunMkdata(description, assets.folder / "out" / "data.win", &s_errors) == 0;
    }

    void SetUp() override {
        // Comes before s_built, so that a failure of the script is reported by its own message and
        // not by what mkdata says about the absent files.
        ASSERT_EQ(MakeAssets().error, "");
        ASSERT_TRUE(s_built) << s_errors;
        file = ReadFile(MakeAssets().folder / "out" / "data.win");
        ASSERT_TRUE(TestGame_Load(file, FillCodeTable));
        m_loaded = true;
    }

    void TearDown() override {
        // GoogleTest runs TearDown after a failed SetUp too, and then there is no loaded game to
        // free.
        if (!m_loaded) return;
        Sprite_FreeAll();
        Font_Shutdown();
        Audio_FreeSoundChunks();
        GR_Texture_FreeAll();
        TestGame_Unload();
        Loader_ForgetImage();
    }

    // A member and not a local of SetUp, so that the bytes given to the loader outlive the loaded
    // game.
    std::vector<uint8_t> file;

  private:
    static inline bool s_built = false;
    static inline std::string s_errors;
    bool m_loaded = false;
};

TEST_F(MkdataAssetsTest, SpritesKeepTheirFramesBoxesAndPixels) {
    const fs::path folder = MakeAssets().folder;
    const CSprite* strip = Sprite_Get(0);
    ASSERT_NE(strip, nullptr);
    EXPECT_STREQ(Sprite_GetName(0), "spr_strip");
    EXPECT_EQ(strip->width, 7);
    EXPECT_EQ(strip->height, 5);
    EXPECT_EQ(strip->frameCount, 3);
    EXPECT_EQ(strip->xOrigin, 3);
    EXPECT_EQ(strip->yOrigin, 4);
    EXPECT_EQ(strip->bboxMode, BBOX_MODE_MANUAL);
    // The mask numbers are left, top, right and bottom, with the last two inclusive: right 5 in a
    // frame 7 wide leaves column 6 out.
    EXPECT_EQ(strip->bboxLeft, 1);
    EXPECT_EQ(strip->bboxTop, 0);
    EXPECT_EQ(strip->bboxRight, 5);
    EXPECT_EQ(strip->bboxBottom, 3);
    EXPECT_EQ(strip->collisionKind, SPRITE_COLLISION_RECTANGLE);
    EXPECT_EQ(strip->maskCount, 0);
    EXPECT_FLOAT_EQ(strip->playbackSpeed, 20.0f);
    EXPECT_EQ(strip->playbackSpeedType, 0);
    EXPECT_EQ(strip->nineSlice, nullptr);
    const std::vector<uint8_t> stripPixels = ReadFile(folder / "strip.rgba");
    for (int32_t f = 0; f < 3; ++f)
        ExpectFrame(strip->frameTPEs[size_t(f)], stripPixels, 21, f, "strip frame");

    EXPECT_FALSE(Sprite_Exists(1));

    const CSprite* grey = Sprite_Get(2);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->bboxMode, BBOX_MODE_FULL_IMAGE);
    // For a full mask the edges come from the picture, which is 6 wide, so its last column is 5.
    EXPECT_EQ(grey->bboxRight, 5);
    EXPECT_EQ(grey->bboxBottom, 3);
    EXPECT_FLOAT_EQ(grey->playbackSpeed, 0.0f);
    ASSERT_NE(grey->nineSlice, nullptr);
    EXPECT_TRUE(grey->nineSlice->enabled);
    EXPECT_EQ(grey->nineSlice->left, 1);
    EXPECT_EQ(grey->nineSlice->top, 2);
    EXPECT_EQ(grey->nineSlice->right, 3);
    EXPECT_EQ(grey->nineSlice->bottom, 1);
    ExpectFrame(grey->frameTPEs[0], ReadFile(folder / "grey.rgba"), 6, 0, "grey frame");

    // Two frames too large to share a page land on two pages.
    const CSprite* big = Sprite_Get(3);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->frameCount, 2);
    EXPECT_EQ(big->xOrigin, 550);
    EXPECT_EQ(big->yOrigin, 1099);
    EXPECT_NE(big->frameTPEs[0]->texture, big->frameTPEs[1]->texture);
    const std::vector<uint8_t> bigPixels = ReadFile(folder / "big.rgba");
    // The raw strip is 2200 wide for two frames, so frame 1 starts at column 1100.
    ExpectFrame(big->frameTPEs[0], bigPixels, 2200, 0, "big frame 0");
    ExpectFrame(big->frameTPEs[1], bigPixels, 2200, 1, "big frame 1");
}

TEST_F(MkdataAssetsTest, SoundsAreEmbeddedOrStreamedFromBesideTheFile) {
    const fs::path folder = MakeAssets().folder;
    EXPECT_EQ(VVAL_GroupGetName(0), "audiogroup_default");
    const SoundAsset* music = Audio_GetSound(0);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->name, "snd_music");
    EXPECT_TRUE(music->streamed);
    // A streamed sound has no bytes in the data file but a path to its own file. mkdata must have
    // copied music.ogg next to its output, which the comparison below checks.
    EXPECT_EQ(music->encodedData, nullptr);
    EXPECT_EQ(fs::path(music->filePath).filename(), "music.ogg");
    EXPECT_FLOAT_EQ(music->length, 1.5f);
    EXPECT_EQ(music->groupId, 0);
    EXPECT_EQ(ReadFile(folder / "out" / "music.ogg"), ReadFile(folder / "music.ogg"));
    // The slot that "sound -" uses up holds an asset of this name, whereas a skipped sprite or
    // font doesn't exist at all.
    EXPECT_EQ(Audio_GetSound(1)->name, "unused");

    // An embedded block is the whole source file after its byte count.
    struct Embedded {
        int32_t slot;
        const char* name;
        const char* file;
        float length;
        bool compressed;
    } embedded[] = {{2, "snd_effect", "effect.wav", 0.1f, false},
                    {3, "snd_stereo", "stereo8.wav", 0.5f, false},
                    {4, "snd_embedded", "music.ogg", 1.5f, true}};
    for (const Embedded& e : embedded) {
        const SoundAsset* sound = Audio_GetSound(e.slot);
        ASSERT_NE(sound, nullptr) << e.name;
        EXPECT_EQ(sound->name, e.name);
        EXPECT_FALSE(sound->streamed) << e.name;
        // Slot 4 is the same music.ogg as slot 0, but its line lacks the word stream, so the file
        // is embedded and marked compressed. The WAV files aren't marked.
        EXPECT_EQ(bool(sound->compressed), e.compressed) << e.name;
        EXPECT_FLOAT_EQ(sound->length, e.length) << e.name;
        EXPECT_FLOAT_EQ(sound->gain.current, 1.0f) << e.name;
        ASSERT_NE(sound->encodedData, nullptr) << e.name;
        const std::vector<uint8_t> source = ReadFile(folder / e.file);
        uint32_t size;
        std::memcpy(&size, sound->encodedData, 4);
        // Fatal on a mismatch, as the memcmp below could otherwise run past the end of source.
        ASSERT_EQ(size, source.size()) << e.name;
        EXPECT_EQ(std::memcmp(sound->encodedData + 4, source.data(), size), 0) << e.name;
    }
}

TEST_F(MkdataAssetsTest, FontsHoldEveryPrintableCharacterAsFreeTypeRendersIt) {
    const Assets& assets = MakeAssets();
    EXPECT_STREQ(Font_GetName(0), "fnt_main");
    EXPECT_FALSE(Font_Exists(1));
    CFontLF* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetName(), assets.family);
    EXPECT_FALSE(font->IsBold());
    EXPECT_EQ(font->GetFirst(), 32u);
    EXPECT_EQ(font->GetLast(), 126);
    EXPECT_EQ(font->antialias, 2);
    // From 32 to 126 inclusive is 126 - 32 + 1 = 95 characters. The advances are counted too
    // before the loop indexes them: 'A', 65, is at 33.
    ASSERT_EQ(font->glyphCount, 95);
    ASSERT_EQ(assets.advances.size(), 95u);
    for (uint32_t ch = 32; ch <= 126; ++ch) {
        const FontGlyph* glyph = font->GetGlyph(ch, false);
        ASSERT_NE(glyph, nullptr) << ch;
        EXPECT_EQ(glyph->ch, ch);
        EXPECT_EQ(glyph->shift, assets.advances[ch - 32]) << "advance of " << ch;
    }
    for (const auto& [pair, amount] : assets.kerning) {
        const FontKerning* k =
            font->GetKerning(uint32_t(pair[0]), font->GetGlyph(uint32_t(pair[1]), false));
        // An amount of 0 must be stored as no pair at all, and another amount as a pair.
        ASSERT_EQ(k != nullptr, amount != 0) << pair;
        if (k) {
            EXPECT_EQ(k->amount, amount) << pair;
        }
    }

    // "A" on the page: blank rows from the line's top, then FreeType's coverage in white.
    const FontGlyph* a = font->GetGlyph('A', false);
    // Fatal because the glyph's width serves below as the row length of the coverage.
    ASSERT_EQ(a->width, assets.aWidth);
    EXPECT_EQ(a->offset, assets.aLeft);
    ASSERT_GE(a->height, assets.aRows);
    ASSERT_NE(font->pageEntry, nullptr);
    const Pixels page = PagePixels(font->pageEntry->texture);
    // The glyph's rectangle starts at the line's top and the coverage at the letter's first row,
    // so the difference is blank: a height of 19 with 15 rows would give 4.
    const int32_t top = a->height - assets.aRows;
    int32_t wrong = 0;
    for (int32_t y = 0; y < a->height; ++y)
        for (int32_t x = 0; x < a->width; ++x) {
            // The glyph's x and y count from the font's rectangle on the page, so both offsets are
            // added.
            const size_t at = (size_t(font->pageEntry->y + a->y + y) * size_t(page.width) +
                               size_t(font->pageEntry->x + a->x + x)) *
                              4;
            ASSERT_LT(at + 3, page.rgba.size());
            const int expected =
                y < top ? 0 : assets.aCoverage[size_t(y - top) * size_t(a->width) + size_t(x)];
            // Alpha must equal the coverage. Colour matters just where the coverage isn't 0, and
            // there the three bytes ANDed give 255 when each of them is 255.
            wrong += page.rgba[at + 3] != expected ||
                     (expected && (page.rgba[at] & page.rgba[at + 1] & page.rgba[at + 2]) != 255);
        }
    EXPECT_EQ(wrong, 0) << "pixels of A that differ from FreeType's rendering";

    const CFontLF* bold = Font_Get(2);
    ASSERT_NE(bold, nullptr);
    EXPECT_STREQ(Font_GetName(2), "fnt_bold");
    EXPECT_TRUE(bold->IsBold());
    EXPECT_FLOAT_EQ(bold->size, 12.0f);
}

// The code entry an event or placed instance was bound to, by the compiled table's name.
std::string EntryName(const CCode* code) {
    // Code that is absent or bound to no entry gives "(none)", so a failed binding shows up in the
    // comparison instead of crashing the test.
    return code && code->entry ? code->entry->name : "(none)";
}

TEST_F(MkdataAssetsTest, ObjectEventsAreBoundToTheirNamedEntries) {
    const CObject* mover = Object_Get(0);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->spriteIndex, 0);
    EXPECT_EQ(mover->parentIndex, 2); // obj_base, listed after it
    EXPECT_TRUE(mover->HasFlag(OBJECT_PERSISTENT));
    // The object's line doesn't mention visible, so this is the default; obj_target turns it off
    // with visible 0.
    EXPECT_TRUE(mover->HasFlag(OBJECT_VISIBLE));
    EXPECT_EQ(mover->depth, -5);
    // The entry names are put together from the object's name and the event word, and a word
    // without a number gets _0. A collision's subtype is the index of the other object, 1 for
    // obj_target, though the description gives it by name.
    const struct {
        int32_t type, subtype;
        const char* entry;
    } events[] = {
        {EVENT_PRE_CREATE, 0, "lfc_Object_obj_mover_PreCreate_0"},
        {EVENT_CREATE, 0, "lfc_Object_obj_mover_Create_0"},
        {EVENT_STEP, 0, "lfc_Object_obj_mover_Step_0"},
        {EVENT_ALARM, 0, "lfc_Object_obj_mover_Alarm_0"},
        {EVENT_OTHER, 4, "lfc_Object_obj_mover_Other_4"},
        {EVENT_DRAW, 64, "lfc_Object_obj_mover_Draw_64"},
        {EVENT_COLLISION, 1, "lfc_Object_obj_mover_Collision_obj_target"},
    };
    for (const auto& e : events) {
        // The cast serves the lookup; nothing is changed through it.
        CEvent* const* event =
            const_cast<CObject*>(mover)->events.FindPtr(Event_Key(e.type, e.subtype));
        ASSERT_NE(event, nullptr) << e.entry;
        EXPECT_EQ(EntryName((*event)->code), e.entry);
    }

    const CObject* target = Object_Get(1);
    ASSERT_NE(target, nullptr);
    // Given by number in the description: slot 3 is spr_big.
    EXPECT_EQ(target->spriteIndex, 3);
    EXPECT_EQ(target->maskIndex, 2); // spr_grey
    EXPECT_FALSE(target->HasFlag(OBJECT_VISIBLE));
    EXPECT_FALSE(target->HasFlag(OBJECT_PERSISTENT));
    // The old form names its code by row.
    CEvent* const* old = Object_Get(3)->events.FindPtr(Event_Key(EVENT_CREATE, 0));
    ASSERT_NE(old, nullptr);
    // The last number on the line of obj_old is 1, and row 1 of kCodeNames is the PreCreate entry.
    // The create event is bound to it because the number decides and not the entry's name.
    EXPECT_EQ(EntryName((*old)->code), "lfc_Object_obj_mover_PreCreate_0");
}

TEST_F(MkdataAssetsTest, RoomsHaveTheirLayersViewsAndPlacedInstances) {
    EXPECT_FLOAT_EQ(g_GameHeader.gameSpeed, 60.0f);
    // From "header rooms 1 0": rm_world, in slot 1, comes first.
    EXPECT_EQ(g_GameHeader.roomOrder, (std::vector<int32_t>{1, 0}));
    // The three placed instances are numbered from 100001 through both rooms in the order of the
    // description, and this is the last of their ids.
    EXPECT_EQ(g_GameHeader.lastObjectId, 100003u);

    const CRoom* menu = Room_Data(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name, "rm_menu");
    EXPECT_EQ(menu->width, 1920);
    EXPECT_EQ(menu->speed, 60);
    EXPECT_EQ(menu->colour, 0x102030u);
    EXPECT_FALSE(menu->persistent);
    // rm_menu has no view line, and without one views stay off.
    EXPECT_FALSE(menu->viewsEnabled);
    ASSERT_EQ(menu->records.size(), 1u);
    EXPECT_EQ(menu->records[0]->objectIndex, 1); // obj_target, listed after the room
    EXPECT_EQ(menu->records[0]->id, 100001);

    const CRoom* world = Room_Data(1);
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->persistent);
    EXPECT_EQ(world->width, 4000);
    EXPECT_EQ(world->height, 3000);
    EXPECT_EQ(EntryName(world->creationCode), "lfc_RoomCC_rm_world_Create");
    EXPECT_TRUE(world->viewsEnabled);
    // The view line gives the view's width and height, then the port's x, y, width and height.
    const CView& view = world->views[0];
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.viewWidth, 1920.0f);
    EXPECT_EQ(view.viewHeight, 1080.0f);
    EXPECT_EQ(view.portX, 0);
    EXPECT_EQ(view.portWidth, 1920);
    EXPECT_EQ(view.portHeight, 1080);
    EXPECT_FALSE(world->views[1].visible);

    // Layers nearest first, each with the ids of the instances placed on it.
    std::vector<std::pair<std::string, int32_t>> layers;
    std::map<std::string, std::vector<int32_t>> placed;
    for (const CLayer* layer = world->layers->list.first; layer; layer = layer->next) {
        layers.emplace_back(layer->name, layer->depth);
        for (const CLayerElement* e = layer->elements.first; e; e = e->next)
            if (e->kind == LAYER_ELEMENT_INSTANCE)
                placed[layer->name].push_back(
                    static_cast<const CLayerInstanceElement*>(e)->instanceId);
    }
    // The list goes by depth and not by the description, where Instances comes first and GUI last:
    // the smallest depth is the nearest.
    EXPECT_EQ(layers, (std::vector<std::pair<std::string, int32_t>>{
                          {"GUI", -100000}, {"Renderer", -1}, {"Instances", 0}}));
    EXPECT_EQ(placed["Instances"], std::vector<int32_t>{100002});
    EXPECT_EQ(placed["GUI"], std::vector<int32_t>{100003});
    EXPECT_TRUE(placed["Renderer"].empty());

    ASSERT_EQ(world->records.size(), 2u);
    const RoomInstanceRecord& mover = *world->records[0];
    EXPECT_EQ(mover.objectIndex, 0);
    EXPECT_EQ(mover.x, 10);
    EXPECT_EQ(mover.y, 20);
    // The record holds a code index, which Code_Get turns into the code. The instance on GUI names
    // no code, so the same lookup gives null for it below.
    EXPECT_EQ(EntryName(Code_Get(mover.creationCode)), "lfc_RoomCC_rm_world_0_Create");
    EXPECT_EQ(EntryName(Code_Get(mover.preCreateCode)), "lfc_RoomCC_rm_world_1_PreCreate");
    const RoomInstanceRecord& byIndex = *world->records[1];
    EXPECT_EQ(byIndex.objectIndex, 1);
    EXPECT_EQ(byIndex.x, 30);
    EXPECT_EQ(Code_Get(byIndex.creationCode), nullptr);
}

// A description naming a bad asset: mkdata fails with the line and the reason and leaves an
// earlier output as it was.
TEST(MkdataAssetFailures, NameTheLineAndTheReasonAndKeepTheOldOutput) {
    ASSERT_EQ(MakeAssets().error, "");
    const fs::path folder = MakeAssets().folder;
    const std::string path = folder.string();
    const struct {
        const char* description;
        std::string error;
    } cases[] = {
        {"sprite spr_x missing.png 1 0 0", "line 1: cannot read " + path + "/missing.png"},
        {"sprite spr_x cut.png 1 0 0", "line 1: " + path + "/cut.png: "},
        {"sprite spr_x odd.png 3 0 0",
         "line 1: " + path + "/odd.png: its width 16 is not 3 frames of one width"},
        {"sprite spr_x strip.png 3 0 0 mask 0 0 7 4",
         "line 1: the mask is not a box inside the 7 x 5 frame"},
        {"entries entries.txt\nobject obj_mover -1 -1 events Create Destroy",
         "line 2: no code entry named lfc_Object_obj_mover_Destroy_0"},
        {"object obj_x -1 -1 events Jump", "line 1: unknown event: Jump"},
        {"entries entries.txt\n\nobject obj_mover -1 -1 events Collision_obj_target",
         "line 3: no object named obj_target"},
        {"sound snd_x bad.wav", "line 1: " + path + "/bad.wav: no data chunk"},
        {"sound snd_x effect.wav stream",
         "line 1: " + path + "/effect.wav: only Ogg Vorbis files are streamed"},
        {"sprite spr_x strip.png 3 0 0\nsound spr_x effect.wav",
         "line 2: the name spr_x is taken on line 1"},
        {"room rm_x 10 10\ninstance Instances 0 0 0",
         "line 2: the room has no instance layer named Instances"},
    };
    // A folder of its own keeps these runs away from out/data.win, which the fixture's tests load.
    const fs::path output = folder / "failed" / "data.win";
    fs::create_directories(output.parent_path());
    for (const auto& c : cases) {
        std::ofstream(folder / "bad.txt") << c.description << "\n";
        // Written again for each case, so that one run can't affect the next. The temporary
        // streams close at the end of their statements, before mkdata opens the files.
        std::ofstream(output) << "old";
        std::string errors;
        // Exactly 1, so that a crash or a failed start, both -1, doesn't pass for a refusal.
        EXPECT_EQ(RunMkdata(folder / "bad.txt", output, &errors), 1) << c.description;
        // Searched for and not compared whole, as a wanted text may be just the beginning of the
        // message, like the one for cut.png.
        EXPECT_NE(errors.find(c.error), std::string::npos)
            << c.description << "\nwanted: " << c.error << "\ngot: " << errors;
        const std::vector<uint8_t> kept = ReadFile(output);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "old") << c.description;
        EXPECT_FALSE(fs::exists(output.string() + ".part")) << c.description;
    }
}

} // namespace
