// The GIF palettes: the fixed 3-3-2 cells, and the learned palette: 256 neurons trained on one
// pixel in 30 over 100 cycles with a shrinking neighbourhood, then sorted by green and searched
// outward from a green index.
#include "runner/lib/system/gif_quantise.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Turns RGBA pixels into palette indices for GIF frames, in two ways. The fixed way computes an
// index straight from the colour's high bits. The learned way trains a Network on samples of the
// frame, rounds and sorts its neurons into a palette, and then finds the nearest entry for each
// pixel. These steps must run in that order, since the search relies on the sorting by green and
// on the index built with it.
constexpr int32_t kNetSize = 256;
// Neurons 0 to 2 hold black, white and the first sampled colour; training leaves them alone.
constexpr int32_t kReserved = 3;
constexpr int32_t kSampling = 30;
constexpr int32_t kCycles = 100;
constexpr int32_t kRadiusBiasShift = 6;
// The radius carries 6 fraction bits so that it can shrink by less than one neuron: 32 is stored
// as 2048, and the first decay takes off 2048 / 30 = 68.
constexpr int32_t kInitialRadius = 32 << kRadiusBiasShift;
constexpr int32_t kRadiusDecrement = 30;
constexpr int32_t kInitialAlpha = 1024;
// 30 + 29 / 3 = 39, so the first decay lowers alpha from 1024 by 26 to 998.
constexpr int32_t kAlphaDecrement = 30 + (kSampling - 1) / 3;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = 1.0;
constexpr int32_t kPrimes[] = {499, 491, 487, 503};

struct Neuron {
    double b, g, r;
};

struct Network {
    Neuron n[kNetSize];
    double freq[kNetSize];
    double bias[kNetSize];

    Network() {
        n[0] = {0, 0, 0};
        n[1] = {255, 255, 255};
        n[2] = {0, 0, 0};
        for (int32_t i = kReserved; i < kNetSize; ++i) {
            // The trainable neurons start as a ramp of greys, from 0 at neuron 3 to just under 254
            // at neuron 255.
            const double v = double(i - kReserved) * 255.0 / double(kNetSize - kReserved);
            n[i] = {v, v, v};
        }
        for (int32_t i = 0; i < kNetSize; ++i) {
            // Each neuron starts with an equal share of the wins, so the shares add up to 1.
            freq[i] = 1.0 / kNetSize;
            bias[i] = 0;
        }
    }

    // The neuron with the smallest distance minus bias; the frequencies and biases follow.
    int32_t Contest(double b, double g, double r) {
        // Larger than any real distance, which is at most 3 * 255 = 765, so the first neuron
        // compared always replaces them.
        double bestDistance = 1e30, bestBiased = 1e30;
        int32_t best = -1, bestBias = -1;
        for (int32_t i = kReserved; i < kNetSize; ++i) {
            const double d = std::fabs(n[i].b - b) + std::fabs(n[i].g - g) + std::fabs(n[i].r - r);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
            // The bias grows for neurons that seldom win and makes them look closer, so that they
            // too get drawn into use.
            const double biased = d - bias[i];
            if (biased < bestBiased) {
                bestBiased = biased;
                bestBias = i;
            }
            freq[i] -= freq[i] * kBeta;
            bias[i] += freq[i] * kBetaGamma;
        }
        // The truly nearest neuron is charged for the win, while the one returned for training is
        // the winner after bias; the two can differ.
        freq[best] += kBeta;
        bias[best] -= kBetaGamma;
        return bestBias;
    }

    // Moves a neuron the fraction a of the way to the colour: with 0.5 a channel goes from 100 to
    // 150 for a target of 200, and with 1 it lands on the target.
    void Move(int32_t i, double a, double b, double g, double r) {
        n[i].b -= (n[i].b - b) * a;
        n[i].g -= (n[i].g - g) * a;
        n[i].r -= (n[i].r - r) * a;
    }

