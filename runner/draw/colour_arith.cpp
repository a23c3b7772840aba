// Colour arithmetic.
#include "runner/draw/colour_arith.h"

#include <algorithm>
#include <cmath>

// Packs, blends and converts colours held with red in the low byte, then green, then blue. Inputs
// here are masked, not clamped, so 256 becomes 0. Colour_ToHSV and HSV_ToColour are inverses up to
// rounding, with hue on a scale where 255 stands for 360 degrees.
uint32_t Colour_FromBytes(int32_t r, int32_t g, int32_t b) {
    return uint32_t(r & 0xFF) + (uint32_t(g & 0xFF) << 8) + (uint32_t(b & 0xFF) << 16);
}

uint32_t Colour_FloatToByte(float alpha) {
    // NaN is replaced first because clamp would let it through to an undefined conversion. An
    // alpha of 0.5 gives 127.
    return static_cast<uint32_t>(std::clamp(std::isnan(alpha) ? 0.0f : alpha, 0.0f, 1.0f) * 255.0f);
}

uint32_t Colour_Blend(uint32_t a, uint32_t b, float amount) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto ca = static_cast<float>((a >> shift) & 0xFF);
        const auto cb = static_cast<float>((b >> shift) & 0xFF);
        const float mixed = std::nearbyint(ca * (1.0f - amount) + cb * amount);
        const auto channel =
            static_cast<uint32_t>(static_cast<int64_t>(std::isfinite(mixed) ? mixed : 0.0f));
        // The amount is not clamped, so results can leave the byte range and wrap: 200 and 100
        // with amount -1 give 300, stored as 44.
        out |= (channel & 0xFF) << shift;
    }
    return out;
}

uint32_t Colour_Merge(uint32_t a, uint32_t b, float amount) {
    return Colour_Blend(a, b, amount);
}

HSVColour Colour_ToHSV(uint32_t colour) {
    const float r = float(colour & 0xFF) / 255.0f;
    const float g = float((colour >> 8) & 0xFF) / 255.0f;
    const float b = float((colour >> 16) & 0xFF) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float delta = max - min;
    float h = 0.0f, s = 0.0f;
    if (max != 0.0f) {
        s = delta / max;
        // Greys have no hue; skipping them avoids dividing by a zero delta.
        if (s != 0.0f) {
            if (r == max)
                h = (g - b) * 60.0f / delta;
            else if (g == max)
                h = (b - r) * 60.0f / delta + 120.0f;
            else
                h = (r - g) * 60.0f / delta + 240.0f;
            if (h < 0.0f) h += 360.0f;
        }
    }
    return {std::clamp(h * 255.0f / 360.0f, 0.0f, 255.0f), std::clamp(s * 255.0f, 0.0f, 255.0f),
            std::clamp(max * 255.0f, 0.0f, 255.0f)};
}

HSVColour HSV_Set(float h, float s, float v) {
    return {std::clamp(h, 0.0f, 255.0f), std::clamp(s, 0.0f, 255.0f), std::clamp(v, 0.0f, 255.0f)};
}

uint32_t HSV_ToColour(const HSVColour& hsv) {
    float H = hsv.h * 360.0f / 255.0f;
    // A full turn is red again, so hue 255 is treated as 0.
    if (H == 360.0f) H = 0.0f;
    const float S = hsv.s / 255.0f, V = hsv.v / 255.0f;
    float rgb[3] = {V, V, V};
    if (S != 0.0f) {
        H /= 60.0f;
        const auto i = static_cast<int32_t>(H);
        const float f = H - float(i);
        const float p = (1.0f - S) * V, q = (1.0f - f * S) * V, t = (1.0f - (1.0f - f) * S) * V;
        const float table[6][3] = {{V, t, p}, {q, V, p}, {p, V, t},
                                   {p, q, V}, {t, p, V}, {V, p, q}};
        // Hue 170 is sector 4 with f = 0, giving pure blue. Indexes outside 0 to 4 use the last
        // row, which keeps the read inside the table.
        const auto& row = table[i >= 0 && i <= 4 ? i : 5];
        std::copy(row, row + 3, rgb);
    }
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const float c = std::trunc(rgb[k] * 255.0f + 0.5f);
        out += uint32_t(std::clamp(c, 0.0f, 255.0f)) << (8 * k);
    }
    return out;
}
