// The runner's display device on a real window of SDL's offscreen driver, and read-back of
// its targets (rows top first).
#pragma once

#include "platform/gpu/gpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class CWindow;

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pixel& pixel);
bool Near(const Pixel& a, const Pixel& b, int tolerance);

class GlDeviceTest : public ::testing::Test {
  protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;
    // The window's client size; a fixture may choose another before SetUp.
    int32_t clientWidth = kWidth;
    int32_t clientHeight = kHeight;

    void SetUp() override;
    void TearDown() override;
    // The texture's pixels through a staging copy; BGRA targets are given as RGBA.
    std::vector<Pixel> Read(CGpuTexture2D* texture);
    // The ScreenTexture that the frame is drawn into.
    std::vector<Pixel> ReadScreen();

    CWindow* window = nullptr;
    std::string console;
};
