// Texture groups and the load manager: dynamic groups whose pages are files in the game folder
// (or the save area), loaded and unloaded as a whole or page by page, synchronously and through
// the per-frame pump with reads and decodes on job workers.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/threads/job_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/gfx/pages/embedded_images.h"
#include "runner/gfx/pages/texture_group_builtins.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/pages/texture_pages.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_draw.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/data/file_area_fixture.h"
#include "tests/gfx/texture_game.h"
#include "tests/support/script_error.h"

#include <gmock/gmock.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using datafile::TextureGroupRecord;
using testing::HasSubstr;

// The file areas of the file tests, kept by a graphics fixture.
struct Areas : FileAreaTest {
    // Google Test leaves TestBody pure virtual, so without this empty body Areas could not be
    // created as a plain member of another fixture. Its SetUp and TearDown are called by hand for
    // the same reason: the framework does not run them for a member.
    void TestBody() override {}
    using FileAreaTest::GameFolder;
    using FileAreaTest::SaveFolder;
    using FileAreaTest::SetUp;
    using FileAreaTest::TearDown;
    using FileAreaTest::WriteFile;
};

// Built from the iterator range, so the zero bytes that fill much of a raw image header stay in
// the string instead of ending it.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Every test here starts from the same three groups. SetUp only fills the writer; a test calls
// Load itself, after it has written the page files it wants, so leaving out WriteGroupFiles is how
// a test gets missing files.
class TextureGroupTest : public TextureGameTest {
  protected:
    // Group 0 "Default" holds page 0 (in the file); group 1 "grp" (files "grp_N.img") holds
    // pages 1 and 2; group 2 "__VV__sys" (files in "sys/") holds page 3. Entry 0 lies on
    // page 1; entry 1 on page 0 is the fallback.
    void SetUp() override {
        // The base set-up comes first because it creates the load manager that the tests then
        // drive.
        TextureGameTest::SetUp();
        areas.SetUp();
        jobs.Init(3);
        g_JobManager = &jobs;
        writer.Header().gameName = "TestGame";
        // Page 0 carries its pixels in the data file. Pages 1 to 3 below have an empty image, so
        // theirs must come from the group files.
        writer.AddTexturePage({0, 0, 2, 2, 0, RawImage(2, 2, {~0u, ~0u, ~0u, ~0u})});
        writer.AddTexturePage({0, 0, 8, 8, 0, {}});
        // The fifth value is the number used in the file name: 1 here leads to grp_1.img, and the
        // 7 of the next page to sys/__VV__sys_7.img. It is separate from the page's index, which
        // is 3 for that last page.
        writer.AddTexturePage({0, 0, 8, 8, 1, {}});
        writer.AddTexturePage({0, 0, 8, 8, 7, {}});
        writer.AddTextureGroup({"Default", "", ".img", 0, {0}, {}, {}, {}});
        // The pages {1, 2} are page indexes, which the loader turns into texture ids. The last
        // list, {2, 3}, holds the tilesets that the tests read back.
        writer.AddTextureGroup({"grp", "", ".img", 1, {1, 2}, {4}, {}, {2, 3}});
        writer.AddTextureGroup({"__VV__sys", "sys", ".img", 1, {3}, {}, {}, {}});
        // The last value is the page an entry lies on: 1 here, and 0 for the next entry. The
        // fallback has to lie on page 0, since that page can be drawn when no group file has been
        // read.
        writer.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 1});
        writer.AddPageEntry({0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0});
        writer.AddEmbeddedImage({"page1", 0});
        writer.AddEmbeddedImage({"fallbacktexture", 1});
    }
    void TearDown() override {
        // The global points at a member of this fixture, so it is cleared before the fixture is
        // destroyed.
        g_JobManager = nullptr;
        TextureGameTest::TearDown();
        areas.TearDown();
    }
    // Writes the group's page files into the game folder.
    void WriteGroupFiles() {
        // The images are 4 x 4 and 4 x 2 while the page records say 8 x 8, so a test that sees the
        // smaller size knows the file was really read.
        Areas::WriteFile(Areas::GameFolder() + "grp_0.img", Bytes(RawImage(4, 4, Pixels(16))));
        Areas::WriteFile(Areas::GameFolder() + "grp_1.img", Bytes(RawImage(4, 2, Pixels(8))));
        Areas::WriteFile(Areas::GameFolder() + "sys/__VV__sys_7.img",
                         Bytes(RawImage(1, 1, Pixels(1))));
    }
    static std::vector<uint32_t> Pixels(size_t n) { return std::vector<uint32_t>(n, 0xFF00FF00); }
    // Goes from page index to texture id to table row. The two numbers differ because the white
    // texture holds id 0: page 1 has id 2.
    TextureRecord* Page(int32_t page) { return GR_Texture_GetEntry(TexturePages_TextureId(page)); }
    // Pumps the manager until the group's status is the one wanted (or a few seconds passed).
    bool PumpUntil(int32_t group, int32_t status) {
        // Each round runs one manager update on this thread, as a frame would. The wanted status
        // alone does not end the wait: both queues must be empty too, so no queued work is left to
        // disturb the next step of the test.
        for (int i = 0; i < 2000; ++i) {
            g_TextureLoadManager->Update();
            if (TextureGroup_GetStatus(group) == status &&
                g_TextureLoadManager->groups.count == 0 &&
                g_TextureLoadManager->textures.count == 0)
                return true;
            // Gives the job workers time to read and decode between updates; 2000 rounds of at
            // least a millisecond make the limit two seconds or more.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A timeout is reported to the caller, which wraps the call in ASSERT_TRUE so that the
        // test stops there.
        return false;
    }

    Areas areas;
    JobManager jobs;
};

