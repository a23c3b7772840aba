// Collision masks: one bit per pixel of the bounding box, leftmost pixel in the top bit; the
// look-up of a frame's mask and of one pixel, and the shaped build by alpha, ellipse or diamond.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "runner/core/values/double_saturate.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_page_entry.h"

namespace {

// Builds the one-bit masks of a sprite and answers look-ups in them. BuildCollisionMask settles
// the bounding box first, because RasteriseMasks sizes and fills the masks from it. GetFrameMask
// prefers these owned masks to the ones in the data file and returns a view that borrows its bits,
// so a view goes stale once FreeMasks runs. TestMaskPoint then reads one bit through that view.
// Frame numbers out of range are folded back, so with 4 frames 5 means 1 and -1 means 3.
int32_t Fold(int32_t frame, int32_t count) {
    int32_t f = frame % count;
    return f < 0 ? f + count : f;
}

// Narrows a frame's own entry to the visible columns vl..vr and rows vt..vb of the frame (none
// when vr < 0). Measured from the frame's corner on the page, so trimming again changes nothing.
void TrimEntry(TPE& e, int32_t vl, int32_t vt, int32_t vr, int32_t vb) {
    // An entry at x 100 with offset 4 has its corner at 96. Trimmed to start at column 10 it gets
    // x 106 and offset 10, which leads back to 96.
    const int32_t cornerX = e.x - e.xOffset, cornerY = e.y - e.yOffset;
    // A frame with nothing visible shrinks to one pixel at its corner. Otherwise the untouched
    // start values would give a negative size, -32 for a frame 32 wide.
    if (vr < 0) vl = vt = 0, vr = vb = 0;
    e.x = int16_t(cornerX + vl);
    e.y = int16_t(cornerY + vt);
    e.xOffset = int16_t(vl);
    e.yOffset = int16_t(vt);
    e.width = e.targetWidth = int16_t(vr - vl + 1);
    e.height = e.targetHeight = int16_t(vb - vt + 1);
}

// Describes bits by the box they were made for. A box of 2..11 has 10 columns in 2 bytes, so 6
// bits of padding end each row; the column count lets TestMaskPoint refuse them.
SpriteMask Layout(const uint8_t* bits, const float box[4]) {
    SpriteMask m;
    m.bits = bits;
    m.left = box[0];
    m.top = box[1];
    m.columns = std::max(Double_SaturateInt32(box[2] - box[0] + 1.0f), 0);
    m.rows = Mask_Rows(box[1], box[3]);
    m.stride = Mask_Stride(box[0], box[2]);
    return m;
}

} // namespace

// Both edges are inclusive, so 3..7 is 5 rows and equal edges are one. A box turned inside out
// gives 0, not a negative size.
int32_t Mask_Rows(float top, float bottom) {
    return std::max(Double_SaturateInt32(bottom - top + 1.0f), 0);
}

// Bytes per row, rounded up: 8 columns take 1, 9 take 2. The sum is 64-bit because adding 7 to a
// saturated width would overflow 32 bits.
int32_t Mask_Stride(float left, float right) {
    return static_cast<int32_t>(
        (int64_t(std::max(Double_SaturateInt32(right - left + 1.0f), 0)) + 7) >> 3);
}

SpriteMask CSprite::GetFrameMask(int32_t frame) const {
    if (!ownedMasks.empty()) {
        const size_t at =
            perFrameMasks
                ? static_cast<size_t>(Fold(frame, static_cast<int32_t>(ownedMasks.size())))
                : 0;
        return Layout(ownedMasks[at].data(), ownedMaskBox);
    }
    // Without stored masks the view has no bits, which the look-up treats as solid.
    if (!maskData || maskCount < 1) return {};
    // Data-file masks keep the layout of the box they were stored for, whatever the box is now.
    SpriteMask m = Layout(maskData, maskBox);
    // Stored masks lie back to back, so frame 2 of masks with 5 rows of 2 bytes starts 20 bytes
    // in. The factors are widened first to keep the product out of 32 bits.
    if (perFrameMasks)
        m.bits += static_cast<size_t>(Fold(frame, maskCount)) * static_cast<size_t>(m.rows) *
                  static_cast<size_t>(m.stride);
    return m;
}

bool CSprite::TestMaskPoint(int32_t x, int32_t y, const SpriteMask& mask) const {
    if (!mask.bits) return true;
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    // The point must lie in the current box and, below, in the mask's own layout; the two can
    // differ once the box has changed.
    if (fx < bboxLeft || fx > bboxRight || fy < bboxTop || fy > bboxBottom) return false;
    const auto mx = static_cast<int64_t>(fx - mask.left);
    const auto my = static_cast<int64_t>(fy - mask.top);
    if (mx < 0 || my < 0 || mx >= mask.columns || my >= mask.rows) return false;
    // Column 10 is in byte 1 of its row and is shifted down by 5, as the leftmost pixel sits in
    // the top bit.
    return (mask.bits[(mx >> 3) + my * mask.stride] >> (7 - (mx & 7))) & 1;
}

