// The debug references and the dbg_* built-ins on the test game's global object: what the views,
// sections and controls hold, their errors, and the sections' copy and paste of values.
#include "runner/code/settings/debug_flags.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/debug/debug_controls.h"
#include "runner/debug/debug_refs.h"
#include "tests/code/test_game.h"
#include "tests/lib/lib_test_util.h"

#include <string>
#include <vector>

namespace {

TV ObjectValue(VVObjectBase* o) {
    return TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(o));
}

// A result of a kind without counted parts (references, pointers), kept past the call.
TV Keep(const RValue* r) {
    return TV(r->Kind(), uint64_t(r->v64));
}

// Each test starts with a running test game and a cleared overlay state, and leaves no views or
// references behind.
class DebugViewTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        TestGame_Start();
        DebugOverlay_State() = DebugOverlayState{};
    }
    void TearDown() override {
        // Controls name their references by index, so the views go first and no control is left
        // with an index whose reference is gone.
        DebugViews_Clear();
        DebugRef_FreeAll();
        DebugOverlay_State() = DebugOverlayState{};
        TestGame_End();
        LibTest::TearDown();
    }

    // Adds the variable's name when it is new. ARRAY_INDEX_NONE addresses the variable as a whole,
    // not an element of an array in it.
    static void SetGlobal(const char* name, const TV& value) {
        Variable_SetOnObject(g_GlobalObject, Variable_GetIdOrAdd(name), ARRAY_INDEX_NONE, &value.v);
    }
    // Reads the variable into a value of its own and frees it after making the text. Strings show
    // in single quotes, so bob reads as 'bob'.
    static std::string Global(const char* name) {
        RValue out{};
        Variable_GetFromObject(g_GlobalObject, Variable_GetIdOrAdd(name), ARRAY_INDEX_NONE, &out,
                               false, false);
        std::string text = Show(&out);
        RValue_Free(&out);
        return text;
    }
    // A reference to a global variable, as ref_create(global, name) makes it.
    TV RefTo(const char* name) {
        return Keep(Call("ref_create", ObjectValue(g_GlobalObject), name));
    }
    // The low 32 bits of a reference value are its slot in the reference table; the high 32 bits
    // hold the tag.
    static int32_t Index(const TV& ref) { return ref.v.v32; }
    // Follows the reference to its present value, or answers "unresolved" when DebugRef_Get fails.
    static std::string Value(const TV& ref) {
        RValue out{};
        if (!DebugRef_Get(Index(ref), &out)) return "unresolved";
        std::string text = Show(&out);
        RValue_Free(&out);
        return text;
    }

    // Views form a singly linked list with new ones at the end. The result is null when there are
    // none, so a test that goes on to read its sections must have made a control first.
    static DBGView* LastView() {
        DBGView* last = DebugViews_First();
        while (last && last->next)
            last = static_cast<DBGView*>(last->next);
        return last;
    }
    // The controls of a section, as class-name letters.
    static std::vector<DBGControl*> Controls(const DBGSection* section) {
        // Collects pointers to the controls in the order they were added. They stay part of the
        // section and are of no use once it is deleted.
        std::vector<DBGControl*> out;
        for (DBGControl* c = section->first; c; c = c->next)
            out.push_back(c);
        return out;
    }
};

