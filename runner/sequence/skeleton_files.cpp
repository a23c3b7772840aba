// Skeletons read at once from their files in the file areas: the atlas and JSON texts, and each
// atlas page's image file decoded into a texture as the atlas makes the page; and a sprite made
// skeletal around a skeleton read at run time.
#include <cstring>

#include "runner/core/system/console.h"
#include "runner/data/files/load_save.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/images/image_kind.h"
#include "runner/gfx/images/image_limits.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_image.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

constexpr uint32_t kAstcMagic = 0x5CA1AB13;

// A texture of the decoded RGBA pixels; the page takes their size.
int32_t PixelTexture(CSkelAtlasPage& page, const uint8_t* pixels, int32_t w, int32_t h) {
    if (!pixels || !Image_SizeAllowed(w, h)) return -1;
    page.width = w;
    page.height = h;
    return GR_Texture_CreateFromData(w, h, pixels, uint32_t(w) * uint32_t(h) * 4,
                                     SURFACE_FORMAT_RGBA8UNORM);
}

// The page's image file as a texture, the decoder chosen by its first bytes; -1 when the file
// is missing or of no kind known here.
int32_t PageTexture(CSkelAtlasPage& page, const std::string& path) {
    int32_t size = 0;
    LoadSaveBytes file(LoadSave_ReadAreaFile(path.c_str(), &size));
    if (!file || size < 4) return -1;
    const uint8_t* b = file.get();
    const auto n = uint32_t(size);
    uint32_t magic;
    std::memcpy(&magic, b, 4);
    int32_t w = 0, h = 0;
    if (magic == kAstcMagic) {
        // Handed over as it stands; the texture keeps the bytes.
        const int32_t id = GR_Texture_CreateFromFileData(b, n);
        if (id >= 0) (void)file.release();
        return id;
    }
    const ImageKind kind = Image_GetKind(b, n);
    if (kind == IMAGE_KIND_RAW) {
        if (n < 16) return -1;
        std::memcpy(&w, b + 4, 4);
        std::memcpy(&h, b + 8, 4);
        if (!Image_SizeAllowed(w, h) || uint64_t(w) * uint64_t(h) * 4 > n - 16) return -1;
        return PixelTexture(page, b + 16, w, h);
    }
    if (kind != IMAGE_KIND_GIF && kind != IMAGE_KIND_PNG && kind != IMAGE_KIND_QOIF &&
        kind != IMAGE_KIND_JPEG)
        return -1;
    uint8_t* pixels = TextureImage_Decode(kind, b, n, false, &w, &h);
    const int32_t id = PixelTexture(page, pixels, w, h);
    TextureImage_FreePixels(kind, pixels);
    return id;
}

} // namespace

void SkeletonPath_Split(const char* path, std::string* directory, std::string* base) {
    const std::string p = path ? path : "";
    const size_t slash = p.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = p.rfind('.');
    const size_t end = dot == std::string::npos || dot < start ? p.size() : dot;
    *directory = p.substr(0, start);
    *base = p.substr(start, end - start);
}

CSkeletonSprite::CSkeletonSprite(const char* path) {
    std::string directory, base;
    SkeletonPath_Split(path, &directory, &base);
    LoadFiles(base, directory);
}

bool CSkeletonSprite::LoadFiles(const std::string& base, const std::string& directory) {
    int32_t atlasSize = 0, jsonSize = 0;
    LoadSaveBytes atlasText(
        LoadSave_ReadAreaFile((directory + base + ".atlas").c_str(), &atlasSize));
    LoadSaveBytes json(LoadSave_ReadAreaFile((directory + base + ".json").c_str(), &jsonSize));
    if (!atlasText || !json) return false;
    const bool read = ReadTexts(
        reinterpret_cast<const char*>(json.get()), size_t(jsonSize),
        reinterpret_cast<const char*>(atlasText.get()), size_t(atlasSize), directory,
        [](CSkelAtlasPage& page, const std::string& pagePath) {
            page.rendererObject = new SkeletonPageTexture{nullptr, PageTexture(page, pagePath)};
        });
    if (atlas && !atlas->regions.empty()) {
        const CSkelAtlasRegion& r = atlas->regions.front();
        RunnerConsole->Output("First region name: %s, x: %d, y: %d\n", r.name.c_str(), r.x, r.y);
    }
    if (atlas) {
        const CSkelAtlasPage& p = *atlas->pages.front();
        RunnerConsole->Output("First page name: %s, size: %d, %d\n", p.name.c_str(), p.width,
                              p.height);
    }
    if (!read) {
        RunnerConsole->Output("Error: %s\n", error.c_str());
        return false;
    }
    RunnerConsole->Output("Default skin name: %s\n",
                          data->defaultSkin ? data->defaultSkin->name.c_str() : "");
    return true;
}

void CSprite::TakeSkeleton(CSkeletonSprite* skeleton) {
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    skeletonData = skeleton;
    kind = SPRITE_KIND_SKELETON;
    frameCount = SPRITE_SKELETON_FRAMES;
    float box[4];
    if (skeleton->ComputeBounds(box)) {
        width = int32_t(box[2] - box[0] + 0.5f);
        height = int32_t(box[3] - box[1] + 0.5f);
    }
    bboxMode = BBOX_MODE_FULL_IMAGE;
    collisionKind = SPRITE_COLLISION_RECTANGLE;
    ComputeBBox();
}