    void MoveNeighbours(int32_t j, int32_t rad, double a, double b, double g, double r) {
        const int32_t hi = std::min(j + rad, kNetSize);
        // Both limits are exclusive, so kReserved - 1 keeps neuron 2 and those below it out of
        // reach.
        const int32_t lo = std::max(j - rad, kReserved - 1);
        const double radSquared = double(rad) * rad;
        for (int32_t k = 1; j + k < hi || j - k > lo; ++k) {
            // The pull fades with the square of the distance: for a radius of 4 the neighbours at
            // 1, 2 and 3 get 1, 15/16 and 3/4 of it. The radius must not be 0, which Learn checks
            // first.
            const double factor = a * (radSquared - double(k - 1) * (k - 1)) / radSquared;
            if (j + k < hi) Move(j + k, factor, b, g, r);
            if (j - k > lo) Move(j - k, factor, b, g, r);
        }
    }

    bool Reserved(double b, double g, double r, int32_t* which) const {
        for (int32_t i = 0; i < kReserved; ++i)
            if (n[i].b == b && n[i].g == g && n[i].r == r) {
                *which = i;
                return true;
            }
        return false;
    }
};

int32_t Radius(int32_t radius) {
    const int32_t rad = radius >> kRadiusBiasShift;
    // A radius of 1 would reach no neighbour, so it becomes 0 and the neighbour step is skipped.
    // 2048 gives 32, 128 gives 2 and 127 gives 0.
    return rad <= 1 ? 0 : rad;
}

int32_t Step(int32_t pixels) {
    for (int32_t i = 0; i < 3; ++i)
        if (pixels % kPrimes[i] != 0) return kPrimes[i];
    return kPrimes[3];
}

void Learn(Network& net, const uint8_t* rgba, int32_t pixels) {
    const int32_t samples = pixels / kSampling;
    // Frames of fewer than 100 samples decay after every sample.
    const int32_t delta = std::max(samples / kCycles, 1);
    int32_t alpha = kInitialAlpha;
    int32_t radius = kInitialRadius;
    int32_t rad = Radius(radius);
    const int32_t step = Step(pixels);
    int64_t position = 0;
    for (int32_t i = 0; i < samples; ++i) {
        const uint8_t* p = rgba + position * 4;
        const double r = p[0], g = p[1], b = p[2];
        // The first sample takes the third reserved neuron, so its exact colour stays in the
        // palette.
        if (i == 0) net.n[2] = {b, g, r};
        int32_t chosen = 0;
        if (!net.Reserved(b, g, r, &chosen)) {
            chosen = net.Contest(b, g, r);
            // The fraction starts at 1, so early samples move their neuron all the way, and it
            // falls as alpha decays.
            const double a = double(alpha) / kInitialAlpha;
            net.Move(chosen, a, b, g, r);
            if (rad > 0) net.MoveNeighbours(chosen, rad, a, b, g, r);
        }
        position += step;
        // A loop and not a single subtraction, because the stride can be longer than a small
        // frame.
        while (position >= pixels)
            position -= pixels;
        if ((i + 1) % delta == 0) {
            alpha -= alpha / kAlphaDecrement;
            radius -= radius / kRadiusDecrement;
            rad = Radius(radius);
        }
    }
}

struct Colour {
    int32_t b, g, r;
};

int32_t Channel(double v) {
    // Adding 0.5 before the cut rounds to the nearest whole number, so 253.99 becomes 254.
    return std::clamp(int32_t(v + 0.5), 0, 255);
}

// The unbiased neurons sorted by green (selection sort, first on ties) and the green index.
void SortByGreen(const Network& net, Colour (&sorted)[kNetSize], int32_t (&greenIndex)[256]) {
    for (int32_t i = 0; i < kNetSize; ++i)
        sorted[i] = {Channel(net.n[i].b), Channel(net.n[i].g), Channel(net.n[i].r)};
    for (int32_t i = 0; i < kNetSize; ++i) {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < kNetSize; ++j)
            if (sorted[j].g < sorted[smallest].g) smallest = j;
        std::swap(sorted[i], sorted[smallest]);
    }
    int32_t previous = 0, start = 0;
    for (int32_t i = 0; i < kNetSize; ++i) {
        const int32_t g = sorted[i].g;
        if (g != previous) {
            // Each green value points at the middle of its run, and values that do not occur point
            // at the next higher green. With greens 0, 0, 0, 5 this gives 1 for green 0 and 3 for
            // greens 1 to 4.
            greenIndex[previous] = (start + i) / 2;
            for (int32_t v = previous + 1; v < g; ++v)
                greenIndex[v] = i;
            previous = g;
            start = i;
        }
    }
    greenIndex[previous] = (start + kNetSize - 1) / 2;
    // Greens above the largest one point at the last entry, so every lookup gives a valid
    // position.
    for (int32_t v = previous + 1; v < 256; ++v)
        greenIndex[v] = kNetSize - 1;
}

