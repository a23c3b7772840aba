// The texture atlas of a skeleton: pages (one texture each) and the named regions packed on them,
// read from the atlas text. The caller gives each page its texture through a hook.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct CSkelAtlasPage {
    std::string name;
    int32_t width = 0, height = 0;
    bool premultiplied = false;
    void* rendererObject = nullptr; // the caller's texture record
};

struct CSkelAtlasRegion {
    std::string name;
    CSkelAtlasPage* page = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0; // packed size on the page
    float u = 0, v = 0, u2 = 0, v2 = 0;
    float offsetX = 0, offsetY = 0; // whitespace stripped left and below
    int32_t originalWidth = 0, originalHeight = 0;
    bool rotated = false; // packed turned 90 degrees clockwise
    int32_t index = -1;
};

// Hooks called for each page as it is created and as the atlas is disposed.
struct CSkelAtlasHooks {
    std::function<void(CSkelAtlasPage& page, const std::string& path)> createPage;
    std::function<void(CSkelAtlasPage& page)> disposePage;
};

class CSkelAtlas {
  public:
    std::vector<std::unique_ptr<CSkelAtlasPage>> pages;
    std::vector<CSkelAtlasRegion> regions;
    CSkelAtlasHooks hooks;

    CSkelAtlas() = default;
    ~CSkelAtlas();
    CSkelAtlas(const CSkelAtlas&) = delete;
    CSkelAtlas& operator=(const CSkelAtlas&) = delete;

    const CSkelAtlasRegion* FindRegion(const std::string& name) const;
};

// Reads the atlas text; pages are created with `directory` + page name as path. Null with an
// error text on a malformed atlas.
std::unique_ptr<CSkelAtlas> SkelAtlas_Read(const char* text, size_t length,
                                           const std::string& directory, CSkelAtlasHooks hooks,
                                           std::string* error);
