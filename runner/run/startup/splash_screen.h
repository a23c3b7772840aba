// The splash: splash.png from the game folder, letterboxed into the window for the first
// frames of the start-up.
#pragma once

#include <cstdint>

// Where the image lies in the window, in window pixels.
struct SplashRect {
    float left, top, right, bottom;
};

// The image of w x h letterboxed into a window of W x H: the full window unless both heights
// are above 0.
SplashRect Splash_Fit(int32_t windowWidth, int32_t windowHeight, int32_t imageWidth,
                      int32_t imageHeight);
// Whether splash.png exists in the game folder.
bool Splash_Exists();
// Draws the splash for the frame index and returns the frames drawn so far; -1 frees the image
// and its texture and returns 0. A frame after the first waits 500 ms first.
int32_t Splash_Draw(int32_t frame);
// The start-up's five splash frames, when the image exists.
void Splash_Show();