// An argument of a built-in call: a number or a text.
struct Arg {
    // A real needs just its value and kind set, while a text is made by RValue_InitString and has
    // to be freed. The destructor runs RValue_Free for both, so an Arg must outlive the call it is
    // passed to.
    Arg(double number) { value.val = number, value.kind = VALUE_REAL; }
    Arg(const char* text) { RValue_InitString(&value, text); }
    ~Arg() { RValue_Free(&value); }
    RValue value{};
};

class TextureGroupBuiltinsTest : public TextureGroupTest {
  protected:
    void SetUp() override {
        TextureGroupTest::SetUp();
        // Every group, as the loader registers them.
        Function_FreeAll();
        // Registration follows the clearing, since Call looks built-ins up by name and needs them
        // in the registry.
        InitLFCFunctions();
    }
    void TearDown() override {
        Function_FreeAll();
        TextureGroupTest::TearDown();
    }
    // Calls the built-in through the registry; the result is the caller's to free.
    void Call(RValue* result, const char* name, std::initializer_list<const Arg*> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<RValue*> pointers;
        // The values stay owned by their Arg objects; only pointers are handed on, with const cast
        // away because the built-in takes plain RValue pointers.
        for (const Arg* a : args)
            pointers.push_back(const_cast<RValue*>(&a->value));
        Builtin_Call(nullptr, nullptr, result, int32_t(pointers.size()), index, pointers.data());
    }
    double Number(const char* name, std::initializer_list<const Arg*> args) {
        RValue result{};
        Call(&result, name, args);
        // The number is copied out before the result is freed. Built-ins that return an array go
        // through Call instead, so that the test can look at the items first.
        const double value = result.val;
        RValue_Free(&result);
        return value;
    }
};

