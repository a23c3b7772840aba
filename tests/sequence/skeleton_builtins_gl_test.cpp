// The skeleton built-ins on an instance of the test game, as a table of calls in order with
// their results, then the array results, the sprite's name lists and the bone maps; skin
// structs made from the skeleton's skins.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/instances/instance.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/script_array.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/sequence/skeleton_instance.h"
#include "runner/sequence/skeleton_skin.h"
#include "tests/sequence/skeleton_game.h"
#include "tests/support/script_error.h"

namespace {

// Runs the skeleton functions of the script language on an instance standing at (32, 24) and
// compares their results with what the test game's JSON implies. Calls go through Run, which
// clears the fixture's error, makes the call and keeps the message of a script error it raises, so
// a test has to read error before it calls again. Animation, skin and slot changes stay on the
// instance between calls, and later steps build on them. SkeletonSkins adds helpers for arguments
// that Run cannot carry, arrays and skin structs, and follows how many skeleton instances use one
// struct.
class SkeletonBuiltins : public SkeletonGameTest {
  protected:
    CInstance* self = nullptr;

    void SetUp() override {
        SkeletonGameTest::SetUp();
        LoadGame();
        // At 30 frames a second the 1 s of "nod" is 30 frames and the 2 s of "idle" is 60; the
        // frame numbers expected below rest on this rate.
        g_FrameClock.SetFPS(30); // after the load, which sets the game's own speed
        self = MakeInstance(32, 24);
    }

