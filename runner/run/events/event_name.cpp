// Event and key names: the subtype tables of mouse, other and asynchronous events and the
// names of the keys.
#include "runner/run/events/event_name.h"

#include "runner/run/objects/object_table.h"

#include <cstdio>

namespace {

// Turns event and key numbers into readable text. Event_GetName picks the wording by type and
// fills in the subtype, using a table for mouse, other and asynchronous events and
// Event_GetKeyName for the three key events. Find searches the tables and answers with the
// kUnknown pointer for a number that has no row. Both name functions return a static buffer, so a
// result lasts only until that buffer is next written.
struct SubtypeName {
    int32_t subtype;
    const char* name;
};

// The numbering has gaps, such as 12 to 15 and 59, so rows are matched on the subtype they hold
// and not by position.
constexpr SubtypeName kMouseNames[] = {
    {0, "Left Button"},           {1, "Right Button"},
    {2, "Middle Button"},         {3, "No Button"},
    {4, "Left Pressed"},          {5, "Right Pressed"},
    {6, "Middle Pressed"},        {7, "Left Released"},
    {8, "Right Released"},        {9, "Middle Released"},
    {10, "Mouse Enter"},          {11, "Mouse Leave"},
    {16, "Joystick 1 Left"},      {17, "Joystick 1 Right"},
    {18, "Joystick 1 Up"},        {19, "Joystick 1 Down"},
    {21, "Joystick 1 Button 1"},  {22, "Joystick 1 Button 2"},
    {23, "Joystick 1 Button 3"},  {24, "Joystick 1 Button 4"},
    {25, "Joystick 1 Button 5"},  {26, "Joystick 1 Button 6"},
    {27, "Joystick 1 Button 7"},  {28, "Joystick 1 Button 8"},
    {31, "Joystick 2 Left"},      {32, "Joystick 2 Right"},
    {33, "Joystick 2 Up"},        {34, "Joystick 2 Down"},
    {36, "Joystick 2 Button 1"},  {37, "Joystick 2 Button 2"},
    {38, "Joystick 2 Button 3"},  {39, "Joystick 2 Button 4"},
    {40, "Joystick 2 Button 5"},  {41, "Joystick 2 Button 6"},
    {42, "Joystick 2 Button 7"},  {43, "Joystick 2 Button 8"},
    {50, "Glob Left Button"},     {51, "Glob Right Button"},
    {52, "Glob Middle Button"},   {53, "Glob Left Pressed"},
    {54, "Glob Right Pressed"},   {55, "Glob Middle Pressed"},
    {56, "Glob Left Released"},   {57, "Glob Right Released"},
    {58, "Glob Middle Released"}, {60, "Mouse Wheel Up"},
    {61, "Mouse Wheel Down"},
};

constexpr SubtypeName kOtherNames[] = {
    {0, "Outside Room"},     {1, "Intersect Boundary"}, {2, "Game Start"},
    {3, "Game End"},         {4, "Room Start"},         {5, "Room End"},
    {6, "No More Lives"},    {7, "Animation End"},      {8, "End Of Path"},
    {9, "No More Health"},   {10, "User Defined 0"},    {11, "User Defined 1"},
    {12, "User Defined 2"},  {13, "User Defined 3"},    {14, "User Defined 4"},
    {15, "User Defined 5"},  {16, "User Defined 6"},    {17, "User Defined 7"},
    {18, "User Defined 8"},  {19, "User Defined 9"},    {20, "User Defined 10"},
    {21, "User Defined 11"}, {22, "User Defined 12"},   {23, "User Defined 13"},
    {24, "User Defined 14"}, {25, "User Defined 15"},   {30, "Close Button"},
    {40, "Outside View 0"},  {41, "Outside View 1"},    {42, "Outside View 2"},
    {43, "Outside View 3"},  {44, "Outside View 4"},    {45, "Outside View 5"},
    {46, "Outside View 6"},  {47, "Outside View 7"},    {50, "Boundary View 0"},
    {51, "Boundary View 1"}, {52, "Boundary View 2"},   {53, "Boundary View 3"},
    {54, "Boundary View 4"}, {55, "Boundary View 5"},   {56, "Boundary View 6"},
    {57, "Boundary View 7"}, {58, "Animation Update"},
};

// 65 and 76 to 79 have no row, and the asynchronous pass does not deliver them either.
constexpr SubtypeName kAsyncNames[] = {
    {60, "Image Loaded"},   {61, "Sound Loaded"}, {62, "HTTP"},
    {63, "Dialog"},         {66, "IAP"},          {67, "Cloud"},
    {68, "Networking"},     {69, "Steam"},        {70, "Social"},
    {71, "Push"},           {72, "Save-Load"},    {73, "Audio Recording"},
    {74, "Audio Playback"}, {75, "System Event"}, {80, "Audio Playback Ended"},
};

// Holds only the keys with a fixed name; letters, digits, keypad digits and function keys are
// worked out in Event_GetKeyName.
constexpr SubtypeName kKeyNames[] = {
    {0, "<no key>"},   {1, "<any key>"},  {8, "<Backspace>"}, {9, "<Tab>"},
    {13, "<Enter>"},   {16, "<Shift>"},   {17, "<Ctrl>"},     {18, "<Alt>"},
    {27, "<Escape>"},  {32, "<Space>"},   {33, "<Page Up>"},  {34, "<Page Down>"},
    {35, "<End>"},     {36, "<Home>"},    {37, "<Left>"},     {38, "<Up>"},
    {39, "<Right>"},   {40, "<Down>"},    {45, "<Insert>"},   {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"}, {109, "Keypad -"},  {110, "Keypad ."},
    {111, "Keypad /"},
};

// Splits type 7 only: mouse subtypes 60 and 61 are the wheel and come from the mouse table.
constexpr int32_t kOtherAsyncFirst = 60;
// Kept as one named pointer because Event_GetKeyName recognises a failed search by comparing
// addresses, not text.
constexpr const char* kUnknown = "<unknown>";

// The array reference lets the table's length be deduced, so a table can grow without a separate
// count to keep in step.
template <size_t N> const char* Find(const SubtypeName (&table)[N], int32_t subtype) {
    for (const SubtypeName& row : table)
        if (row.subtype == subtype) return row.name;
    return kUnknown;
}

// Separate from the key buffer because Event_GetName formats a key name into this one, and
// snprintf must not read from the buffer it writes.
char g_eventName[512];
// Event_GetName also overwrites this for key events, so a key name held across such a call
// changes.
char g_keyName[64];

} // namespace

// Every case, the default included, fills the buffer, so the result is never null; snprintf cuts
// text beyond 511 characters.
const char* Event_GetName(int32_t type, int32_t subtype) {
    char* out = g_eventName;
    const size_t size = sizeof g_eventName;
    switch (type) {
    case 0:
        std::snprintf(out, size, "Create Event");
        break;
    case 1:
        std::snprintf(out, size, "Destroy Event");
        break;
    case 2:
        std::snprintf(out, size, "Alarm Event for alarm %d", subtype);
        break;
    case 3:
        std::snprintf(out, size, " Step Event%d", subtype);
        break;
    case 4:
        std::snprintf(out, size, " Step Event%s", Object_GetName(subtype));
        break;
    case 5:
        std::snprintf(out, size, "Keyboard Event for %s Key", Event_GetKeyName(subtype));
        break;
    case 9:
        std::snprintf(out, size, "Key Press Event for %s Key", Event_GetKeyName(subtype));
        break;
    case 10:
        std::snprintf(out, size, "Key Release Event for %s Key", Event_GetKeyName(subtype));
        break;
    case 6:
        std::snprintf(out, size, "Mouse Event for %s", Find(kMouseNames, subtype));
        break;
    case 7:
        // Subtype 7 gives "Other Event: Animation End" and 62 gives "Async Event: HTTP"; 59 falls
        // on the first side and has no row, so it reads as unknown.
        if (subtype < kOtherAsyncFirst)
            std::snprintf(out, size, "Other Event: %s", Find(kOtherNames, subtype));
        else
            std::snprintf(out, size, "Async Event: %s", Find(kAsyncNames, subtype));
        break;
    case 8:
        std::snprintf(out, size, "Draw Event");
        break;
    case 14:
        std::snprintf(out, size, "PreCreate Event");
        break;
    default:
        std::snprintf(out, size, "<Unknown Event>");
        break;
    }
    return out;
}

const char* Event_GetKeyName(int32_t key) {
    char* out = g_keyName;
    const size_t size = sizeof g_keyName;
    const char* fixed = Find(kKeyNames, key);
    // A pointer comparison is enough, since Find returns kUnknown itself on a miss. The first
    // range relies on digits and capital letters having their ASCII codes as key codes, so 65
    // prints as "A-key". The others subtract a base: 98 gives "Keypad-2" (98 - 96) and 116 gives
    // "F5" (116 - 111).
    if (fixed != kUnknown)
        std::snprintf(out, size, "%s", fixed);
    else if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90))
        std::snprintf(out, size, "%c-key", key);
    else if (key >= 96 && key <= 105)
        std::snprintf(out, size, "Keypad-%d", key - 96);
    else if (key >= 112 && key <= 123)
        std::snprintf(out, size, "F%d", key - 111);
    else
        std::snprintf(out, size, "<unknown>");
    return out;
}