TEST_F(TextureGroupBuiltinsTest, GroupsLoadAndUnloadByName) {
    WriteGroupFiles();
    Load(writer);
    const Arg grp("grp"), defaults("Default"), missing("nothing"), no(0.0);
    EXPECT_EQ(Number("texturegroup_get_status", {&grp}), TEXTURE_GROUP_UNLOADED);
    // The zero asks for a load without upload, so the group stops at LOADED with its images in
    // memory. Without that argument, as in the next load, it goes on to FETCHED.
    EXPECT_EQ(Number("texturegroup_load", {&grp, &no}), 0);
    EXPECT_EQ(Number("texturegroup_get_status", {&grp}), TEXTURE_GROUP_LOADED);
    EXPECT_EQ(Number("texturegroup_load", {&grp}), 0);
    EXPECT_EQ(Number("texturegroup_get_status", {&grp}), TEXTURE_GROUP_FETCHED);
    EXPECT_EQ(Number("texture_is_ready", {&grp}), 1);
    // A flush gives up the uploaded texture but not the image, so the status falls back to LOADED
    // rather than UNLOADED, and the prefetch below can bring it up again.
    Number("texture_flush", {&grp});
    EXPECT_EQ(Number("texture_is_ready", {&grp}), 0);
    EXPECT_EQ(Number("texturegroup_get_status", {&grp}), TEXTURE_GROUP_LOADED);
    Number("texture_prefetch", {&grp});
    EXPECT_EQ(Number("texturegroup_get_status", {&grp}), TEXTURE_GROUP_FETCHED);
    EXPECT_EQ(Number("texturegroup_unload", {&grp}), 0);
    EXPECT_EQ(Number("texturegroup_get_status", {&grp}), TEXTURE_GROUP_UNLOADED);

    // Loading the Default group counts as success because its page is already in the data file,
    // but unloading it is refused.
    EXPECT_EQ(Number("texturegroup_load", {&defaults}), 0);
    EXPECT_EQ(Number("texturegroup_unload", {&defaults}), -1);
    EXPECT_EQ(Number("texturegroup_load", {&missing}), -1);
    EXPECT_EQ(Number("texturegroup_get_status", {&missing}), -1);
    // The load and the status query of the unknown name leave two wordings between them, one with
    // the name in quotes and one without; both begin with texturegroup_load().
    EXPECT_THAT(console.text,
                HasSubstr("texturegroup_load(): Texture group \"nothing\" not found\n"));
    EXPECT_THAT(console.text, HasSubstr("texturegroup_load(): Texture group nothing not found\n"));

    RValue tilesets{};
    Call(&tilesets, "texturegroup_get_tilesets", {&grp});
    ASSERT_EQ(tilesets.Kind(), VALUE_ARRAY);
    ASSERT_EQ(tilesets.pRefArray->length, 2);
    // The group's record lists tilesets {2, 3}, so item 1 is 3.
    EXPECT_EQ(tilesets.pRefArray->Item(1)->val, 3);
    RValue_Free(&tilesets);
}