    // A result of another kind becomes a text that no test expects, so the comparison fails with a
    // readable message instead of taking a number for a string.
    std::string Text(const std::unique_ptr<TV>& v) {
        return v->v.Kind() == VALUE_STRING ? RValue_GetText(&v->v) : "(not a string)";
    }
    double ListSize(double list) { return Number(Run(nullptr, "ds_list_size", {list})); }
    std::string ListText(double list, double i) {
        return Text(Run(nullptr, "ds_list_find_value", {list, i}));
    }
    std::unique_ptr<TV> MapValue(double map, const char* key) {
        return Run(nullptr, "ds_map_find_value", {map, std::string(key)});
    }
};

// Each row runs on the state left by the rows above it, so rows cannot be reordered freely: "nod"
// set on track 1 is what the following rows query, wrap and clear. Unknown names raise nothing
// here: the animation "run" lasts 0, and the slot "tail" has no attachment and reads as opaque
// white.
TEST_F(SkeletonBuiltins, CallsInOrder) {
    using Result = std::variant<double, std::string>;
    // Position 1.25 keeps 0.25, and 0.25 x 60 is frame 15; -0.25 wraps to 0.75, frame 45; 1.0
    // keeps nothing, frame 0. The body's colour set to 255 with alpha 0.5 reads back as
    // 0xFF0000FF, its top byte still full, while the 0.5 comes back from the alpha call.
    const struct {
        const char* name;
        std::vector<SkeletonGameTest::Arg> args;
        Result result;
    } calls[] = {
        {"skeleton_animation_get", {}, "nod"}, // the first animation plays from the start
        {"skeleton_animation_get_ext", {1.0}, ""},
        {"skeleton_animation_is_looping", {0.0}, 1.0},
        {"skeleton_animation_get_duration", {"idle"}, 2.0},
        {"skeleton_animation_get_duration", {"run"}, 0.0},
        {"skeleton_animation_get_frames", {"nod"}, 30.0},
        {"skeleton_animation_set", {"idle"}, 1.0},
        {"skeleton_animation_get", {}, "idle"},
        {"skeleton_animation_set_ext", {"nod", 1.0, 0.0}, 1.0},
        {"skeleton_animation_get_ext", {1.0}, "nod"},
        {"skeleton_animation_is_looping", {1.0}, 0.0},
        {"skeleton_animation_is_finished", {1.0}, 0.0},
        {"skeleton_animation_set_frame", {1.0, 40.0}, 0.0}, // past its 30 frames: wraps to 10
        {"skeleton_animation_get_frame", {1.0}, 10.0},
        {"skeleton_animation_clear", {1.0}, 0.0},
        {"skeleton_animation_get_ext", {1.0}, ""},
        {"skeleton_animation_mix", {"idle", "nod", 0.5}, 1.0},
        // Positions over "idle", 60 frames: the fraction of the position counts.
        {"skeleton_animation_set_position", {0.0, 1.25}, 0.0},
        {"skeleton_animation_get_frame", {0.0}, 15.0},
        {"skeleton_animation_set_position", {0.0, -0.25}, 0.0},
        {"skeleton_animation_get_frame", {0.0}, 45.0},
        {"skeleton_animation_get_position", {0.0}, 0.75},
        {"skeleton_animation_set_position", {0.0, 1.0}, 0.0},
        {"skeleton_animation_get_frame", {0.0}, 0.0},
        {"skeleton_skin_get", {}, "default"},
        {"skeleton_skin_set", {"alt"}, 1.0},
        {"skeleton_skin_get", {}, "alt"},
        {"skeleton_attachment_get", {"head"}, "green"},
        {"skeleton_attachment_set", {"head", -1.0}, 1.0},
        {"skeleton_attachment_get", {"head"}, ""},
        {"skeleton_attachment_set", {"head", "green"}, 1.0},
        {"skeleton_attachment_get", {"head"}, "green"},
        {"skeleton_attachment_get", {"tail"}, ""},
        {"skeleton_attachment_exists", {"green"}, 1.0},
        {"skeleton_attachment_exists", {"blue"}, 0.0},
        {"skeleton_slot_colour_get", {"body"}, 4294967295.0},
        {"skeleton_slot_colour_set", {"body", 255.0, 0.5}, 1.0},
        {"skeleton_slot_color_get", {"body"}, double(0xFF0000FFu)},
        {"skeleton_slot_alpha_get", {"body"}, 0.5},
        {"skeleton_slot_colour_get", {"tail"}, 4294967295.0},
        {"skeleton_slot_alpha_get", {"tail"}, 1.0},
        {"skeleton_get_num_bounds", {}, 0.0},
        {"skeleton_collision_draw_set", {1.0}, 1.0},
    };
    for (const auto& c : calls) {
        const auto got = Run(self, c.name, c.args);
        EXPECT_EQ(error, "") << c.name;
        // The type written in the row picks the comparison: numbers within a tolerance, texts
        // exactly.
        if (const double* d = std::get_if<double>(&c.result))
            EXPECT_NEAR(Number(got), *d, 1e-9) << c.name;
        else
            EXPECT_EQ(Text(got), std::get<std::string>(c.result)) << c.name;
    }
    // The table's last row returned 1 whatever it stored, so the flag it switched on is read from
    // the instance's record.
    EXPECT_TRUE(self->skeleton->drawCollision);
    // Without an instance the instance functions refuse.
    Run(nullptr, "skeleton_animation_get");
    // Matches part of the message, leaving out the function name in front; the skin tests below
    // compare a whole message of this kind.
    EXPECT_NE(error.find("must be called in an instance context"), std::string::npos) << error;
}

TEST_F(SkeletonBuiltins, ArraysListsAndBoneMaps) {
    // The event lies at 0.5 s, and 0.5 x 30 is frame 15.
    EXPECT_EQ(Reals(Run(self, "skeleton_animation_get_event_frames", {"nod", "hit"})),
              (std::vector<double>{15}));
    // An animation without the event gives one entry of -1, not an empty array.
    EXPECT_EQ(Reals(Run(self, "skeleton_animation_get_event_frames", {"idle", "hit"})),
              (std::vector<double>{-1}));
    // Read before this test has drawn or posed the instance, and expected as four zeros.
    EXPECT_EQ(Reals(Run(self, "skeleton_get_minmax")), (std::vector<double>{0, 0, 0, 0}));
    // The skeleton has region attachments and no bounding boxes, so just the kind of the result is
    // checked.
    const auto bounds = Run(self, "skeleton_get_bounds", {0.0});
    ASSERT_EQ(bounds->v.Kind(), VALUE_ARRAY);

    // One list takes the results of all four calls. They append to it, two names each, which makes
    // 8 entries in the order of the calls.
    const double list = Number(Run(nullptr, "ds_list_create"));
    for (const char* name : {"skeleton_animation_list", "skeleton_skin_list", "skeleton_bone_list",
                             "skeleton_slot_list"})
        Run(nullptr, name, {0.0, list});
    ASSERT_EQ(ListSize(list), 8);
    const char* names[] = {"nod", "idle", "default", "alt", "root", "neck", "body", "head"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ListText(list, i), names[i]);
    // At the instance (32, 24): the body spans 20..44 across, the head 28..36 over 8..16.
    const double slots = Number(Run(nullptr, "ds_list_create"));
    // The first point lies in the body, the second in the head, and the third is right of both,
    // which must give an empty list.
    const struct {
        double x, y;
        std::vector<std::string> names;
    } points[] = {{40, 26, {"body"}}, {32, 12, {"head"}}, {50, 12, {}}};
    for (const auto& p : points) {
        Run(self, "skeleton_find_slot", {p.x, p.y, slots});
        // The same list is passed for each point, so the sizes 1, 1 and 0 hold only if a call
        // replaces what the one before it found. The ASSERT also stops the loop below from reading
        // entries that are not there.
        ASSERT_EQ(ListSize(slots), double(p.names.size())) << p.x << "," << p.y;
        for (size_t i = 0; i < p.names.size(); ++i)
            EXPECT_EQ(ListText(slots, double(i)), p.names[i]);
    }
    // No list has the index 99; the call raises a script error, which Run turns into the text
    // compared next.
    Run(nullptr, "skeleton_animation_list", {0.0, 99.0});
    EXPECT_EQ(error, "Data structure with index does not exist.");

    const double map = Number(Run(nullptr, "ds_map_create"));
    // This call gives the bone as the skeleton defines it: y is 12 from its parent, whatever the
    // instance's position. A bone that does not exist returns 0 below.
    EXPECT_EQ(Number(Run(self, "skeleton_bone_data_get", {"neck", map})), 1);
    EXPECT_EQ(Number(MapValue(map, "y")), 12);
    EXPECT_EQ(Text(MapValue(map, "parent")), "root");
    EXPECT_EQ(Number(Run(self, "skeleton_bone_data_get", {"tail", map})), 0);
    // The neck, posed at the instance: 12 above it on screen.
    self->GetSkeletonAnimation()->UpdateForInstance(self);
    EXPECT_EQ(Number(Run(self, "skeleton_bone_state_get", {"neck", map})), 1);
    EXPECT_NEAR(Number(MapValue(map, "worldX")), 32, 1e-4);
    // World y grows downward while the bone's own y grows upward: 24 - 12 = 12.
    EXPECT_NEAR(Number(MapValue(map, "worldY")), 12, 1e-4);
    EXPECT_EQ(Text(MapValue(map, "parent")), "root");
    // Moving it in the world moves it in its parent's space.
    Run(nullptr, "ds_map_replace", {map, std::string("worldX"), 40.0});
    // The map still holds the rest of the state read above, so worldX is the one entry that
    // differs when it is written back.
    EXPECT_EQ(Number(Run(self, "skeleton_bone_state_set", {"neck", map})), 1);
    // bones[1] is the neck, second in the JSON. Its parent stands at x 32, so world x 40 becomes
    // 40 - 32 = 8, and y stays 24 - 12 = 12.
    EXPECT_NEAR(self->skeleton->skeleton->bones[1].x, 8, 1e-4);
    EXPECT_NEAR(self->skeleton->skeleton->bones[1].y, 12, 1e-4);
}

} // namespace

