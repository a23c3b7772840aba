// The save dialog's default extension: taken from the filter's first pattern and added to a
// typed name without one.
#include "runner/data/files/file_dialog.h"

#include <gtest/gtest.h>

namespace {

// Fields are split at '|' and the second one is the pattern; only its first ';' alternative
// counts, so "*.sav;*.bak" gives "sav". All that follows the first dot is kept ("tar.gz"), while a
// wildcard, a missing pattern or one without a dot gives an empty text.
TEST(FileDialog, TheFirstPatternGivesTheDefaultExtension) {
    const struct {
        const char* filter;
        const char* extension;
    } cases[] = {
        {"Text files|*.txt", "txt"},
        {"Saves|*.sav;*.bak|All|*.*", "sav"},
        {"Pictures|*.png|Text|*.txt", "png"},
        {"Archives|*.tar.gz", "tar.gz"},
        {"All files|*.*", ""},
        {"No pattern", ""},
        {"Odd|noext", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dialog_DefaultExtension(c.filter), c.extension) << c.filter;
    // A null filter gives the same empty extension as an empty one.
    EXPECT_EQ(Dialog_DefaultExtension(nullptr), "");
}

// Only the last path component is searched for a dot.
TEST(FileDialog, ATypedNameWithoutExtensionGetsIt) {
    const struct {
        const char* path;
        const char* filter;
        const char* chosen;
    } cases[] = {
        {"/home/p/notes", "Text files|*.txt", "/home/p/notes.txt"},
        {"/home/p/notes.md", "Text files|*.txt", "/home/p/notes.md"},
        {"/home/p.d/notes", "Text files|*.txt", "/home/p.d/notes.txt"},
        {"/home/p/notes", "All files|*.*", "/home/p/notes"},
        {"/home/p/", "Text files|*.txt", "/home/p/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dialog_AddDefaultExtension(c.path, c.filter), c.chosen) << c.path;
}

} // namespace
