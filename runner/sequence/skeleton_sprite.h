// CSkeletonSprite: the skeleton of a skeletal sprite (its atlas and skeleton data, shared by
// every instance), read from the sprite's record in the data file or from texts, and the
// queries the sprite built-ins make of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/skeleton/skeleton_atlas.h"
#include "platform/skeleton/skeleton_clipper.h"
#include "platform/skeleton/skeleton_data.h"

struct TPE;
struct ImageLoadRequest;
struct SpriteSkeletonBody;
class CDS_List;
class CInstance;
class CSprite;
class CSkeletonInstance;
class CSkelBounds;
class CSkelSkeleton;
struct CSkelSlot;

// The texture of one atlas page, hung on the page: a page entry of the sprite, else a texture
// id of its own (-1 for none). A borrowed texture is not freed with the atlas.
struct SkeletonPageTexture {
    TPE* tpe = nullptr;
    int32_t textureId = -1;
    bool borrowed = false;
};

class CSkeletonSprite {
  public:
    std::unique_ptr<CSkelAtlas> atlas;
    std::unique_ptr<CSkelData> data;
    std::unique_ptr<CSkelClipper> clipper; // made by the first draw that meets a clipping polygon
    std::string error;                     // why the texts could not be read
    bool premultipliedAlpha = false;

    CSkeletonSprite() = default;
    // Reads "<directory><base>.atlas" and "<directory><base>.json" of the file areas at once.
    explicit CSkeletonSprite(const char* path);
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;
    ~CSkeletonSprite();

    // A data-file record: the texts unscrambled, atlas page i bound to page entry i (pages
    // past the last take the last); a version 0-1 record's page has no texture.
    bool Load(const SpriteSkeletonBody& body, const std::vector<TPE*>& pageEntries);
    // Plain texts with the page textures given, in atlas page order.
    bool LoadTexts(const std::string& json, const std::string& atlasText,
                   const std::vector<SkeletonPageTexture>& pages);
    // Both files read from the save area, else the bundle; each page's image file decoded into
    // a texture. False when a file is missing or the texts cannot be read.
    bool LoadFiles(const std::string& base, const std::string& directory);
    // Starts the background load through the image request: the skeleton is the request's from
    // then on. False when there is no such request (the skeleton stays the caller's).
    bool LoadFilesAsync(const std::string& base, const std::string& directory, int32_t requestId);
    // The texts with `createPage` called for every atlas page made, pages read from `directory`.
    bool ReadTexts(const char* json, size_t jsonLength, const char* atlasText, size_t atlasLength,
                   const std::string& directory,
                   const std::function<void(CSkelAtlasPage&, const std::string&)>& createPage);
    // Gives every page read by a finished background load its texture.
    void CreatePageTextures(ImageLoadRequest& request);
    // The setup pose's extent over the region and mesh attachments, y downward: left, top,
    // right, bottom; the first skin that shows any when the default shows none. False when none.
    bool ComputeBounds(float box[4]) const;

    bool IsValid() const { return atlas && data; }
    bool IsPremultiplied() const { return premultipliedAlpha; }
    int32_t GetAtlasPageCount() const;
    // The texture of page n (page 0 when n is out of range); -1 when missing.
    int32_t GetAtlasPageTexture(int32_t n) const;
    void ListAnimations(CDS_List* list) const;
    void ListSkins(CDS_List* list) const;
    void ListBones(CDS_List* list) const;
    void ListSlots(CDS_List* list) const;
    // One slot data map per slot, setup attachments, appended to the list.
    void GetSlotData(CDS_List* list) const;
    // Sorted names of every attachment any skin holds for the slot.
    std::vector<std::string> GetSlotAttachmentNames(const std::string& slot) const;

    // Drawing: the pose of the instance's record when given, else of a record of its own.
    void Draw(const char* animation, const char* skin, float frame, float x, float y, float xscale,
              float yscale, float angle, uint32_t colour, float alpha, CInstance* instance,
              CSprite* sprite);
    void DrawTime(const char* animation, const char* skin, float time, float x, float y,
                  float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawInstance(CSkeletonInstance* record, const char* animation, const char* skin,
                      float frame, float x, float y, float xscale, float yscale, float angle,
                      uint32_t colour, float alpha);
    void DrawCollision(const char* animation, float frame, float x, float y, float xscale,
                       float yscale, float angle, CSprite* sprite);
    // Every slot's attachment as textured triangles, turned by `angle` about the pivot.
    void RenderSkeleton(const CSkelSkeleton& skeleton, uint32_t colour, float alpha, float angle,
                        float pivotX, float pivotY);

  private:
    void DrawAttachment(const CSkelSkeleton& skeleton, const CSkelSlot& slot,
                        const CSkelAttachment& a, uint32_t vertexColour, float c, float s,
                        float pivotX, float pivotY, float z);
    bool Read(const char* json, size_t jsonLength, const char* atlasText, size_t atlasLength,
              const std::vector<SkeletonPageTexture>& pages);
};

// The skeletons of the data file that could not be read since the last call: their count, with
// the last one's error text; the count starts again from 0.
int32_t CSkeletonSprite_TakeLoadErrors(std::string* lastError);

// Splits a path at its last slash or backslash: the folder with its separator, and the name up to
// its last dot.
void SkeletonPath_Split(const char* path, std::string* directory, std::string* base);
// The texture id a page draws with: its entry's page, else its own texture; -1 for none.
int32_t SkeletonPage_Texture(const CSkelAtlasPage* page);
// The box and polygons of the bounds as lines of the draw colour.
void Skeleton_DrawBounds(const CSkelBounds& bounds);
// Appends a map {"name", "bone", "attachment" or "(none)"} to the list.
void SkeletonSlot_AppendData(CDS_List* list, const std::string& name, const std::string& bone,
                             const std::string& attachment);
