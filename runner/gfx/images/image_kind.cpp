// The image-kind rule shared by every caller that decodes or sizes an image.
#include "runner/gfx/images/image_kind.h"

#include "runner/gfx/images/image_astc.h"
#include "runner/gfx/images/image_dds.h"
#include "runner/gfx/images/image_gif.h"
#include "runner/gfx/images/image_jpeg.h"
#include "runner/gfx/images/image_png.h"
#include "runner/gfx/images/qoif.h"

namespace {

// Tells the format of an image in memory by packing its first four bytes, lowest byte first, into
// one number and matching that against known values, then passes a size query to the decoder of
// that format. Nothing is kept between calls. A new kind needs both a way to be recognised and a
// case in the switch, since a kind without a case reports no size.
struct KindRow {
    uint32_t value;
    ImageKind kind;
};

constexpr KindRow kExactKinds[] = {
    {0x20574152, IMAGE_KIND_RAW},  // "RAW "
    {0x38464947, IMAGE_KIND_GIF},  // "GIF8"
    {0x474E5089, IMAGE_KIND_PNG},  // 0x89 "PNG"
    {QOIF_MAGIC, IMAGE_KIND_QOIF}, // "fioq"
    {QOZ2_MAGIC, IMAGE_KIND_QOIF}, // "2zoq"
    {ASTC_MAGIC, IMAGE_KIND_ASTC}, // 13 AB A1 5C
};
constexpr uint32_t kJPEG = 0xFFD8FF;
constexpr uint32_t kDDS = 0x20534444; // "DDS "

} // namespace

ImageKind Image_GetKind(const void* data, uint32_t size) {
    if (!data || size < 4) return IMAGE_KIND_NONE;
    const auto* p = static_cast<const uint8_t*>(data);
    const uint32_t value =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    for (const KindRow& row : kExactKinds)
        if (row.value == value) return row.kind;
    // The mask drops the fourth byte, which varies between JPEG files: FF D8 FF E0 packs to
    // 0xE0FFD8FF and masks to 0xFFD8FF.
    if ((value & 0xFFFFFF) == kJPEG) return IMAGE_KIND_JPEG;
    if (value == kDDS) return IMAGE_KIND_DDS;
    return IMAGE_KIND_NONE;
}

bool Image_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    // DDS_GetInfo also writes a texture format, which a size query drops.
    int32_t format = 0;
    switch (Image_GetKind(data, size)) {
    case IMAGE_KIND_GIF:
        return GIF_GetSize(data, size, width, height);
    case IMAGE_KIND_PNG:
        return ReadPNG_GetSize(data, size, width, height);
    case IMAGE_KIND_QOIF:
        return QOIF_GetSize(data, size, width, height);
    case IMAGE_KIND_JPEG:
        return JPEG_GetSize(data, size, width, height);
    case IMAGE_KIND_DDS:
        return DDS_GetInfo(data, size, width, height, &format);
    case IMAGE_KIND_ASTC:
        return ASTC_GetSize(data, size, width, height);
    default:
        return false;
    }
}
