// Assets by name and type, asset tags from the built-ins and from TAGS chunks, LANG chunks and
// the validity of references, on the test game's scripts, a few objects, rooms and timelines.
#include "runner/lib/assets/asset_names.h"
#include "runner/lib/assets/language_table.h"
#include "runner/lib/assets/ref_exists.h"
#include "runner/lib/assets/tag_store.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room_table.h"
#include "tests/code/test_game.h"
#include "tests/lib/lib_test_util.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A reference value holds its tag in the upper 32 bits and the asset's index in the lower 32. For
// objects, sprites and scripts the tag's last digit equals the type number the built-ins take: 0,
// 1 and 5.
constexpr uint32_t kObjectTag = 0x1000000;
constexpr uint32_t kSpriteTag = 0x1000001;
constexpr uint32_t kRoomTag = 0x1000003;
constexpr uint32_t kScriptTag = 0x1000005;
constexpr uint32_t kTimelineTag = 0x1000007;

// A chunk body at the start of an image, with texts appended after it; offsets are from the
// image's start.
struct ImageBuilder {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<size_t, std::string>> pending; // where an offset to a text goes

    // Returns the position as an offset rather than a pointer, because later appends may move the
    // vector's storage. LoadTags keeps such positions to patch them through Put.
    size_t U32(uint32_t v) {
        size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &v, 4);
        return at;
    }
    // Writes a zero placeholder and remembers where it is; Finish replaces it once the text has a
    // place.
    void Text(const std::string& text) { pending.emplace_back(U32(0), text); }
    // Appends the texts and fills their offsets; the body is the first bodySize bytes.
    uint32_t Finish() {
        // The size has to be taken before the first text is appended, because the texts lie in the
        // image but outside the chunk body.
        auto bodySize = static_cast<uint32_t>(bytes.size());
        for (auto& [at, text] : pending) {
            // Taken before the insert, so it points at the text's first byte. In the two-language
            // image below, the body is 10 words, so "title" lands at 40 and, after its 5 letters
            // and the zero, "English" at 46.
            auto offset = static_cast<uint32_t>(bytes.size());
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
            // The address is computed again after the insert, which may have moved the storage.
            // The pending list is not emptied, so a second Finish on the same builder would append
            // the texts again.
            std::memcpy(bytes.data() + at, &offset, 4);
        }
        return bodySize;
    }
    // Overwrites without growing the vector, so the four bytes at this position must have been
    // written already.
    void Put(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
};

class AssetsTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        TestGame_Start();
        AddObject(0, "obj_player");
        AddObject(1, "scr_add"); // shares its name with a script
        // This object can be referred to by index, yet asset_get_ids leaves it out: the tests
        // below expect two listed objects out of three, and a reference to index 2 that exists.
        AddObject(2, "__VVInternalObject__runner");
        savedStartup = StartupConsole;
        // Messages sent to the startup console now land where Console() can read them; TearDown
        // puts the saved pointer back.
        StartupConsole = &console;
    }
    void TearDown() override {
        StartupConsole = savedStartup;
        // Tags, rooms, timelines, the instance counter and the object table are global and outlive
        // the fixture. Left filled, they would change the indices, generated names and list
        // lengths that the next test expects.
        Tags_Free();
        Room_FreeAll();
        TimeLine_Free();
        InstanceIdCounter = 0;
        Object_Table().Clear();
        TestGame_End();
        LibTest::TearDown();
    }
    static void AddObject(int32_t index, const char* name) {
        Object_Table().Insert(index, new CObject(index, name));
    }
    // Reading also empties the buffer, so a check sees just the text written since the previous
    // one, and an expected "" means nothing new was reported.
    std::string Console() {
        std::string text = console.text;
        console.text.clear();
        return text;
    }
    // TAGS version 1: the names, then per asset key its tags by name.
    bool LoadTags(const std::vector<std::string>& names,
                  const std::vector<std::pair<int32_t, std::vector<std::string>>>& assets,
                  uint32_t version = 1) {
        ImageBuilder b;
        b.U32(version);
        b.U32(static_cast<uint32_t>(names.size()));
        for (const std::string& n : names)
            b.Text(n);
        b.U32(static_cast<uint32_t>(assets.size()));
        // The records' offsets come before the records themselves, so their places are reserved
        // here and patched as the records are written.
        std::vector<size_t> recordOffsets;
        for (size_t i = 0; i < assets.size(); ++i)
            recordOffsets.push_back(b.U32(0));
        for (size_t i = 0; i < assets.size(); ++i) {
            // The current size is the record's start, so this must run before the key is written.
            // With two names and two assets the header takes 4 + 4 + 8 + 4 + 8 = 28 bytes; the
            // first record starts at 28 and, with two tags, takes 16, which puts the second at 44.
            b.Put(recordOffsets[i], static_cast<uint32_t>(b.bytes.size()));
            b.U32(static_cast<uint32_t>(assets[i].first));
            b.U32(static_cast<uint32_t>(assets[i].second.size()));
            // A record gets its own copy of the tag's text, so its offset differs from that of the
            // same word in the name list.
            for (const std::string& t : assets[i].second)
                b.Text(t);
        }
        uint32_t body = b.Finish();
        // Kept in a member so that the loaded bytes outlive this call; the next LoadTags replaces
        // them.
        image = b.bytes;
        // The chunk sits at the image's start, so one pointer serves as both. The sizes differ:
        // the first ends before the texts, the second includes them.
        return Tags_LoadChunk(image.data(), body, image.data(),
                              static_cast<uint32_t>(image.size()));
    }

    tagIConsole* savedStartup = nullptr;
    std::vector<uint8_t> image;
};

