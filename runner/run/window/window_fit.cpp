// Window size fitting, in single precision.
#include "runner/run/window/window_fit.h"

// Shrinks a size in place, first by width and then by the height that results, and never enlarges
// it.
void Window_FitToScreen(int32_t& width, int32_t& height, int32_t screenWidth, int32_t screenHeight,
                        int32_t captionAllowance, bool keepAspect) {
    if (screenWidth < width) {
        // Needs the old width for the ratio, so it runs before the width is replaced.
        if (keepAspect)
            height =
                static_cast<int32_t>(static_cast<float>(height) *
                                     (static_cast<float>(screenWidth) / static_cast<float>(width)));
        width = screenWidth;
    }
    const int32_t room = screenHeight - captionAllowance;
    // With keepAspect, 2000x1000 on a 1000x300 screen with allowance 50 becomes 1000x500, then
    // 500x250.
    if (room < height && height > 0) {
        if (keepAspect)
            width = static_cast<int32_t>(static_cast<float>(width) *
                                         (static_cast<float>(room) / static_cast<float>(height)));
        height = room;
    }
}