TEST_F(TextureGroupBuiltinsTest, ListsFixedResultsAndQuietRefusals) {
    WriteGroupFiles();
    Load(writer);
    // The first load of a process names the working folder.
    console.text.clear();
    RValue names{};
    Call(&names, "texturegroup_get_names", {});
    ASSERT_EQ(names.Kind(), VALUE_ARRAY);
    ASSERT_EQ(names.pRefArray->length, 3);
    EXPECT_EQ(std::string(names.pRefArray->Item(2)->pRefString->text), "__VV__sys");
    RValue_Free(&names);
    // The group is called "grp" in the file; the capitals check that names are matched without
    // regard to case.
    const Arg upper("GRP"), missing("nothing"), number(5.0), one(1.0);
    RValue textures{};
    Call(&textures, "texturegroup_get_textures", {&upper});
    ASSERT_EQ(textures.pRefArray->length, 2);
    EXPECT_EQ(textures.pRefArray->Item(0)->val, TexturePages_TextureId(1));
    EXPECT_EQ(textures.pRefArray->Item(1)->val, TexturePages_TextureId(2));
    RValue_Free(&textures);
    RValue sprites{};
    // An unknown name gives an empty array here and prints nothing, unlike the load and unload
    // calls, which answer -1 with a message.
    Call(&sprites, "texturegroup_get_sprites", {&missing});
    EXPECT_EQ(sprites.pRefArray->length, 0);
    RValue_Free(&sprites);
    EXPECT_EQ(console.text, "");
    // A missing argument is a script error, not a -1 answer; ScriptError_Of catches it and hands
    // back its text.
    const std::string needsName = ScriptError_Of([&] { Number("texturegroup_get_textures", {}); });
    EXPECT_THAT(needsName, HasSubstr("texturegroup_get_textures() - needs the name of the "
                                     "texture group"));
    console.text.clear();

    // Non-string names answer -1 without a message; an unknown name is reported.
    EXPECT_EQ(Number("texturegroup_load", {&number}), -1);
    EXPECT_EQ(Number("texturegroup_unload", {&number}), -1);
    EXPECT_EQ(Number("texturegroup_get_status", {&number}), -1);
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(Number("texturegroup_unload", {&missing}), -1);
    // The unload reports the unknown name under the name texturegroup_load(), and the test pins
    // that exact text.
    EXPECT_EQ(console.text, "texturegroup_load(): Texture group nothing not found\n");
    console.text.clear();

    struct Row {
        const char* name;
        const Arg* arg;
    };
    // These built-ins answer -1 even when they do their work, so the value says nothing about
    // success. The order of the rows counts: the flush follows the prefetch, which is why the
    // group is not ready below, and the last row sets the message level to 1 for the checks after
    // it.
    for (const Row& row : {Row{"texture_prefetch", &upper}, Row{"texture_flush", &upper},
                           Row{"texturegroup_set_mode", &one}, Row{"texture_debug_messages", &one}})
        EXPECT_EQ(Number(row.name, {row.arg}), -1) << row.name;
    RValue ready{};
    Call(&ready, "texture_is_ready", {&upper});
    EXPECT_EQ(ready.Kind(), VALUE_REAL);
    EXPECT_EQ(ready.val, 0);
    // Level 1 reports the pages of a group as they are made and released.
    console.text.clear();
    EXPECT_EQ(Number("texturegroup_load", {&upper}), 0);
    EXPECT_THAT(console.text, HasSubstr("Texture unpacked - Group: \"grp\", Texture ID: "));
    Number("texture_flush", {&upper});
    EXPECT_THAT(console.text, HasSubstr("Texture flushed - Group: \"grp\", Texture ID: "));
    const Arg off(0.0);
    // Sets the message level back to 0, so that it is not left on after this test.
    Number("texture_debug_messages", {&off});
}

TEST_F(TextureGroupBuiltinsTest, TexturesAreNamedByIssuedHandlesOnly) {
    WriteGroupFiles();
    Load(writer);
    TPE* entry = EmbeddedImages_Find("page1", false)->entry;
    // The handle is an issued number passed as a real, and it stands for the page that the entry
    // lies on. That page belongs to a group file, so it is not ready until the prefetch.
    const Arg handle(double(TextureHandle_ForEntry(entry)));
    EXPECT_EQ(Number("texture_is_ready", {&handle}), 0);
    Number("texture_prefetch", {&handle});
    EXPECT_EQ(Number("texture_is_ready", {&handle}), 1);
    // A number that is neither -1, a texture id nor an issued handle is refused.
    const Arg stray(double(reinterpret_cast<intptr_t>(entry)));
    const std::string error = ScriptError_Of([&] { Number("texture_flush", {&stray}); });
    EXPECT_THAT(error, HasSubstr("texture_flush argument 1 invalid reference to (texture)"));
    EXPECT_EQ(Number("texture_is_ready", {&handle}), 1) << "the refused call flushed nothing";
}

