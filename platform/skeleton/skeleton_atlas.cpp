// Reading the atlas text: a page starts at a line after a blank line (or at the top) and carries
// "key: values" lines; every other unindented line starts a region of the current page.
#include "platform/skeleton/skeleton_atlas.h"

#include <cstdlib>

namespace {

// Removing '\r' lets text with CRLF line ends work, since the reader splits on '\n' alone. A line
// of only blanks becomes empty and so counts as a blank line.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        --b;
    return s.substr(a, b - a);
}

// Splits "key: a, b, c" into its key and trimmed values; false for a line without a colon.
bool SplitEntry(const std::string& line, std::string* key, std::vector<std::string>* values) {
    // Only the first colon splits; later ones stay in the values. Page and region names must have
    // no colon, or they are taken for entries.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    *key = Trim(line.substr(0, colon));
    values->clear();
    std::string rest = line.substr(colon + 1);
    size_t start = 0;
    while (true) {
        const size_t comma = rest.find(',', start);
        // After the last comma `comma` is npos, and the huge count is clipped to the end of the
        // string. "size: 64, 32" gives "64" and "32"; "size:" gives one empty value, so the list
        // is not empty after success.
        values->push_back(Trim(rest.substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// A missing value or text that is not a number reads as 0, so short entries need no check by the
// caller.
int32_t Int(const std::vector<std::string>& v, size_t i) {
    return i < v.size() ? int32_t(std::strtol(v[i].c_str(), nullptr, 10)) : 0;
}

// Accepts two spellings of the same data: "bounds" combines "xy" and "size", and "offsets"
// combines "offset" and "orig". Unknown keys are ignored.
void ApplyRegionEntry(CSkelAtlasRegion& r, const std::string& key,
                      const std::vector<std::string>& v) {
    if (key == "xy") {
        r.x = Int(v, 0);
        r.y = Int(v, 1);
    } else if (key == "size") {
        r.width = Int(v, 0);
        r.height = Int(v, 1);
    } else if (key == "bounds") {
        r.x = Int(v, 0);
        r.y = Int(v, 1);
        r.width = Int(v, 2);
        r.height = Int(v, 3);
    } else if (key == "orig") {
        r.originalWidth = Int(v, 0);
        r.originalHeight = Int(v, 1);
    } else if (key == "offset") {
        r.offsetX = float(Int(v, 0));
        r.offsetY = float(Int(v, 1));
    } else if (key == "offsets") {
        r.offsetX = float(Int(v, 0));
        r.offsetY = float(Int(v, 1));
        r.originalWidth = Int(v, 2);
        r.originalHeight = Int(v, 3);
    } else if (key == "rotate") {
        r.rotated = !v.empty() && (v[0] == "true" || v[0] == "90");
    } else if (key == "index") {
        r.index = Int(v, 0);
    }
}

// Runs after the region's last entry, because entries may come in any order and the coordinates
// need the position, size and rotation together.
void FinishRegion(CSkelAtlasRegion& r) {
    // With no original size given, the packed size stands for it, as for an image with nothing
    // stripped.
    if (r.originalWidth == 0) r.originalWidth = r.width;
    if (r.originalHeight == 0) r.originalHeight = r.height;
    // A page without a size divides by 1, which leaves the coordinates in pixels instead of
    // dividing by zero.
    const float pw = r.page->width > 0 ? float(r.page->width) : 1.0f;
    const float ph = r.page->height > 0 ? float(r.page->height) : 1.0f;
    // A rotated region occupies height x width on the page.
    const int32_t w = r.rotated ? r.height : r.width;
    const int32_t h = r.rotated ? r.width : r.height;
    // A rotated 30 x 10 region at (20, 40) on a 100 x 100 page covers 10 x 30 pixels: u runs from
    // 0.2 to 0.3 and v from 0.4 to 0.7.
    r.u = float(r.x) / pw;
    r.v = float(r.y) / ph;
    r.u2 = float(r.x + w) / pw;
    r.v2 = float(r.y + h) / ph;
}

} // namespace

// The hook runs while the pages still exist, since members are destroyed only after this body.
CSkelAtlas::~CSkelAtlas() {
    if (!hooks.disposePage) return;
    for (auto& page : pages)
        hooks.disposePage(*page);
}

// Returns the first region of that name, whatever its index. The pointer goes into `regions` and
// is invalidated if that vector grows.
const CSkelAtlasRegion* CSkelAtlas::FindRegion(const std::string& name) const {
    for (const auto& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

// `page` and `pageEntries` hold the reader's state: no page yet, reading a page's entries, or
// reading its regions. They decide whether an entry is skipped, applied to the page or applied to
// the region.
std::unique_ptr<CSkelAtlas> SkelAtlas_Read(const char* text, size_t length,
                                           const std::string& directory, CSkelAtlasHooks hooks,
                                           std::string* error) {
    auto atlas = std::make_unique<CSkelAtlas>();
    atlas->hooks = std::move(hooks);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
        // The extra pass at i == length stores a last line that has no newline, and is tested
        // first so that text[length] is not read.
        if (i == length || text[i] == '\n') {
            lines.push_back(std::string(text + start, i - start));
            start = i + 1;
        }
    }
    CSkelAtlasPage* page = nullptr;
    CSkelAtlasRegion* region = nullptr;
    bool pageEntries = false; // reading the entries that follow a page name
    std::string key;
    std::vector<std::string> values;
    const auto finishPage = [&]() {
        // Called once the page's entries are read, so the hook sees its size and premultiplied
        // flag. No separator is added, so `directory` must end with one.
        if (page && atlas->hooks.createPage) atlas->hooks.createPage(*page, directory + page->name);
    };
    const auto finishRegion = [&]() {
        if (region) FinishRegion(*region);
        region = nullptr;
    };
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.empty()) {
            finishRegion();
            if (pageEntries) finishPage();
            pageEntries = false;
            page = nullptr;
            continue;
        }
        const bool entry = SplitEntry(line, &key, &values);
        if (!page) {
            if (entry) continue; // header entries before the first page
            // Pages are held by pointer so that the `page` kept in each region stays valid while
            // this vector grows.
            atlas->pages.push_back(std::make_unique<CSkelAtlasPage>());
            page = atlas->pages.back().get();
            page->name = line;
            pageEntries = true;
            continue;
        }
        if (entry) {
            if (pageEntries) {
                if (key == "size") {
                    page->width = Int(values, 0);
                    page->height = Int(values, 1);
                } else if (key == "pma") {
                    page->premultiplied = !values.empty() && values[0] == "true";
                }
            } else if (region) {
                ApplyRegionEntry(*region, key, values);
            }
            continue;
        }
        // The first line without a colon after the page's entries names its first region, so the
        // page is complete here.
        if (pageEntries) {
            finishPage();
            pageEntries = false;
        }
        // Must come before the push_back, which may move the regions and leave `region` pointing
        // at freed memory.
        finishRegion();
        atlas->regions.push_back({});
        region = &atlas->regions.back();
        region->name = line;
        region->page = page;
    }
    // Text that ends without a blank line still has its last region, or a page with no regions,
    // open at this point.
    finishRegion();
    if (pageEntries) finishPage();
    if (atlas->pages.empty()) {
        if (error) *error = "the atlas has no pages";
        return nullptr;
    }
    return atlas;
}
