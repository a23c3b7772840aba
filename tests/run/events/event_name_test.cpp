// Readable event and key names of the error texts.
#include "runner/run/events/event_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares the event and key names used in error texts with tables of expected strings. The cases
// cover ordinary names, numbers worked out from the subtype, and codes that must fall back to an
// unknown or undefined text. Other event 25, for example, is User Defined 15, since the user
// events start at 10.
TEST(EventName, EventsByTypeAndSubtype) {
    const struct {
        int32_t type, subtype;
        const char* name;
    } cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 2, " Step Event2"},
        {4, 7, " Step Event<undefined>"},
        {5, 13, "Keyboard Event for <Enter> Key"},
        {9, 65, "Key Press Event for A-key Key"},
        {10, 112, "Key Release Event for F1 Key"},
        {6, 50, "Mouse Event for Glob Left Button"},
        {6, 61, "Mouse Event for Mouse Wheel Down"},
        {6, 12, "Mouse Event for <unknown>"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 58, "Other Event: Animation Update"},
        {7, 62, "Async Event: HTTP"},
        {7, 64, "Async Event: <unknown>"},
        {8, 64, "Draw Event"},
        {14, 0, "PreCreate Event"},
        {12, 0, "<Unknown Event>"},
    };
    // Wrapping the result in a string compares the text rather than the pointers.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(Event_GetName(c.type, c.subtype)), c.name);
}

// Includes codes beside the valid ranges: 123 is F12 but 124 is unknown, and 108 falls in a gap
// between keypad keys.
TEST(EventName, Keys) {
    const struct {
        int32_t key;
        const char* name;
    } cases[] = {
        {0, "<no key>"},   {1, "<any key>"},   {8, "<Backspace>"}, {46, "<Delete>"},
        {48, "0-key"},     {90, "Z-key"},      {96, "Keypad-0"},   {105, "Keypad-9"},
        {110, "Keypad ."}, {108, "<unknown>"}, {123, "F12"},       {124, "<unknown>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(Event_GetKeyName(c.key)), c.name);
}

} // namespace