TEST_F(TextureGroupTest, GroupsListTheirPagesAsTextureIds) {
    Load(writer);
    ASSERT_EQ(TextureGroup_Count(), 3);
    int32_t index = -1;
    const TextureGroupInfo* group = TextureGroup_FindByName("GRP", &index);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(group->textures,
              (std::vector<int32_t>{TexturePages_TextureId(1), TexturePages_TextureId(2)}));
    EXPECT_EQ(group->tilesets, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Page(2)->group, 1);
    EXPECT_TRUE(Page(3)->builtinGroup);
    EXPECT_FALSE(Page(1)->builtinGroup);
    // Page 3 is the single page of group 2, so a search by its texture id must lead back to that
    // very group object.
    EXPECT_EQ(TextureGroup_FindByTexture(TexturePages_TextureId(3)), TextureGroup_Get(2));
    // Group 0 counts as loaded without a request because its page came with the data file. Index 9
    // lies past the three groups and gives UNKNOWN instead of a failure.
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXTURE_GROUP_LOADED);
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_UNLOADED);
    EXPECT_EQ(TextureGroup_GetStatus(9), TEXTURE_GROUP_UNKNOWN);
    char name[260];
    // The name is put together as folder, slash, group name, underscore, file number and
    // extension: "sys", "__VV__sys", 7 and ".img" give the text below.
    TextureLoadManager_FileName(*Page(3), name, sizeof name);
    EXPECT_STREQ(name, "sys/__VV__sys_7.img");
}

TEST_F(TextureGroupTest, ASynchronousLoadAndUnload) {
    WriteGroupFiles();
    Load(writer);
    TextureLoadManager& manager = *g_TextureLoadManager;
    // The second argument asks for the upload and the third for queueing. With the third false the
    // whole load is finished on return, so the checks need no pump.
    EXPECT_TRUE(manager.LoadGroup(1, true, false));
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_FETCHED);
    EXPECT_EQ(Page(1)->width, 4);
    EXPECT_EQ(Page(2)->height, 2);
    EXPECT_TRUE(Page(1)->gpu->flags & GPU_TEXTURE_RESIDENT);

    EXPECT_TRUE(manager.UnloadGroup(1));
    // Unloading drops the GPU texture but keeps the table row, so texture ids already held by
    // entries and groups still name the same page.
    EXPECT_EQ(Page(1)->gpu, nullptr);
    EXPECT_TRUE(Page(1)->inUse) << "pages keep their rows";
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_UNLOADED);

    // The Default group: loading is no failure, unloading is refused; both say why.
    EXPECT_TRUE(manager.LoadGroup(0, true, false));
    // Index 0 is refused because its page lies in the data file, index 5 because there is no such
    // group; each has its own message below.
    EXPECT_FALSE(manager.UnloadGroup(0));
    EXPECT_FALSE(manager.LoadGroup(5, true, false));
    EXPECT_THAT(console.text, HasSubstr("\"Default\" is of type Default\n"));
    EXPECT_THAT(console.text, HasSubstr("Texture group Default is in WAD and can't be unloaded\n"));
    EXPECT_THAT(console.text, HasSubstr("Texture group with index 5 not found\n"));
}

TEST_F(TextureGroupTest, TheFrameLoadsAGroupThroughTheWorkers) {
    WriteGroupFiles();
    Load(writer);
    TextureLoadManager& manager = *g_TextureLoadManager;
    // The fixture leaves the manager's async field at 0, yet this load is queued: the third
    // argument decides for a direct call.
    EXPECT_TRUE(manager.LoadGroup(1, false, true));
    EXPECT_FALSE(manager.LoadGroup(1, false, true)) << "the group is already queued";
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_LOADING);
    // Without upload the load ends once every page's image is in memory.
    ASSERT_TRUE(PumpUntil(1, TEXTURE_GROUP_LOADED));
    // The page has a texture object by now, but its resident flag stays clear until an upload is
    // asked for.
    EXPECT_FALSE(Page(1)->gpu->flags & GPU_TEXTURE_RESIDENT);
    // Accepted this time, since PumpUntil saw the queues run empty; the load takes the group from
    // LOADED to FETCHED.
    EXPECT_TRUE(manager.LoadGroup(1, true, true));
    ASSERT_TRUE(PumpUntil(1, TEXTURE_GROUP_FETCHED));
    EXPECT_TRUE(Page(2)->gpu->flags & GPU_TEXTURE_RESIDENT);
}

