// sprite_get_info of a skeletal sprite: its atlas pages, and from its skeleton data the
// animation and skin names, the bones and the slots of the setup pose.
#include "runner/core/objects/object_base.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/lib/variables/variable_target.h"
#include "tests/sequence/skeleton_game.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Loads a skeleton game whose JSON is edited first, calls sprite_get_info on sprite 0 and compares
// the returned struct member by member. Lookups go through Member, which gives null for a value
// that is not an object, a name with no id or a variable the object does not own. Show turns the
// result into text, so numbers, strings, undefined and absent members are all compared as strings.
// Items and Texts do the same for arrays. The pointers they hand out reach into the result, so the
// test keeps it in a local until its end.
const RValue* Member(const RValue* s, const char* name) {
    if (s->Kind() != VALUE_OBJECT || !s->pObj) return nullptr;
    const int32_t id = VariableName_Find(name);
    return id < 0 ? nullptr : s->pObj->FindOwnVar(id);
}

// A member as a number, its text, or "undefined" / "missing".
std::string Show(const RValue* s, const char* name) {
    const RValue* m = Member(s, name);
    if (!m) return "missing";
    switch (m->Kind()) {
    case VALUE_STRING:
        // Text comes back without quotes, so a string "1" and the number 1 would look the same
        // here.
        return RValue_GetText(m);
    case VALUE_UNDEFINED:
        return "undefined";
    case VALUE_REAL:
    case VALUE_BOOL: {
        char text[32];
        // "%g" keeps six significant digits and drops trailing zeros: 1.0 gives "1" and 128/255
        // gives "0.501961". Expected texts must be written in this form.
        snprintf(text, sizeof text, "%g", m->val);
        return text;
    }
    default:
        // The kind's number goes into the text, so a failed comparison tells which unexpected kind
        // was returned.
        return "kind " + std::to_string(m->Kind());
    }
}

// The elements of an array member; empty when the member is not an array.
std::vector<const RValue*> Items(const RValue* s, const char* name) {
    // A missing member and an empty array both give an empty list, so callers assert the size
    // before they index into it.
    std::vector<const RValue*> items;
    const RValue* m = Member(s, name);
    if (m && m->Kind() == VALUE_ARRAY)
        for (int32_t i = 0; i < m->pRefArray->Length(); ++i)
            items.push_back(m->pRefArray->Item(i));
    return items;
}

// An element that is not a string becomes "?" instead of being skipped, so it keeps its place and
// the comparison fails at the right position.
std::vector<std::string> Texts(const RValue* s, const char* name) {
    std::vector<std::string> texts;
    for (const RValue* v : Items(s, name))
        texts.push_back(v->Kind() == VALUE_STRING ? RValue_GetText(v) : "?");
    return texts;
}

// Replaces the first match only. A pattern that is not found fails the test but returns the text
// unchanged; EXPECT is used because ASSERT cannot return from a function that yields a value.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

using SkeletonInfo = SkeletonGameTest;

