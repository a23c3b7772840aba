// The "Texture Group Info" debug text: every group's name and load status, drawn over the frame
// while the debug flag word asks for it.
#include "runner/debug/debug_text.h"
#include "runner/gfx/pages/texture_groups.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kOutline = 0xFF000000;
constexpr uint32_t kText = 0xFFFFFFFF;
constexpr float kLeft = 10;
constexpr float kTop = 100;
constexpr const char* kStatusNames[] = {"Unloaded", "Loading", "Loaded", "Fetched"};

// Groups of the runner's own ("__VV__") are left out.
bool Listed(const TextureGroupInfo* group) {
    return group && group->name && std::strncmp(group->name, "__VV__", 6) != 0;
}

} // namespace

void TextureGroup_DrawInfoOverlay() {
    const float line = DebugText_LineHeight();
    int32_t widest = 0;
    for (int32_t i = 0; i < TextureGroup_Count(); ++i)
        if (const TextureGroupInfo* group = TextureGroup_Get(i); Listed(group))
            widest =
                std::max(widest, Debug_TextWidth(group->name, int32_t(std::strlen(group->name))));
    const float status = kLeft + float(std::max(200, widest + 20));
    float y = kTop;
    Debug_DrawTextOutlined(kLeft, y, kOutline, kText, "Texture Group Info");
    y += 2 * line;
    Debug_DrawTextOutlined(kLeft, y, kOutline, kText, "Name:");
    Debug_DrawTextOutlined(status, y, kOutline, kText, "Status:");
    for (int32_t i = 0; i < TextureGroup_Count(); ++i) {
        const TextureGroupInfo* group = TextureGroup_Get(i);
        if (!Listed(group)) continue;
        y += line;
        Debug_DrawTextOutlined(kLeft, y, kOutline, kText, "%s", group->name);
        Debug_DrawTextOutlined(status, y, kOutline, kText, "%s",
                               kStatusNames[std::max(TextureGroup_GetStatus(i), 0)]);
    }
}