// Covers the forms of ref_create: an object with a variable name, the same with an index or an
// index reference, and an existing reference with either of these.
TEST_F(DebugViewTest, ReferencesNameAndReachVariablesElementsAndOtherReferences) {
    SetGlobal("speed", Real(3));
    SetGlobal("list", Arr(10, 20, 30));
    SetGlobal("pick", Real(2));
    SetGlobal("point", Keep(Call("ref_create", ObjectValue(g_GlobalObject), "speed")));
    const TV speed = RefTo("speed");
    const TV list = RefTo("list");
    const TV pick = RefTo("pick");
    const TV second = Keep(Call("ref_create", ObjectValue(g_GlobalObject), "list", 1));
    // The index is itself a reference, so the element follows the variable pick: it holds 2, which
    // reaches the third item, 30. The name joins both parts as list@pick.
    const TV picked = Keep(Call("ref_create", list, pick));
    const TV keyed = Keep(Call("ref_create", list, 0));
    const TV named = Keep(Call("ref_create", ObjectValue(g_GlobalObject), "list", pick));
    EXPECT_EQ(TakeError(), "");
    struct Case {
        const TV& ref;
        const char* name;
        const char* value;
    } cases[] = {
        {speed, "speed", "3"},   {second, "list@1", "20"},   {picked, "list@pick", "30"},
        {keyed, "list@0", "10"}, {named, "list@pick", "30"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.ref.v.Kind(), VALUE_REF) << c.name;
        // The upper half of the 64 bits must be the debug tag; it tells these references from
        // handles of other kinds, such as a ds_map.
        EXPECT_EQ(uint32_t(uint64_t(c.ref.v.v64) >> 32), DEBUG_REF_TAG) << c.name;
        EXPECT_EQ(DebugRef_At(Index(c.ref))->name, c.name);
        EXPECT_EQ(Value(c.ref), c.value) << c.name;
    }
    // Writing through an element reference changes the variable's array.
    const TV ninetyNine = Real(99);
    const TV seven = Real(7);
    // pick still holds 2, so the write lands in the third element and the other two keep their
    // values.
    EXPECT_TRUE(DebugRef_Set(Index(picked), &ninetyNine));
    EXPECT_EQ(Global("list"), "[10, 20, 99]");
    EXPECT_TRUE(DebugRef_Set(Index(speed), &seven));
    EXPECT_EQ(Global("speed"), "7");
}

// The error names the kind found in the handle's tag, or "unknown" for a tag with no name. A plain
// number is no handle at all and gets the general message.
TEST_F(DebugViewTest, RefCreateErrors) {
    const struct {
        TV first;
        const char* error;
    } cases[] = {
        {Ref(0x02000002, 0), "argument 0 invalid handle, expecting dbgref got ds_map"},
        {Ref(0x7F000000, 0), "argument 0 invalid handle, expecting dbgref got unknown"},
        {Real(123456), "Unable to create a ref"},
    };
    for (const auto& c : cases) {
        Call("ref_create", c.first, "speed");
        EXPECT_EQ(TakeError(), c.error);
    }
    const TV speed = RefTo("speed");
    // The second argument goes through the same handle check, and the message carries its own
    // number, 1.
    Call("ref_create", speed, Ref(0x02000002, 0));
    EXPECT_EQ(TakeError(), "argument 1 invalid handle, expecting dbgref got ds_map");
}

TEST_F(DebugViewTest, FirstControlMakesDefaultViewAndSectionAndShowsTheOverlay) {
    SetGlobal("on", Bool(true));
    // No view or section was made before this call, so the checkbox has to bring both with it,
    // each named "Default".
    Call("dbg_checkbox", RefTo("on"));
    EXPECT_EQ(TakeError(), "");
    DBGView* view = DebugViews_First();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name, "Default");
    EXPECT_EQ(view->x, -1);
    EXPECT_EQ(view->y, -1);
    EXPECT_EQ(view->width, 500);
    EXPECT_EQ(view->height, 400);
    ASSERT_NE(view->first, nullptr);
    EXPECT_EQ(view->first->name, "Default");
    const auto controls = Controls(view->first);
    ASSERT_EQ(controls.size(), 1u);
    auto* box = dynamic_cast<DBGCheckBox*>(controls[0]);
    ASSERT_NE(box, nullptr);
    // No label was passed, so the control takes the name of its reference.
    EXPECT_EQ(box->label, "on");
    // SetUp cleared the overlay state, so these flags come from making the control alone.
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000100u);
}