TEST_F(SkeletonInfo, SpriteGetInfoDescribesTheAtlasAnimationsSkinsBonesAndSlots) {
    // The neck takes no scale from the root; the head has a dark colour and adds.
    std::string json = Replaced(kSkeletonGameJson, R"("parent": "root", "y": 12 })",
                                R"("parent": "root", "y": 12, "transform": "noScale" })");
    // Works on the result of the first edit, so both changes reach the loaded game. The colour's
    // hex pairs are red ff, green 80, blue 00 and alpha 40; the dark colour has three pairs and no
    // alpha.
    json = Replaced(json, R"("bone": "neck", "attachment": "green" })",
                    R"("bone": "neck", "attachment": "green", "color": "ff800040",)"
                    R"( "dark": "336699", "blend": "additive" })");
    LoadGame(json);
    auto info = Run(nullptr, "sprite_get_info", {0.0});
    // Stops here if the call raised an error, before its result is examined.
    ASSERT_EQ(error, "");
    const RValue* s = &info->v;
    EXPECT_EQ(Show(s, "type"), "2");
    EXPECT_EQ(Show(s, "num_atlas"), "1");
    const std::vector<const RValue*> pages = Items(s, "atlas_textures");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->val, Sprite_Get(0)->GetFrameTPE(0)->texture) << "page 0 is frame 0's";
    EXPECT_EQ(Show(s, "premultiplied"), "0");
    // Vectors compare order as well as content, so "nod" has to come before "idle".
    EXPECT_EQ(Texts(s, "animation_names"), (std::vector<std::string>{"nod", "idle"}));
    EXPECT_EQ(Texts(s, "skin_names"), (std::vector<std::string>{"default", "alt"}));

    const std::vector<const RValue*> bones = Items(s, "bones");
    ASSERT_EQ(bones.size(), 2u);
    const char* keys[] = {"parent",   "name",    "index",   "length",  "x",       "y",
                          "rotation", "scale_x", "scale_y", "shear_x", "shear_y", "transform_mode"};
    // Each row follows the order of keys. The root's parent is present but undefined, while the
    // neck names its parent by text, not by index. The last column is 0 for the root and 3 for the
    // neck, whose transform was edited to "noScale".
    const std::vector<std::string> boneValues[2] = {
        {"undefined", "root", "0", "0", "0", "0", "0", "1", "1", "0", "0", "0"},
        {"root", "neck", "1", "0", "0", "12", "0", "1", "1", "0", "0", "3"}};
    for (size_t b = 0; b < 2; ++b)
        for (size_t k = 0; k < std::size(keys); ++k)
            EXPECT_EQ(Show(bones[b], keys[k]), boneValues[b][k]) << b << " " << keys[k];

    const std::vector<const RValue*> slots = Items(s, "slots");
    ASSERT_EQ(slots.size(), 2u);
    // A slot without a dark colour must lack the dark members altogether: "missing" is expected
    // here, not "undefined".
    const std::pair<const char*, const char*> body[] = {{"name", "body"},
                                                        {"index", "0"},
                                                        {"bone", "root"},
                                                        {"attachment", "red"},
                                                        {"red", "1"},
                                                        {"green", "1"},
                                                        {"blue", "1"},
                                                        {"alpha", "1"},
                                                        {"blend_mode", "0"},
                                                        {"dark_red", "missing"},
                                                        {"dark_alpha", "missing"}};
    for (const auto& [key, value] : body)
        EXPECT_EQ(Show(slots[0], key), value) << "body " << key;
    // Divides as float, widens to double and prints with Show's format, so both sides round alike:
    // 0x40 is 64/255 and gives "0.25098", 0x33 is 51/255 and gives "0.2".
    const auto channel = [](int byte) {
        char text[32];
        snprintf(text, sizeof text, "%g", double(float(byte) / 255.0f));
        return std::string(text);
    };
    // The expected values come from the edited JSON: additive blending reads as 1, and dark_alpha
    // is 1 although the dark colour gives no alpha.
    const std::pair<const char*, std::string> head[] = {{"name", "head"},
                                                        {"index", "1"},
                                                        {"bone", "neck"},
                                                        {"attachment", "green"},
                                                        {"red", "1"},
                                                        {"green", channel(0x80)},
                                                        {"blue", "0"},
                                                        {"alpha", channel(0x40)},
                                                        {"blend_mode", "1"},
                                                        {"dark_red", channel(0x33)},
                                                        {"dark_green", channel(0x66)},
                                                        {"dark_blue", channel(0x99)},
                                                        {"dark_alpha", "1"}};
    for (const auto& [key, value] : head)
        EXPECT_EQ(Show(slots[1], key), value) << "head " << key;
    // The default and the alt skin both give the head an attachment named "green".
    EXPECT_EQ(Texts(slots[0], "attachments"), (std::vector<std::string>{"red"}));
    // The name must be listed once, not once for each skin that has it.
    EXPECT_EQ(Texts(slots[1], "attachments"), (std::vector<std::string>{"green"}));
    // "undefined" requires the member to exist; if it were left out, Show would return "missing".
    EXPECT_EQ(Show(s, "nineslice"), "undefined");
    EXPECT_EQ(Show(s, "frame_info"), "undefined");
}

} // namespace
