// Colour conversions, in single precision as the colour built-ins compute them.
#include "runner/gfx/images/colour_convert.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts colour words to HSV and back, and blends or multiplies them channel by channel. Channel
// and Word take a word apart and rebuild it, ignoring and clearing bits 24-31. Floats become bytes
// in two ways: HSV_ToColour saturates through ToByte, while Colour_Blend wraps through LowByte.
float Clamp255(float value) {
    return std::clamp(value, 0.0f, 255.0f);
}

uint32_t Channel(uint32_t colour, int32_t index) {
    return (colour >> (8 * index)) & 0xFF;
}

uint32_t Word(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16;
}

// A channel of 0..1 as a byte: rounded half up, kept within 0..255.
uint32_t ToByte(float channel) {
    const float scaled = channel * 255.0f + 0.5f;
    // Written as a negation so that NaN also gives 0 and never reaches the integer cast.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255u : uint32_t(scaled);
}

// The nearest integer (ties to even), reduced to its low 8 bits.
uint32_t LowByte(float value) {
    const float rounded = std::nearbyint(value);
    // Keeps the value within int64_t, where the cast is defined; NaN and infinities give 0.
    if (!(std::fabs(rounded) < 9.0e18f)) return 0;
    // Values outside a byte wrap: 300 becomes 44 and -1 becomes 255.
    return uint32_t(int64_t(rounded)) & 0xFF;
}

} // namespace

void Colour_ToHSV(HSVTriple* out, uint32_t colour) {
    const float r = float(Channel(colour, 0)) / 255.0f;
    const float g = float(Channel(colour, 1)) / 255.0f;
    const float b = float(Channel(colour, 2)) / 255.0f;
    const float max = std::max({r, g, b});
    const float delta = max - std::min({r, g, b});
    float h = 0, s = 0;
    if (max != 0) {
        s = delta / max;
        // For greys delta is 0, so the hue stays 0 instead of dividing by it.
        if (s != 0) {
            if (r == max)
                h = (g - b) * 60.0f / delta;
            else if (g == max)
                h = (b - r) * 60.0f / delta + 120.0f;
            else
                h = (r - g) * 60.0f / delta + 240.0f;
            // Only the red case goes negative: magenta gives -60, which becomes 300 and is stored
            // as 212.5.
            if (h < 0) h += 360.0f;
        }
    }
    HSV_Set(out, h * 255.0f / 360.0f, s * 255.0f, max * 255.0f);
}

void HSV_Set(HSVTriple* out, float h, float s, float v) {
    out->h = Clamp255(h);
    out->s = Clamp255(s);
    out->v = Clamp255(v);
}

uint32_t HSV_ToColour(const HSVTriple& hsv) {
    float h = hsv.h * 360.0f / 255.0f;
    // Hue 255 is a full turn and equals hue 0. Left at 360 it would reach the default case with f
    // = 0 and turn red into magenta.
    if (h == 360.0f) h = 0;
    const float s = hsv.s / 255.0f;
    const float v = hsv.v / 255.0f;
    float r = v, g = v, b = v;
    if (s != 0) {
        h /= 60.0f;
        // The sector of 60 degrees picks the channel order: hue 85 is 120 degrees, so i = 2, f = 0
        // and green leads.
        const int32_t i = int32_t(h);
        const float f = h - float(i);
        const float p = v * (1 - s);
        const float q = v * (1 - f * s);
        const float t = v * (1 - (1 - f) * s);
        switch (i) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    return Word(ToByte(r), ToByte(g), ToByte(b));
}

// The amount is not clamped. 200 towards 100 at 0.25 gives 175, but an amount outside 0..1 can
// leave the byte range and wrap.
uint32_t Colour_Blend(uint32_t a, uint32_t b, float amount) {
    uint32_t out[3];
    for (int32_t i = 0; i < 3; ++i)
        out[i] = LowByte(float(Channel(a, i)) * (1 - amount) + float(Channel(b, i)) * amount);
    return Word(out[0], out[1], out[2]);
}

uint32_t Colour_Multiply(uint32_t a, uint32_t b) {
    uint32_t out[3];
    // Division truncates: 128 times 128 gives 64, and 255 leaves the other channel unchanged.
    for (int32_t i = 0; i < 3; ++i)
        out[i] = Channel(a, i) * Channel(b, i) / 255;
    return Word(out[0], out[1], out[2]);
}

void RGBTriple_Set(RGBTriple* out, uint8_t r, uint8_t g, uint8_t b) {
    out->b = b;
    out->g = g;
    out->r = r;
}

uint32_t RGBTriple_ToColour(const RGBTriple& triple) {
    return Word(triple.r, triple.g, triple.b);
}