// A control goes to the section that is last at the time of the call: the first watch lands in
// "First", and everything after the second dbg_section call in "Second".
TEST_F(DebugViewTest, ControlsJoinTheLastSectionOfTheLastView) {
    SetGlobal("a", Real(1));
    const TV ref = RefTo("a");
    const TV view = Keep(Call("dbg_view", "Tuning", true, 10, 20));
    const TV first = Keep(Call("dbg_section", "First"));
    Call("dbg_watch", ref);
    const TV second = Keep(Call("dbg_section", "Second", false));
    Call("dbg_watch", ref, "A");
    Call("dbg_same_line");
    Call("dbg_text", "plain words");
    // The handle a script gets for a view is a plain pointer value, and that pointer is the view
    // itself.
    ASSERT_EQ(view.v.Kind(), VALUE_PTR);
    auto* v = static_cast<DBGView*>(view.v.ptr);
    EXPECT_EQ(v, LastView());
    EXPECT_EQ(v->x, 10);
    EXPECT_EQ(v->y, 20);
    // Only the position was passed, so the width stays at its default.
    EXPECT_EQ(v->width, 500);
    auto* s1 = static_cast<DBGSection*>(first.v.ptr);
    auto* s2 = static_cast<DBGSection*>(second.v.ptr);
    EXPECT_TRUE(s1->openByDefault);
    EXPECT_FALSE(s2->openByDefault);
    EXPECT_EQ(Controls(s1).size(), 1u);
    const auto in2 = Controls(s2);
    // The same-line marker is an entry of the list like the others, so it counts as one of the
    // three.
    ASSERT_EQ(in2.size(), 3u);
    EXPECT_EQ(static_cast<DBGWatch*>(in2[0])->label, "A");
    EXPECT_NE(dynamic_cast<DBGSameLine*>(in2[1]), nullptr);
    EXPECT_EQ(static_cast<DBGText*>(in2[2])->label, "plain words");
    // A literal text has no reference behind it, which is stored as -1.
    EXPECT_EQ(static_cast<DBGText*>(in2[2])->ref, -1);

    EXPECT_EQ(Text("dbg_section_exists", second), "true");
    // From here on s2 and in2 belong to a removed section and must not be read; only the handle is
    // used, as the argument of the existence check.
    Call("dbg_section_delete", second);
    EXPECT_EQ(Text("dbg_section_exists", second), "false");
    EXPECT_EQ(Text("dbg_view_exists", view), "true");
    EXPECT_EQ(Text("dbg_view_exists", Real(3)), "false");
    Call("dbg_view_delete", view);
    EXPECT_EQ(Text("dbg_view_exists", view), "false");
    // The deleted view was the only one, so the list is empty again.
    EXPECT_EQ(DebugViews_First(), nullptr);
    EXPECT_EQ(TakeError(), "");
}