TEST_F(AssetsTest, AssetsByNameAndType) {
    struct Case {
        const char* name;
        const char* index;
        const char* type;
    };
    // A found asset shows as "kind 15", a reference, whereas a miss is the plain number -1. The
    // last script row finds scr_try through its prefixed name.
    const Case cases[] = {
        {"obj_player", "kind 15", "0"},
        {"scr_add", "kind 15", "0"}, // the object is tried before the script
        {"scr_try", "kind 15", "5"},
        {"lfc_Script_scr_try", "kind 15", "5"},
        {"nothing_named_so", "-1", "-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text("asset_get_index", c.name), c.index) << c.name;
        EXPECT_EQ(Text("asset_get_type", c.name), c.type) << c.name;
    }
    const RValue* script = Call("asset_get_index", "scr_try");
    // Script indices start at 100000. The tag is widened to 64 bits before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(script->v64,
              static_cast<int64_t>((uint64_t{kScriptTag} << 32) | (100000 + SCRIPT_TRY)));
    EXPECT_EQ(Call("asset_get_index", "obj_player")->v64,
              static_cast<int64_t>(uint64_t{kObjectTag} << 32));
    // A tag outside the asset kinds has no type. The next line gets 1 for a sprite although the
    // fixture adds none.
    EXPECT_EQ(Text("asset_get_type", Ref(0x2000002, 0)), "-1");
    EXPECT_EQ(Text("asset_get_type", Ref(kSpriteTag, 3)), "1");

    const RValue* objects = Call("asset_get_ids", 0);
    ASSERT_EQ(objects->Kind(), VALUE_ARRAY);
    ASSERT_EQ(objects->pRefArray->length, 2);
    EXPECT_EQ(objects->pRefArray->Item(1)->v64,
              static_cast<int64_t>((uint64_t{kObjectTag} << 32) | 1));
    EXPECT_EQ(Call("asset_get_ids", 5)->pRefArray->length, SCRIPT_COUNT);
    // Type numbers with nothing to list give an empty array, not an error.
    EXPECT_EQ(Text("asset_get_ids", 12), "[]");
    EXPECT_EQ(Text("asset_get_ids", 99), "[]");
}