void CSprite::FreeMasks() {
    // Clearing alone would keep the capacity allocated. Data-file masks are untouched, and
    // GetFrameMask falls back to them.
    ownedMasks.clear();
    ownedMasks.shrink_to_fit();
}

// Overwrites a mask that the caller has already sized for the current box. Precise without pixels
// adds nothing of its own, and the bits of other are merged in last.
void CSprite::RasteriseMask(const std::vector<uint8_t>* other, std::vector<uint8_t>& mask,
                            const uint32_t* pixels, int32_t maskKind, uint32_t tolerance) const {
    std::fill(mask.begin(), mask.end(), 0);
    const int32_t rows = Mask_Rows(bboxTop, bboxBottom);
    const int32_t stride = Mask_Stride(bboxLeft, bboxRight);
    const auto left = static_cast<int32_t>(bboxLeft);
    const auto top = static_cast<int32_t>(bboxTop);
    if (maskKind == MASK_KIND_PRECISE && pixels) {
        const int64_t count = int64_t(width) * height;
        for (int32_t k = 0; k < rows; ++k)
            for (int32_t l = 0; l < stride; ++l) {
                // Index of the byte's first pixel: with width 32, left 4 and top 2, row 1 and byte
                // 1 give 12 + 96 = 108. The last byte of a row can also pick up pixels right of
                // the box, in columns that the look-up refuses.
                const int64_t i = left + 8 * int64_t(l) + (int64_t(k) + top) * width;
                uint8_t byte = 0;
                // The alpha is compared while still in the top byte, so the tolerance needs the
                // same scale: 0x80000000 refuses an alpha of 128 and accepts 129.
                for (int32_t m = 0; m < 8; ++m)
                    if (i + m >= 0 && i + m < count && (pixels[i + m] & 0xFF000000u) > tolerance)
                        byte |= uint8_t(0x80 >> m);
                mask[size_t(k) * size_t(stride) + size_t(l)] = byte;
            }
    } else if (maskKind == MASK_KIND_ELLIPSE || maskKind == MASK_KIND_DIAMOND) {
        const float cx = (bboxLeft + bboxRight) / 2.0f;
        // The extra half reaches the outer edge of the border pixels: a box of 0..9 has centre 4.5
        // and radius 5, so column 0 lies at -0.9 and can still be inside.
        const float rx = cx - bboxLeft + 0.5f;
        const float cy = (bboxTop + bboxBottom) / 2.0f;
        const float ry = cy - bboxTop + 0.5f;
        // Guards the divisions below against a box turned inside out.
        if (rx > 0.0f && ry > 0.0f) {
            for (int64_t py = top; py <= static_cast<int64_t>(bboxBottom); ++py)
                for (int64_t px = left; px <= static_cast<int64_t>(bboxRight); ++px) {
                    const float ex = (static_cast<float>(px) - cx) / rx;
                    const float ey = (static_cast<float>(py) - cy) / ry;
                    const bool inside = maskKind == MASK_KIND_ELLIPSE
                                            ? ex * ex + ey * ey < 1.0f
                                            : std::fabs(ex) + std::fabs(ey) < 1.0f;
                    // The start was truncated, so for a left edge of 2.5 the loop begins at 2,
                    // which is still outside.
                    if (!inside || static_cast<float>(px) < bboxLeft ||
                        static_cast<float>(py) < bboxTop)
                        continue;
                    // The column as the look-up finds it, also for a box with fractional edges.
                    const auto column = static_cast<int64_t>(static_cast<float>(px) - bboxLeft);
                    const int64_t byte =
                        static_cast<int64_t>(static_cast<float>(py) - bboxTop) * stride +
                        (column >> 3);
                    // Negative fractional edges can lead past the end: a box from -3.2 to -0.3 has
                    // 3 rows, yet py 0 falls in row 3.
                    if (byte < 0 || byte >= static_cast<int64_t>(mask.size())) continue;
                    mask[size_t(byte)] |= uint8_t(0x80 >> (column & 7));
                }
        }
    }
    if (other)
        for (size_t b = 0; b < mask.size() && b < other->size(); ++b)
            mask[b] |= (*other)[b];
}