// Makes the controls first and then checks them by position, so the indexes into c below follow
// the order of these calls.
TEST_F(DebugViewTest, ControlArgumentsDefaultsAndForms) {
    SetGlobal("level", Real(1));
    const TV ref = RefTo("level");
    // The list of names is split at the commas and nothing is trimmed, so the third name keeps its
    // leading space.
    Call("dbg_drop_down", ref, "low,medium, high");
    // Two values but one name: the missing second name is filled with an empty string.
    Call("dbg_drop_down", ref, Arr(10, 20), Arr("ten"), "Speed");
    Call("dbg_slider", ref, 0, 1, "Amount", 0.25);
    // The integer slider drops fractions instead of rounding: 0.9 becomes 0, 10.7 becomes 10 and
    // the step 2.5 becomes 2. The undefined label falls back to the reference's name.
    Call("dbg_slider_int", ref, 0.9, 10.7, Undefined(), 2.5);
    Call("dbg_text_input", ref, "Count", "int");
    Call("dbg_text_input", ref, "Rate", "real");
    Call("dbg_text_input", ref, "Name");
    // A script is passed as its index plus 100000, and the button keeps that number as its
    // callable.
    Call("dbg_button", "Go", Real(100000 + SCRIPT_ADD));
    Call("dbg_sprite", Arr(ref, ref), Arr(ref), "Look");
    Call("dbg_text", Arr(ref, ref));
    EXPECT_EQ(TakeError(), "");
    const auto c = Controls(LastView()->last);
    // Ten calls make eleven controls, because the last dbg_text gets two references and makes one
    // text for each.
    ASSERT_EQ(c.size(), 11u);
    auto* words = static_cast<DBGDropDown*>(c[0]);
    EXPECT_FALSE(words->arrayForm);
    EXPECT_EQ(words->names, (std::vector<std::string>{"low", "medium", " high"}));
    EXPECT_EQ(words->label, "level");
    auto* numbers = static_cast<DBGDropDown*>(c[1]);
    EXPECT_TRUE(numbers->arrayForm);
    EXPECT_EQ(numbers->names, (std::vector<std::string>{"ten", ""}));
    EXPECT_EQ(numbers->label, "Speed");
    ASSERT_EQ(numbers->values.size(), 2u);
    EXPECT_EQ(Show(numbers->values[1]->Get()), "20");
    auto* slider = static_cast<DBGSlider*>(c[2]);
    EXPECT_EQ(slider->label, "Amount");
    EXPECT_EQ(slider->step, 0.25);
    auto* integer = static_cast<DBGSliderInt*>(c[3]);
    EXPECT_EQ(integer->minimum, 0);
    EXPECT_EQ(integer->maximum, 10);
    EXPECT_EQ(integer->step, 2);
    EXPECT_EQ(integer->label, "level");
    EXPECT_EQ(static_cast<DBGTextInput*>(c[4])->kind, DBG_TEXT_INTEGER);
    EXPECT_EQ(static_cast<DBGTextInput*>(c[5])->kind, DBG_TEXT_REAL);
    EXPECT_EQ(static_cast<DBGTextInput*>(c[6])->kind, DBG_TEXT_STRING);
    auto* button = static_cast<DBGButton*>(c[7]);
    // No size was passed to dbg_button, so this is the default one.
    EXPECT_EQ(button->width, 150);
    EXPECT_EQ(button->height, 25);
    // Buttons are numbered for the whole run: an earlier test's button may hold 0.
    const std::string name = DebugRef_At(button->ref)->name;
    EXPECT_EQ(name.substr(0, 8), "@@DbgRef");
    // Eight characters stand before the number and two after it, so the digits are size - 10
    // characters long.
    EXPECT_EQ(name.substr(8, name.size() - 10).find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(name.substr(name.size() - 2), "@@");
    EXPECT_EQ(Value(Ref(DEBUG_REF_TAG, button->ref)), std::to_string(100000 + SCRIPT_ADD));
    // Two sprite references against one frame reference pair once.
    EXPECT_EQ(static_cast<DBGSprite*>(c[8])->label, "Look");
    EXPECT_EQ(static_cast<DBGText*>(c[9])->ref, Index(ref));
    EXPECT_EQ(static_cast<DBGText*>(c[10])->label, "level");
}

TEST_F(DebugViewTest, ADropDownKeepsItsItemValuesThroughACollection) {
    SetGlobal("pick", Real(0));
    const TV ref = RefTo("pick");
    // Once the call is over, only the drop-down holds the item arrays.
    Call("dbg_drop_down", ref, Arr(Arr(1, 2), Arr(3)), Arr("pair", "one"));
    auto* dropDown = static_cast<DBGDropDown*>(Controls(LastView()->last).back());
    ASSERT_EQ(dropDown->values.size(), 2u);
    // The owner of the second item's array, [3]. Its address is kept only to be compared with the
    // table's slots.
    VVObjectBase* item = dropDown->values[1]->Get()->pRefArray->owner;
    // Whether the collector still has the object (it may have moved it to another slot).
    auto collected = [&] {
        // Every slot is searched, since the object's old slot number may no longer be right after
        // a collection.
        for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
            if (g_GCObjectTable.slots[i] == item) return false;
        return true;
    };
    GC_CollectAll();
    // The temporary arrays of the call are gone by now, so the object survives only if the
    // collector reaches it through the drop-down.
    EXPECT_FALSE(collected());
    // Choosing the item writes the array it keeps.
    DebugRef_Set(Index(ref), dropDown->values[1]->Get());
    EXPECT_EQ(Global("pick"), "[3]");
    // Without the drop-down (and the variable) nothing holds them any more.
    SetGlobal("pick", Real(0));
    // Both holders must go before the second collection: the variable took the array when the item
    // was chosen, and the drop-down has kept it since the call.
    DebugViews_Clear();
    GC_CollectAll();
    EXPECT_TRUE(collected());
}

TEST_F(DebugViewTest, ReferenceAndCallableErrors) {
    SetGlobal("a", Real(1));
    const TV ref = RefTo("a"); // the table's first growth gives it 15 slots
    // With 15 slots the valid ones are 0 to 14, so 15 is refused. A handle of another kind is
    // reported as slot -1, while a plain number is taken as the slot itself, here -2.
    const struct {
        const char* builtin;
        TV argument;
        const char* error;
    } cases[] = {
        {"dbg_checkbox", Ref(DEBUG_REF_TAG, 15),
         "dbg_checkbox argument 1 invalid reference to (dbgref) - requested 15 max is 15"},
        {"dbg_watch", Ref(0x02000001, 0),
         "dbg_watch argument 1 invalid reference to (dbgref) - requested -1 max is 15"},
        {"dbg_slider", Real(-2),
         "dbg_slider argument 1 invalid reference to (dbgref) - requested -2 max is 15"},
        // Inside the table's size but not yet made: no control and no report.
        {"dbg_colour", Ref(DEBUG_REF_TAG, 9), ""},
    };
    for (const auto& c : cases) {
        Call(c.builtin, c.argument);
        EXPECT_EQ(TakeError(), c.error) << c.builtin;
    }
    // A negative number is reported as not being a function, but a string is passed over without
    // an error. Neither makes a button, so not even the default view appears.
    Call("dbg_button", "Go", Real(-7));
    EXPECT_EQ(TakeError(), "argument 1 needs to be function");
    Call("dbg_button", "Go", "not a function");
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(DebugViews_First(), nullptr) << "no control was made";
}

TEST_F(DebugViewTest, SectionCopyAndPasteByReferenceName) {
    SetGlobal("speed", Real(2.5));
    SetGlobal("name", Str("bob"));
    Call("dbg_slider", RefTo("speed"), 0, 10);
    Call("dbg_text_input", RefTo("name"), "Name");
    Call("dbg_watch", RefTo("name")); // watches keep no value
    DBGSection* section = LastView()->last;
    // The copy is a JSON object that maps reference names to present values. The text input is
    // listed as "name", after its reference, not under its label "Name".
    const std::string copied = section->CopyValues();
    EXPECT_NE(copied.find("\"speed\":2.5"), std::string::npos) << copied;
    EXPECT_NE(copied.find("\"name\":\"bob\""), std::string::npos) << copied;
    SetGlobal("speed", Real(9));
    SetGlobal("name", Str("eve"));
    // Pasting writes through the references, so the global variables return to the copied values.
    section->PasteValues(copied.c_str());
    EXPECT_EQ(Global("speed"), "2.5");
    EXPECT_EQ(Global("name"), "'bob'");
    // A key that matches no control is skipped, and the keys that do match are still applied.
    section->PasteValues("{\"other\": 1, \"speed\": 4}");
    EXPECT_EQ(Global("speed"), "4");
    // JSON that is not an object, and text that is not JSON, both leave the values as they were.
    section->PasteValues("[1, 2]");
    section->PasteValues("not json");
    EXPECT_EQ(Global("speed"), "4");
}

} // namespace