// Rooms "__newroom0" and "__newroom1", timelines "__newtimeline0" and "__newtimeline1" of which
// the first is deleted (the second moves down to 0, and slot 1 stays empty).
TEST_F(AssetsTest, RoomsAndTimelinesByNameTypeAndTag) {
    Room_Add();
    Room_Add();
    TimeLine_Add();
    TimeLine_Add();
    TimeLine_Delete(0);

    struct Case {
        const char* name;
        int32_t index; // -1: not found
        int32_t type;
    };
    const Case cases[] = {
        {"__newroom0", 0, ASSET_ROOM},
        {"__newroom1", 1, ASSET_ROOM},
        {"__newtimeline1", 0, ASSET_TIMELINE},
        {"__newtimeline0", -1, -1},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a type found by the previous one cannot pass for the answer to a
        // name that is missing.
        int32_t type = -1;
        EXPECT_EQ(Asset_FindByName(c.name, &type), c.index) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(Text("asset_get_type", c.name), std::to_string(c.type)) << c.name;
    }
    EXPECT_EQ(Call("asset_get_index", "__newroom1")->v64,
              static_cast<int64_t>((uint64_t{kRoomTag} << 32) | 1));

    EXPECT_STREQ(Asset_GetName(1, ASSET_ROOM), "__newroom1");
    EXPECT_STREQ(Asset_GetName(0, ASSET_TIMELINE), "__newtimeline1");
    // An index past the last room and the emptied timeline slot both give null rather than an
    // empty name.
    EXPECT_EQ(Asset_GetName(2, ASSET_ROOM), nullptr);
    EXPECT_EQ(Asset_GetName(1, ASSET_TIMELINE), nullptr);

    const RValue* rooms = Call("asset_get_ids", ASSET_ROOM);
    ASSERT_EQ(rooms->pRefArray->length, 2);
    EXPECT_EQ(rooms->pRefArray->Item(1)->v64, static_cast<int64_t>((uint64_t{kRoomTag} << 32) | 1));
    const RValue* timelines = Call("asset_get_ids", ASSET_TIMELINE);
    // Two timelines were added, but the emptied slot is skipped, which leaves the one at index 0.
    ASSERT_EQ(timelines->pRefArray->length, 1);
    EXPECT_EQ(timelines->pRefArray->Item(0)->v64,
              static_cast<int64_t>(uint64_t{kTimelineTag} << 32));

    // Tagged by name; the tag of a timeline that no longer exists keeps its entry but no name.
    EXPECT_EQ(Text("asset_add_tags", "__newroom1", "level"), "true");
    EXPECT_EQ(Text("asset_add_tags", Ref(kTimelineTag, 0), "level"), "true");
    EXPECT_EQ(Text("asset_add_tags", 1, "level", ASSET_TIMELINE), "true");
    std::vector<std::string> listed;
    const RValue* names = Call("tag_get_assets", "level");
    for (int32_t i = 0; i < names->pRefArray->length; ++i)
        listed.push_back(TextOf(names->pRefArray->Item(i)));
    // Sorted so that the check does not depend on the order in which the tag store lists its
    // assets.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"__newroom1", "__newtimeline1"}));
    // Ids come from the stored entries, so the empty slot 1 counts here, while the list of names
    // above had to drop it.
    EXPECT_EQ(Call("tag_get_asset_ids", "level", ASSET_TIMELINE)->pRefArray->length, 2);
    EXPECT_EQ(Call("tag_get_asset_ids", "level", ASSET_ROOM)->pRefArray->length, 1);
}

TEST_F(AssetsTest, ReferencesExist) {
    Room_Add();
    TimeLine_Add();
    // Set by hand with no instance created: the check on an instance reference compares its id
    // with this counter and does not look for a live instance.
    InstanceIdCounter = 100100;
    struct Case {
        uint32_t tag;
        int32_t index;
        bool exists;
    };
    const Case cases[] = {
        {kRoomTag, 0, true},
        {kRoomTag, 1, false},
        {kTimelineTag, 0, true},
        {kTimelineTag, 1, false},
        {kScriptTag, 100000 + SCRIPT_ADD, true},
        {kObjectTag, 2, true},
        {kObjectTag, 3, false},
        {0x4000001, 100100, true}, // instance ids up to the last one handed out
        {0x4000001, 100001, true},
        {0x4000001, 100101, false},
        {0x12345678, 7, true}, // an unknown tag
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ref_Exists(c.tag, c.index), c.exists)
            << std::hex << c.tag << std::dec << " " << c.index;
}