namespace {

TEST_F(SkeletonBuiltins, AttachmentsMadeFromSprites) {
    CaptureConsole capture;
    tagIConsole* saved = RunnerConsole;
    // The console must be put back before capture goes out of scope. Until then the steps use
    // EXPECT: a failing ASSERT would return at once and leave RunnerConsole pointing at a
    // destroyed object.
    RunnerConsole = &capture;
    CSprite* skel = Sprite_Get(0);
    const auto draw = [&] { DrawToSurface([&] { skel->DrawInstance(self); }); };
    // Sprite 1 at frame 0, with both scales 1. The list is kept in a variable because the same
    // call is made twice, the second time to raise the duplicate-name error.
    const std::vector<SkeletonGameTest::Arg> patch = {"patch", 1.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0};
    EXPECT_EQ(Number(Run(self, "skeleton_attachment_create", patch)), 1);
    Run(self, "skeleton_attachment_create", patch);
    EXPECT_EQ(error, "Custom attachment with name 'patch' already exists");
    // The refused second call must leave the first attachment in place.
    EXPECT_EQ(Number(Run(self, "skeleton_attachment_exists", {"patch"})), 1);
    Run(self, "skeleton_attachment_set", {"head", "patch"});
    EXPECT_EQ(Text(Run(self, "skeleton_attachment_get", {"head"})), "patch");
    draw(); // an 8 x 8 blue square on the neck, 12 above the instance
    EXPECT_EQ(At(32, 12), kBlue);
    // The square is centred on x 32 and spans 28 to 36, so 38 lies outside it. At scale 2 it spans
    // 24 to 40 and covers the same pixel.
    EXPECT_EQ(At(38, 12), kClear);
    // Replacing it at twice the size: the slot shows the new one.
    EXPECT_EQ(Number(Run(self, "skeleton_attachment_replace",
                         {"patch", 1.0, 0.0, 0.0, 0.0, 2.0, 2.0, 0.0})),
              1);
    // Read before draw(), whose clearing of the surface goes through Run and would reset error.
    EXPECT_EQ(error, "");
    draw();
    EXPECT_EQ(At(38, 12), kBlue);
    Run(self, "skeleton_attachment_destroy", {"patch"});
    // Destroying an attachment also empties the slot that was showing it.
    EXPECT_EQ(Text(Run(self, "skeleton_attachment_get", {"head"})), "");
    // The name is gone by now; this call adds the first of the two console messages compared at
    // the end.
    Run(self, "skeleton_attachment_destroy", {"patch"});
    // A sprite given to a slot makes the attachment of its name once.
    Run(self, "skeleton_attachment_set", {"body", 1.0});
    EXPECT_EQ(Text(Run(self, "skeleton_attachment_get", {"body"})), "spr_blue");
    Run(self, "skeleton_attachment_set", {"head", 1.0});
    // Two slots were given sprite 1, yet one attachment exists, and both slots point to it.
    // "patch" no longer counts, having been destroyed.
    EXPECT_EQ(self->skeleton->customAttachments.size(), 1u);
    EXPECT_EQ(self->skeleton->skeleton->slots[0].attachment,
              self->skeleton->skeleton->slots[1].attachment);
    // Sprite 0 is itself skeletal, so it is refused with a console message rather than a script
    // error.
    Run(self, "skeleton_attachment_create", {"bad", 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0});
    RunnerConsole = saved;
    EXPECT_EQ(capture.text,
              "skeleton_attachment_destroy: Attempted to destroy non-existant attachment 'patch'\n"
              "ERROR: Sprite 'spr_skel' is not valid for use as an attachment (must be a "
              "bitmap)\n");
}

} // namespace