TEST_F(TextureGroupTest, MissingFilesFailTheirPagesAndDrawTheFallback) {
    Load(writer);
    TextureLoadManager& manager = *g_TextureLoadManager;
    EXPECT_TRUE(manager.LoadGroup(1, true, true));
    // No group file was written, so the reads fail and the group ends where it began. The failed
    // marks below tell this apart from a group that was not asked for.
    ASSERT_TRUE(PumpUntil(1, TEXTURE_GROUP_UNLOADED));
    EXPECT_EQ(Page(1)->failed, -1);
    EXPECT_EQ(Page(2)->failed, -1);
    EXPECT_TRUE(TextureGroup_Get(1)->failed);
    // Drawing a page of the group asks for it again and shows the fallback meanwhile.
    manager.async = 1;
    TPE* entry = EmbeddedImages_Find("page1", false)->entry;
    // The draw still succeeds because the fallback's page is in the data file; the borrowed flag
    // marks that page 1 is shown with another texture.
    EXPECT_TRUE(GR_TPE_Draw(entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_TRUE(Page(1)->borrowed);
    // One group is queued, not one page: the draw asks for everything in the page's group.
    EXPECT_EQ(manager.groups.count, 1);
    // Lets the new request fail as well, so that no job is left running when the fixture is torn
    // down.
    ASSERT_TRUE(PumpUntil(1, TEXTURE_GROUP_UNLOADED));
    // Empties the vertex batch while the texture it was drawn with still exists.
    VertexBuilder_Flush();
}

TEST_F(TextureGroupTest, APageDrawnIsLoadedAndTheSaveAreaComesFirst) {
    WriteGroupFiles();
    // The save area gets a 2 x 2 image under the same name as the 4 x 4 one in the game folder, so
    // the width shows which file was read.
    Areas::WriteFile(Areas::SaveFolder() + "grp_0.img", Bytes(RawImage(2, 2, Pixels(4))));
    Load(writer);
    TPE* entry = EmbeddedImages_Find("page1", false)->entry;
    // A page of a dynamic group is asked for with its whole group; synchronously here.
    TextureLoadManager& manager = *g_TextureLoadManager;
    manager.async = 0;
    EXPECT_TRUE(GR_TPE_Draw(entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    // The load finished inside the draw call, so the page was drawn with its own texture and the
    // fallback was not needed.
    EXPECT_FALSE(Page(1)->borrowed);
    EXPECT_EQ(Page(1)->width, 2) << "the save area's file is taken before the game folder's";
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_FETCHED);
    VertexBuilder_Flush();
}

TEST_F(TextureGroupTest, ExplicitModeAsksOnlyForBuiltinGroups) {
    WriteGroupFiles();
    Load(writer);
    TextureLoadManager& manager = *g_TextureLoadManager;
    // With automatic loading off, a plain request for page 1 is refused and leaves it without a
    // texture. Setting the second argument loads it all the same, and page 3 loads without it
    // because its group is a builtin one.
    manager.autoLoad = 0;
    manager.async = 0;
    EXPECT_FALSE(GR_Texture_EnsureLoaded(TexturePages_TextureId(1), false, false, false, true));
    EXPECT_EQ(Page(1)->gpu, nullptr);
    EXPECT_TRUE(GR_Texture_EnsureLoaded(TexturePages_TextureId(1), true, false, false, true));
    EXPECT_TRUE(GR_Texture_EnsureLoaded(TexturePages_TextureId(3), false, false, false, true));
    EXPECT_NE(Page(3)->gpu, nullptr);
}

} // namespace