TEST_F(AssetsTest, AddingRemovingAndAskingForTags) {
    TV player = Ref(kObjectTag, 0);
    // The repeated "alpha" is stored once. The result tells whether something was added, so giving
    // "alpha" again on its own answers false.
    EXPECT_EQ(Text("asset_add_tags", player, Arr("alpha", "alpha", "beta")), "true");
    EXPECT_EQ(Text("asset_get_tags", player), "['alpha', 'beta']");
    EXPECT_EQ(Text("asset_add_tags", player, "alpha"), "false");
    EXPECT_EQ(Text("asset_add_tags", "obj_player", "gamma"), "true");
    // Removal does not keep the order: the last tag moves into the gap, turning alpha, beta, gamma
    // into gamma, beta.
    Call("asset_remove_tags", player, "alpha");
    EXPECT_EQ(Text("asset_get_tags", "obj_player"), "['gamma', 'beta']");

    struct Case {
        const char* builtin;
        TV tags;
        const char* answer;
    };
    // asset_has_tags needs every given tag and asset_has_any_tag just one. An array without
    // strings therefore satisfies the first and fails the second.
    const Case cases[] = {
        {"asset_has_tags", Arr("beta", "never_used"), "false"},
        {"asset_has_any_tag", Arr("beta", "never_used"), "true"},
        {"asset_has_tags", Arr("beta", "gamma"), "true"},
        {"asset_has_tags", Arr(5), "true"}, // no tags given
        {"asset_has_any_tag", Arr(5), "false"},
        {"asset_has_any_tag", Str("alpha"), "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.builtin, player, c.tags), c.answer) << c.builtin << " " << Show(c.tags);
    // A number inside a tags array is passed over silently; a bare number in its place is
    // reported, as checked further down.
    EXPECT_EQ(Console(), "");

    // A number names an asset only with its type.
    EXPECT_EQ(Text("asset_has_tags", 0, "beta", 0), "true");
    EXPECT_EQ(Text("asset_has_tags", 0, "beta"), "false");
    EXPECT_EQ(TakeError(), "asset_has_tag() - asset type argument is required");
    Call("asset_get_tags", 0);
    EXPECT_EQ(TakeError(), "asset_get_tags() - asset type argument is required");
    Call("asset_add_tags", player);
    EXPECT_EQ(TakeError(), "asset_add_tags() - wrong number of arguments");
    Call("tag_get_asset_ids", "beta");
    EXPECT_EQ(TakeError(), "tag_get_asset_ids() - wrong number of arguments");
    // A negative index is refused even though the type is given.
    EXPECT_EQ(Text("asset_add_tags", -1, "beta", 0), "false");

    // Tags arguments of the wrong kind are told on the console and give the empty result.
    EXPECT_EQ(Text("asset_add_tags", player, EmptyArray()), "false");
    EXPECT_EQ(Console(), "asset_add_tags: array parameter 2 invalid\n");
    EXPECT_EQ(Text("asset_has_any_tag", player, 5), "false");
    EXPECT_EQ(Console(), "asset_has_tag: parameter 2 should be string or array of strings\n");
    EXPECT_EQ(Text("tag_get_assets", 5), "[]");
    EXPECT_EQ(Console(), "tag_get_assets: parameter 1 should be string or array of strings\n");
    // Those three mistakes reach the console alone; no error is raised for them.
    EXPECT_EQ(TakeError(), "");

    Call("asset_add_tags", Ref(kSpriteTag, 4), "beta");
    Call("asset_add_tags", 100000 + SCRIPT_ADD, "beta", 5);
    // Type -1 stands for all types: object 0, sprite 4 and the script carry "beta" by now.
    EXPECT_EQ(Call("tag_get_asset_ids", "beta", -1)->pRefArray->length, 3);
    const RValue* sprites = Call("tag_get_asset_ids", "beta", 1);
    ASSERT_EQ(sprites->pRefArray->length, 1);
    EXPECT_EQ(sprites->pRefArray->Item(0)->v64,
              static_cast<int64_t>((uint64_t{kSpriteTag} << 32) | 4));
    // Sprite 4 does not exist: it has no name to give.
    const RValue* names = Call("tag_get_assets", "beta");
    std::vector<std::string> listed;
    for (int32_t i = 0; i < names->pRefArray->length; ++i)
        listed.push_back(TextOf(names->pRefArray->Item(i)));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"obj_player", "scr_add"}));
}

