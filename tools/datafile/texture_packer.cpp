// The shelf packer of mkdata's texture pages.
#include "tools/datafile/texture_packer.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// Lays stored images out on pages and hands the result to the writer. Add only collects; Write has
// PlaceImages choose a page and corner for each image, sizes blank pages to match, copies the
// pixels in, and encodes the pages last. Placement goes by size but entries are written in the
// order of Add, so an index from Add is also the position among the entries of one Write. Write
// keeps no record of having run, so a second call adds everything again.
struct Placement {
    int32_t page = 0, x = 0, y = 0;
};

// Places the images, tallest first; fills `pageSizes` with each page's covered width and height.
std::vector<Placement> PlaceImages(const std::vector<RgbaImage>& images,
                                   std::vector<std::pair<int32_t, int32_t>>& pageSizes) {
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Equal heights go widest first, and equal sizes keep the order of Add, so the same images
    // give the same layout.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return images[a].height != images[b].height ? images[a].height > images[b].height
                                                    : images[a].width > images[b].width;
    });
    std::vector<Placement> placed(images.size());
    int32_t page = -1, x = 0, y = 0, shelfHeight = 0;
    for (size_t i : order) {
        const RgbaImage& image = images[i];
        // x already includes the gap after the previous image. After a 1023-wide image x is 1025,
        // so another of 1023 ends at exactly 2048 and fits; two of 1024 do not.
        if (page >= 0 && x + image.width > CTexturePacker::kPageSize) {
            x = 0;
            y += shelfHeight + CTexturePacker::kGap;
            shelfHeight = 0;
        }
        // Tested after the shelf step, since it is the new shelf that may overrun the page; it
        // also opens the first page.
        if (page < 0 || y + image.height > CTexturePacker::kPageSize) {
            ++page;
            pageSizes.emplace_back(0, 0);
            x = y = shelfHeight = 0;
        }
        // Stored under the image's own index, not its rank in the sorted order.
        placed[i] = {page, x, y};
        auto& [width, height] = pageSizes.back();
        width = std::max(width, x + image.width);
        height = std::max(height, y + image.height);
        x += image.width + CTexturePacker::kGap;
        shelfHeight = std::max(shelfHeight, image.height);
    }
    return placed;
}

} // namespace

uint32_t CTexturePacker::Add(RgbaImage image) {
    m_images.push_back(std::move(image));
    return uint32_t(m_images.size() - 1);
}

void CTexturePacker::Write(DataFileWriter& writer, uint32_t firstPage) const {
    std::vector<std::pair<int32_t, int32_t>> sizes;
    const std::vector<Placement> placed = PlaceImages(m_images, sizes);
    std::vector<RgbaImage> pages(sizes.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        // A page holding only zero-sized images still gets one pixel a side.
        pages[p].width = std::max(sizes[p].first, 1);
        pages[p].height = std::max(sizes[p].second, 1);
        pages[p].pixels.assign(size_t(pages[p].width) * size_t(pages[p].height) * 4, 0);
    }
    for (size_t i = 0; i < m_images.size(); ++i) {
        const RgbaImage& image = m_images[i];
        const Placement& at = placed[i];
        RgbaImage& page = pages[size_t(at.page)];
        // Rows are copied singly because image and page differ in width: at x 10, y 3 on a page
        // 100 wide, the first row lands at byte (3 * 100 + 10) * 4 = 1240.
        for (int32_t row = 0; row < image.height; ++row)
            std::memcpy(&page.pixels[(size_t(at.y + row) * size_t(page.width) + size_t(at.x)) * 4],
                        &image.pixels[size_t(row) * size_t(image.width) * 4],
                        size_t(image.width) * 4);
        PageEntryRecord e;
        e.x = int16_t(at.x);
        e.y = int16_t(at.y);
        e.width = e.targetWidth = e.frameWidth = int16_t(image.width);
        e.height = e.targetHeight = e.frameHeight = int16_t(image.height);
        // firstPage has to be the number the writer will give the first page added below.
        e.page = int16_t(firstPage + uint32_t(at.page));
        writer.AddPageEntry(e);
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        TexturePageRecord record;
        record.width = uint32_t(pages[p].width);
        record.height = uint32_t(pages[p].height);
        std::string error;
        if (!PngImage_Encode(pages[p], record.image, error))
            throw std::runtime_error("texture page " + std::to_string(p) + ": " + error);
        writer.AddTexturePage(std::move(record));
    }
}

} // namespace datafile
