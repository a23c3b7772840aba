// The default text of structs: own members, then the prototypes' property members.
#include <gtest/gtest.h>

#include <string>

#include "object_test_util.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/property.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/core/variables/variable_names.h"

namespace {

// The handler called directly, outside the text writer: member strings are not quoted.
std::string Handler(VVObjectBase* self) {
    RValue result{};
    Struct_DefaultToString(&result, self, self, 0, nullptr);
    std::string text = RValue_GetText(&result);
    // The text has been copied into the std::string by now, so freeing the result cannot leave it
    // dangling.
    RValue_Free(&result);
    return text;
}

std::string Text(const RValue* value) {
    // The writer receives the addresses of an empty buffer's start, position and capacity and
    // allocates through them; the caller then owns the buffer and frees it from its start.
    char* start = nullptr;
    char* position = nullptr;
    int32_t capacity = 0;
    RValue_ToString(&start, &position, &capacity, value);
    std::string text = start ? start : "";
    MM_FREE(start);
    return text;
}

// Ignores the object and the arguments, so a 7 in a struct's text can only have come from calling
// this getter.
RValue* ReadSeven(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    RValue_SetReal(result, 7);
    return result;
}

struct StructText : ::testing::Test {
    void SetUp() override { NamesAfresh(); }
};

TEST_F(StructText, ListsMembersSkippingHiddenAndUnset) {
    RValue value{};
    VVObjectBase* s = Struct_CreateValue(&value);
    Struct_InitObject(&value);
    EXPECT_EQ(Handler(s), "{  }");
    s->AddReal("a", 1, 7);
    s->AddString("b", "x", 7);
    s->AddReal("@@hidden", 2, 7);
    // Creates the member without giving it a value, which keeps it out of the text, just as the @@
    // prefix does for the one above.
    s->FindOrCreateVariable(Variable_GetIdOrAdd("unset"));
    EXPECT_EQ(Handler(s), "{ a : 1, b : x }");
    // From here on value still points at the deleted struct and must not be read or freed.
    DestroyObject(s);
}

TEST_F(StructText, ARecursiveStructIsCutShort) {
    RValue value{};
    VVObjectBase* s = Struct_CreateValue(&value);
    Struct_InitObject(&value);
    // The struct becomes its own member, so a writer that followed members without a check would
    // never end. This goes through the full writer, which is why the warning appears in quotes.
    s->AddObject("me", s, 7);
    EXPECT_NE(Text(&value).find("{ me : \"Warning: recursive struct found\" }"), std::string::npos) << Text(&value);
    DestroyObject(s);
}

TEST_F(StructText, PrototypePropertiesAreReadThroughTheirGetters) {
    RValue value{};
    VVObjectBase* s = Struct_CreateValue(&value);
    Struct_InitObject(&value);
    VVObjectBase* base = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    VVObjectBase* property = Property_Create(nullptr, ReadSeven, nullptr);
    // Links base in between, giving the chain s, base, then the former prototype. The old pointer
    // has to be read here, before s->prototype is overwritten below.
    base->prototype = s->prototype;
    base->AddObject("seven", property, 0);
    base->AddReal("plain", 3, 7);  // not a property: not listed
    s->prototype = base;
    s->AddReal("own", 1, 7);
    EXPECT_EQ(Handler(s), "{ own : 1, seven : 7 }");
    // Only the three objects made here are deleted; the prototype that base points to is shared
    // and stays.
    for (VVObjectBase* x : {s, base, property}) DestroyObject(x);
}

}  // namespace