TEST_F(AssetsTest, TagsFromTheDataFile) {
    // The key's top byte is the asset type and the rest its index: 0x01000002 is sprite 2 and
    // 0x00000001 is object 1.
    ASSERT_TRUE(LoadTags({"red", "blue"}, {{0x01000002, {"red", "blue"}}, {0x00000001, {"blue"}}}));
    EXPECT_EQ(Text("asset_get_tags", Ref(kSpriteTag, 2)), "['red', 'blue']");
    EXPECT_EQ(Text("asset_has_tags", Ref(kObjectTag, 1), "blue"), "true");
    // Sprite 2 has "blue" as well but no name to list; "scr_add" is here the name of object 1.
    EXPECT_EQ(Text("tag_get_assets", "blue"), "['scr_add']");
    // True means there were tags to clear; object 0 below had none, so it gets false.
    EXPECT_EQ(Text("asset_clear_tags", Ref(kObjectTag, 1)), "true");
    EXPECT_EQ(Text("asset_get_tags", Ref(kObjectTag, 1)), "[]");
    EXPECT_EQ(Text("asset_clear_tags", Ref(kObjectTag, 0)), "false");

    // An unknown version counts as loaded, but nothing is read from it and the tags of the earlier
    // chunk are gone: sprite 2 had two and now has none.
    ASSERT_TRUE(LoadTags({"red"}, {{0x01000002, {"red"}}}, 2));
    EXPECT_EQ(Console(), "unknown TAGS_VERSION:2 expected:1\n");
    EXPECT_EQ(Text("asset_get_tags", Ref(kSpriteTag, 2)), "[]");
    EXPECT_EQ(Text("tag_get_asset_ids", "red", -1), "[]");

    // Offsets and counts that leave the chunk or the image are refused.
    ImageBuilder bad;
    bad.U32(1);
    bad.U32(1);
    bad.U32(0xFFFF);
    bad.U32(0);
    uint32_t size = bad.Finish();
    // The single name's offset, 65535, lies far beyond the 16-byte image.
    EXPECT_FALSE(Tags_LoadChunk(bad.bytes.data(), size, bad.bytes.data(), size));
    // A body of 8 bytes ends right after the name count, so the name's offset word is already
    // outside the chunk.
    EXPECT_FALSE(Tags_LoadChunk(bad.bytes.data(), 8, bad.bytes.data(), size));
}

TEST_F(AssetsTest, LanguageChunks) {
    ImageBuilder none;
    none.U32(0);
    none.U32(0);
    // Three entries are announced but no languages, and the table then reports no entries and no
    // current language.
    none.U32(3);
    uint32_t size = none.Finish();
    ASSERT_TRUE(Language_LoadChunk(none.bytes.data(), size, none.bytes.data(), size));
    EXPECT_EQ(Language_Table().current, -1);
    EXPECT_EQ(Language_Table().entryCount, 0);

    ImageBuilder two;
    two.U32(0);
    two.U32(2);
    two.U32(1);
    two.Text("title");
    // Two groups of three texts, one group per language: its name, a short code, then one string
    // for the single key.
    for (const char* text : {"English", "en", "Title", "Deutsch", "de", "Titel"})
        two.Text(text);
    size = two.Finish();
    ASSERT_TRUE(Language_LoadChunk(two.bytes.data(), size, two.bytes.data(),
                                   static_cast<uint32_t>(two.bytes.size())));
    const LanguageTable& t = Language_Table();
    // With languages present, the first becomes the current one.
    EXPECT_EQ(t.current, 0);
    EXPECT_STREQ(t.keys[0], "title");
    EXPECT_STREQ(t.languages[1].name, "Deutsch");
    EXPECT_STREQ(t.languages[1].strings[0], "Titel");
    // The body is cut by one word, which drops the last text's offset, and the image is said to
    // end at byte 40, where the first text begins.
    EXPECT_FALSE(Language_LoadChunk(two.bytes.data(), size - 4, two.bytes.data(), size));
}

} // namespace