namespace {

// An array of the texts, and reals where an entry is empty.
std::unique_ptr<TV> Names(std::initializer_list<const char*> names) {
    auto out = std::make_unique<TV>();
    out->v.pRefArray = Array_Create();
    out->v.kind = VALUE_ARRAY;
    // The length is set first so that the items written in the loop exist.
    Array_SetLength(out->v.pRefArray, int32_t(names.size()));
    int32_t i = 0;
    for (const char* n : names) {
        RValue* item = out->v.pRefArray->Item(i++);
        if (*n) {
            RValue_SetString(item, n);
        } else {
            item->kind = VALUE_REAL;
            item->val = 1;
        }
    }
    return out;
}

class SkeletonSkins : public SkeletonBuiltins {
  protected:
    // skeleton_skin_create with a name and a value; the error it raised is kept.
    std::unique_ptr<TV> Create(CInstance* on, const char* name, RValue* skins) {
        // Makes the call itself because Run's arguments are doubles or strings, while this one
        // needs an RValue. The array stays the caller's and has to outlive the call.
        int32_t index = -1;
        EXPECT_TRUE(Function_Find("skeleton_skin_create", &index));
        TV n(name);
        RValue* args[2] = {&n.v, skins};
        auto result = std::make_unique<TV>();
        error.clear();
        try {
            Builtin_Call(on, on, &result->v, 2, index, args);
        } catch (VVLFCException& e) {
            // The result keeps its initial undefined value when the call raises, which the error
            // cases check.
            error = ScriptError_Member(&e.value, "message");
        }
        return result;
    }
    // Nothing is caught here, so a script error would leave the helper and fail the test. A result
    // that is not a number gives 0.0, distinct from the -1 of a struct and the 1 of a name.
    double SetSkin(CInstance* on, RValue* skin) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find("skeleton_skin_set", &index));
        RValue* args[1] = {skin};
        TV result;
        Builtin_Call(on, on, &result.v, 1, index, args);
        return result.v.Kind() == VALUE_REAL ? result.v.val : 0.0;
    }
};