// The sorted position nearest to the colour, searching outward from the green index while the
// green difference alone is below the best distance.
int32_t Nearest(const Colour (&sorted)[kNetSize], const int32_t (&greenIndex)[256], int32_t b,
                int32_t g, int32_t r) {
    // 1000 exceeds the largest possible distance of 765, so the first entry looked at is always
    // accepted.
    int32_t best = 0, bestDistance = 1000;
    int32_t up = greenIndex[g], down = up - 1;
    auto consider = [&](int32_t at, int32_t greenDistance) {
        const int32_t d =
            std::abs(greenDistance) + std::abs(sorted[at].b - b) + std::abs(sorted[at].r - r);
        if (d < bestDistance) {
            bestDistance = d;
            best = at;
        }
    };
    while (up < kNetSize || down >= 0) {
        if (up < kNetSize) {
            const int32_t d = sorted[up].g - g;
            // Sorted greens move further away with each step in one direction, so once green alone
            // reaches the best distance nothing beyond can win, and the position is set out of
            // range to end that side.
            if (d >= bestDistance)
                up = kNetSize;
            else
                consider(up++, d);
        }
        if (down >= 0) {
            // The same cut-off going down. Taking turns between the two sides finds a close match
            // early and so ends both sooner.
            const int32_t d = g - sorted[down].g;
            if (d >= bestDistance)
                down = -1;
            else
                consider(down--, d);
        }
    }
    return best;
}

} // namespace

void GifPalette_Fixed(GifRgb (&palette)[256]) {
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t g = 0; g < 8; ++g)
            for (int32_t b = 0; b < 4; ++b)
                palette[r * 32 + g * 4 + b] = {uint8_t(std::floor((r + 0.5) * 255 / 8)),
                                               uint8_t(std::floor((g + 0.5) * 255 / 8)),
                                               uint8_t(std::floor((b + 0.5) * 255 / 4))};
}

uint8_t GifPalette_FixedIndex(uint32_t r, uint32_t g, uint32_t b) {
    // The inverse of the layout above: (100, 200, 50) falls in cells 3, 6 and 0 and gives 96 + 24
    // + 0 = 120. Channels must be at most 255 for the index to fit a byte.
    return uint8_t((r * 8 / 256) * 32 + (g * 8 / 256) * 4 + b * 4 / 256);
}

void GifPalette_Learn(const uint8_t* rgba, int32_t pixels, GifRgb (&palette)[256],
                      std::vector<uint8_t>& indices) {
    // The network takes about 10 KB of doubles, so it is kept on the heap.
    auto net = std::make_unique<Network>();
    Learn(*net, rgba, pixels);
    Colour sorted[kNetSize];
    int32_t greenIndex[256];
    SortByGreen(*net, sorted, greenIndex);
    // The palette keeps the sorted order, so the position Nearest returns is already the pixel's
    // GIF index.
    for (int32_t i = 0; i < kNetSize; ++i)
        palette[i] = {uint8_t(sorted[i].r), uint8_t(sorted[i].g), uint8_t(sorted[i].b)};
    indices.resize(size_t(pixels));
    for (int32_t i = 0; i < pixels; ++i) {
        const uint8_t* p = rgba + size_t(i) * 4;
        // The pixel's fourth byte, alpha, plays no part in the match.
        indices[size_t(i)] = uint8_t(Nearest(sorted, greenIndex, p[2], p[1], p[0]));
    }
}