void CSprite::BuildCollisionMask(bool separate, int32_t mode, const float box[4], int32_t shape,
                                 uint32_t tolerance, const std::vector<const uint32_t*>& pixels) {
    if (kind != SPRITE_KIND_BITMAP) return;
    FreeMasks();
    // A data-file sprite keeps its box and stored masks; just the owned ones have been dropped.
    if (fromDataFile) return;
    // The pixel list may be shorter than the frame count; a missing frame reads as null.
    auto frame = [&](int32_t j) -> const uint32_t* {
        return static_cast<size_t>(j) < pixels.size() ? pixels[static_cast<size_t>(j)] : nullptr;
    };
    bboxMode = mode;
    if (mode == BBOX_MODE_FULL_IMAGE) {
        bboxLeft = bboxTop = 0.0f;
        bboxRight = static_cast<float>(width - 1);
        bboxBottom = static_cast<float>(height - 1);
    } else if (mode == BBOX_MODE_MANUAL) {
        bboxLeft = box[0], bboxTop = box[1], bboxRight = box[2], bboxBottom = box[3];
        // Ellipses and diamonds may reach beyond the image. Other shapes are held inside it, so a
        // right edge of 40 on a sprite 32 wide becomes 31.
        if (shape != MASK_KIND_ELLIPSE && shape != MASK_KIND_DIAMOND) {
            const float w = static_cast<float>(std::max(width - 1, 0));
            const float h = static_cast<float>(std::max(height - 1, 0));
            bboxLeft = std::clamp(bboxLeft, 0.0f, w);
            bboxRight = std::clamp(bboxRight, 0.0f, w);
            bboxTop = std::clamp(bboxTop, 0.0f, h);
            bboxBottom = std::clamp(bboxBottom, 0.0f, h);
        }
    } else if (mode == BBOX_MODE_AUTOMATIC) {
        // Frames drawn from entries of the sprite's own are trimmed to their visible pixels.
        const bool trim = ownsTPEs && !bitmaps.empty();
        // One box is gathered over all frames. It starts inside out, so the first hit sets every
        // edge, and a left still beyond right at the end means that nothing passed the tolerance.
        float l = FLT_MAX, t = FLT_MAX, r = -FLT_MAX, b = -FLT_MAX;
        for (int32_t j = 0; j < frameCount; ++j) {
            const uint32_t* p = frame(j);
            if (!p) continue;
            // Unlike the box, these extents start afresh for each frame.
            int32_t vl = width, vt = height, vr = -1, vb = -1;
            for (int32_t py = 0; py < height; ++py)
                for (int32_t px = 0; px < width; ++px) {
                    // Two thresholds: pixels above the tolerance shape the collision box, while
                    // any alpha at all protects a pixel from being trimmed out of the drawn entry.
                    const uint32_t alpha = p[size_t(py) * size_t(width) + size_t(px)] & 0xFF000000u;
                    if (alpha > tolerance) {
                        l = std::min(l, float(px)), r = std::max(r, float(px));
                        t = std::min(t, float(py)), b = std::max(b, float(py));
                    }
                    if (alpha != 0) {
                        vl = std::min(vl, px), vr = std::max(vr, px);
                        vt = std::min(vt, py), vb = std::max(vb, py);
                    }
                }
            if (trim && size_t(j) < frameTPEs.size() && frameTPEs[size_t(j)])
                TrimEntry(*frameTPEs[size_t(j)], vl, vt, vr, vb);
        }
        if (l > r) l = t = r = b = 0.0f;
        bboxLeft = l, bboxTop = t, bboxRight = r, bboxBottom = b;
    }
    // Reached for any other mode too, with the box left as it was.
    RasteriseMasks(shape, separate, tolerance, pixels);
}

void CSprite::RasteriseMasks(int32_t shape, bool separate, uint32_t tolerance,
                             const std::vector<const uint32_t*>& pixels) {
    FreeMasks();
    // Rectangles need no bits, since a mask without bits is solid and the box alone decides.
    if (shape == MASK_KIND_RECTANGLE || frameCount <= 0) return;
    auto frame = [&](int32_t j) -> const uint32_t* {
        return static_cast<size_t>(j) < pixels.size() ? pixels[static_cast<size_t>(j)] : nullptr;
    };
    // Kept apart from the live box because GetFrameMask must lay the bits out as they were built,
    // even if the box changes later.
    ownedMaskBox[0] = bboxLeft, ownedMaskBox[1] = bboxTop;
    ownedMaskBox[2] = bboxRight, ownedMaskBox[3] = bboxBottom;
    const size_t bytes =
        size_t(Mask_Rows(bboxTop, bboxBottom)) * size_t(Mask_Stride(bboxLeft, bboxRight));
    ownedMasks.assign(size_t(frameCount), std::vector<uint8_t>(bytes, 0));
    for (int32_t j = 0; j < frameCount; ++j)
        RasteriseMask(separate || j == 0 ? nullptr : &ownedMasks[0], ownedMasks[size_t(j)],
                      frame(j), shape, tolerance);
}
