// Packs images onto texture pages with a shelf packer: the tallest images first, left to right
// along shelves, a new shelf below when a row is full and a new page when a page is full.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/png_image.h"

namespace datafile {

class DataFileWriter;

class CTexturePacker {
  public:
    static constexpr int32_t kPageSize = 2048; // the largest page side
    static constexpr int32_t kGap = 2; // pixels between images: filtering reads past an edge

    // Keeps an image for the pages; its index among the images kept. Images larger than a page
    // are the caller's to refuse.
    uint32_t Add(RgbaImage image);
    size_t Count() const { return m_images.size(); }

    // Places the images and adds to the writer one page entry per image, in the order added,
    // then the pages as PNG files, each cut to the part its images cover. Page entries name
    // pages from `firstPage` on. Throws std::runtime_error when a page cannot be encoded.
    void Write(DataFileWriter& writer, uint32_t firstPage) const;

  private:
    std::vector<RgbaImage> m_images;
};

} // namespace datafile