TEST_F(SkeletonSkins, AMadeSkinMergesTheNamedSkinsAndIsShownWhileUsed) {
    CaptureConsole capture;
    tagIConsole* saved = RunnerConsole;
    RunnerConsole = &capture;
    // The order matters: "alt" and "default" both fill the head, and the earlier one wins. The
    // unknown name in the middle is reported and skipped without stopping the merge.
    auto names = Names({"alt", "nope", "default"});
    auto made = Create(self, "mix", &names->v);
    RunnerConsole = saved;
    EXPECT_EQ(capture.text, "Skin nope not found in skeleton\n");
    CSkeletonSkin* skin = SkeletonSkin_FromValue(&made->v);
    ASSERT_TRUE(skin);
    EXPECT_TRUE(skin->ownsSkin);
    // Making the struct does not count as using it; the count rises when an instance shows it.
    EXPECT_EQ(skin->useCount, 0);
    CSprite* s = Sprite_Get(0);
    // The struct: -1, and the head shows alt's red region, which the default skin does not
    // displace.
    EXPECT_EQ(SetSkin(self, &made->v), -1);
    EXPECT_EQ(Text(Run(self, "skeleton_skin_get")), "mix");
    EXPECT_EQ(skin->useCount, 1);
    DrawToSurface([&] { s->DrawInstance(self); });
    EXPECT_EQ(At(32, 12), kRed);
    // "alt" has nothing for the body, so this red is the default skin's.
    EXPECT_EQ(At(32, 24), kRed);
    // A second instance shows it too; choosing a skin by name lets it go.
    CInstance* other = MakeInstance(10, 10);
    ASSERT_TRUE(other->GetSkeletonAnimation());
    EXPECT_EQ(SetSkin(other, &made->v), -1);
    // Setting the struct again on the same instance must not count twice: the total is 2, one for
    // each instance, not 3.
    EXPECT_EQ(SetSkin(other, &made->v), -1);
    EXPECT_EQ(skin->useCount, 2);
    EXPECT_EQ(Number(Run(self, "skeleton_skin_set", {"default"})), 1);
    EXPECT_EQ(skin->useCount, 1);
    DrawToSurface([&] { s->DrawInstance(self); });
    EXPECT_EQ(At(32, 12), kGreen);
    // A record copied from one showing the struct shares it.
    std::unique_ptr<CSkeletonInstance> copy(CSkeletonInstance::CopyFrom(other->skeleton));
    EXPECT_EQ(copy->skinObject, skin);
    EXPECT_EQ(skin->useCount, 2);
    // Deleting the copied record gives back its use and leaves the one held by the second
    // instance.
    copy.reset();
    EXPECT_EQ(skin->useCount, 1);
}

TEST_F(SkeletonSkins, WrongArgumentsRaiseTheirErrors) {
    TV number = Real(3);
    auto mixed = Names({"alt", ""});
    auto names = Names({"alt"});
    // The last two rows pass the same array, so the instance alone decides between the error and a
    // made skin.
    const struct {
        CInstance* on;
        RValue* skins;
        const char* error;
        bool made;
    } cases[] = {
        {self, &number.v,
         "skeleton_skin_create argument 2 incorrect type (number) expecting an Array", false},
        {self, &mixed->v,
         "skeleton_skin_create argument 2 [array element 1] incorrect type (number) expecting a "
         "String",
         false},
        {nullptr, &names->v, "skeleton_skin_create() must be called in an instance context", false},
        {self, &names->v, "", true},
    };
    for (const auto& c : cases) {
        auto made = Create(c.on, "s", c.skins);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(SkeletonSkin_FromValue(&made->v) != nullptr, c.made) << c.error;
        // A refused call leaves the result undefined, not a half-made struct.
        EXPECT_EQ(made->v.Kind(), c.made ? VALUE_OBJECT : VALUE_UNDEFINED) << c.error;
    }
}

} // namespace
