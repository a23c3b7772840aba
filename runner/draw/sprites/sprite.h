// CSprite: a sprite asset (size, origin, frames on texture pages, bounding box, collision kind
// and masks, nine-slice, skeleton and sequence), its per-pixel collision tests, and the sprite
// table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBitmap32;
class CInstance;
class CNineSliceData;
class CSequence;
class IBitmapLoader;
class Sprite_GCProxy;
class TBitmap;
class CWadChunk;
class CSkeletonSprite;
class CVectorShapes;
struct VectorMaskStream;
struct ImageLoadRequest;
struct TPE;

enum SpriteKind : int32_t {
    SPRITE_KIND_BITMAP = 0,
    SPRITE_KIND_VECTOR = 1,
    SPRITE_KIND_SKELETON = 2,
};

// The frame count of a skeleton sprite: its animations are not cut into frames.
constexpr int32_t SPRITE_SKELETON_FRAMES = 2147483647;

enum BBoxMode : int32_t {
    BBOX_MODE_AUTOMATIC = 0,
    BBOX_MODE_FULL_IMAGE = 1,
    BBOX_MODE_MANUAL = 2,
};

enum SpriteCollisionKind : int32_t {
    SPRITE_COLLISION_RECTANGLE = 0,
    SPRITE_COLLISION_PRECISE = 1,
    SPRITE_COLLISION_ROTATED_RECTANGLE = 2,
    SPRITE_COLLISION_SKELETON = 3,
};

// Kinds of the shaped mask build.
enum MaskKind : int32_t {
    MASK_KIND_PRECISE = 0,
    MASK_KIND_RECTANGLE = 1,
    MASK_KIND_ELLIPSE = 2,
    MASK_KIND_DIAMOND = 3,
    MASK_KIND_SKELETON = 4,
};

// The bodies of vector and skeleton entries, kept in place in the data file for their readers.
struct SpriteVectorBody {
    int32_t version = 0;
    const uint8_t* shapes = nullptr; // shape data, up to the end of the chunk
    uint32_t size = 0;
};
struct SpriteSkeletonPage {
    int32_t width = 0, height = 0;
};
struct SpriteSkeletonBody {
    uint32_t version = 0;
    const char* json = nullptr; // scrambled texts, not terminated
    uint32_t jsonLength = 0;
    const char* atlas = nullptr;
    uint32_t atlasLength = 0;
    std::vector<SpriteSkeletonPage> pages;
};

// One frame's mask as the tests read it: rows of `stride` bytes over the box the bytes were laid
// out for (which is the sprite's current box except for data-file masks after a box change).
struct SpriteMask {
    const uint8_t* bits = nullptr;
    float left = 0.0f;
    float top = 0.0f;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t stride = 0;
};

// Mask rows and bytes per row for a box with inclusive edges.
int32_t Mask_Rows(float top, float bottom);
int32_t Mask_Stride(float left, float right);

// A world quad's corners: top-left, top-right, bottom-right, bottom-left.
struct TileQuad {
    float x[4];
    float y[4];
};

class CSprite {
  public:
    std::vector<std::vector<uint8_t>> ownedMasks; // run-time masks; take precedence
    std::vector<TPE*> frameTPEs;                  // per frame or atlas page; into the data file
                                                  // or into ownedTPEs
    std::vector<CBitmap32*> bitmaps;              // run-time CPU copies, one per frame (owned)
    std::vector<int32_t> textureIds;              // run-time frame textures (owned)
    std::vector<TPE*> ownedTPEs;                  // run-time page entries (owned)
    CSkeletonSprite* skeletonData = nullptr;      // owned
    CVectorShapes* vectorShapes = nullptr;        // owned
    const uint8_t* maskData = nullptr;            // data-file masks, back to back
    // The boxes the data-file masks and the run-time masks were laid out for.
    float maskBox[4] = {0, 0, 0, 0};
    float ownedMaskBox[4] = {0, 0, 0, 0};
    const char* name = nullptr;          // owned by the sprite table
    CSequence* sequence = nullptr;       // collected
    CNineSliceData* nineSlice = nullptr; // collected; kept alive through gcProxy
    Sprite_GCProxy* gcProxy = nullptr;
    SpriteVectorBody vectorBody;
    SpriteSkeletonBody skeletonBody;
    int32_t bboxMode = BBOX_MODE_AUTOMATIC;
    // Inclusive pixel edges of the collision box.
    float bboxLeft = 0.0f;
    float bboxTop = 0.0f;
    float bboxRight = 0.0f;
    float bboxBottom = 0.0f;
    int32_t frameCount = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    int32_t cullRadius = 0;
    int32_t index = 0;
    int32_t maskCount = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    int32_t kind = SPRITE_KIND_BITMAP;
    bool fromDataFile = false;
    int32_t collisionKind = SPRITE_COLLISION_PRECISE;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool perFrameMasks = true;
    bool ownsTPEs = false;

    CSprite() = default;
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Releases what the sprite owns and returns it to its constructor values; the data-file
    // masks, the playback speed and the per-frame flag stay.
    void Clear();
    // Fills the sprite from its SPRT entry at a file offset; a malformed entry ends the load.
    void Load(const CWadChunk& chunk, uint32_t entry);
    // The frame's page entry (frame folded into the frames); null for a vector sprite, a sprite
    // without frames or an index past the page list.
    TPE* GetFrameTPE(int32_t frame) const;
    // The largest distance from the origin to a corner, rounded up.
    void ComputeCullRadius();

    // Run-time frames.
    // Destroys the frame textures, the CPU copies and the owned page entries.
    void FreeTextures();
    void FreeBitmaps();
    // One texture per frame bitmap (a failed one is -1).
    void CreateFrameTextures();
    // Whole-texture page entries, one per frame texture, owned.
    void CreateFrameTPEs();
    // The box by the box mode from the frame bitmaps, then the masks by the collision kind.
    void ComputeBBox();
    // Reads an image file from the save area or else the bundle and cuts it into the frames (a
    // name ending in ".json" is first tried as a skeleton's files); false (the sprite
    // unchanged) for a missing, unrecognised or undecodable file.
    bool LoadFromFile(const char* name, int32_t frames, int32_t collision, bool transparent,
                      bool smooth, int32_t xorigin, int32_t yorigin, bool asIs);
    // Decodes JPEG, GIF or PNG bytes, told by their first bytes, and cuts them into the frames,
    // or takes an ASTC file as one frame; false (the sprite unchanged) for bytes of no such kind
    // or that cannot be decoded.
    bool LoadFromBytes(const uint8_t* data, uint32_t size, int32_t frames, int32_t collision,
                       bool transparent, bool smooth, int32_t xorigin, int32_t yorigin, bool asIs);
    // Reads every frame back from its page into a CPU copy; false when any frame cannot be read.
    bool GenerateBitmaps();
    // Copies a bitmap sprite: shares data-file page entries, else copies the frames.
    void Assign(const CSprite& source);
    // Appends the source's frames, stretched to this sprite's size.
    void AddFromSprite(const CSprite& source);
    // Every frame's alpha becomes at most the brightness of the source frame (frames wrap).
    void SetAlphaFromSprite(const CSprite& source);
    // A one-frame sprite of the bitmap (index and name kept); `is32` keeps the bitmap's alpha.
    void InitFromBitmap(TBitmap* bitmap, int32_t collision, bool transparent, bool smooth,
                        bool preload, int32_t xorigin, int32_t yorigin, bool is32);
    // Appends a frame of the bitmap stretched to the sprite's size; a plain copy keeps alpha.
    void AddFromSurface(TBitmap* bitmap, bool removeBackground, bool smooth, bool plainCopy);
    // Fills the sprite from a decoded sprite_add_ext image: one texture, trimmed frame entries;
    // false when no texture could be made.
    bool FinishImageRequest(ImageLoadRequest& request);
    // Becomes a skeleton sprite of the valid skeleton, which it takes (index and name kept):
    // size and full-image box from the skeleton's bounds, no masks.
    void TakeSkeleton(CSkeletonSprite* skeleton);
    // Reads a vector-shape file from the save area, else the bundle; false (the sprite
    // unchanged) when the file is missing or its shapes cannot be read.
    bool LoadVectorFile(const char* name, int32_t xorigin, int32_t yorigin);
    // One frame of the header's size whose texture is made from the ASTC file's bytes; it has
    // no CPU copy, so its automatic box is empty. False (the sprite unchanged) when the size is
    // not one a texture can have.
    bool LoadAstc(const uint8_t* data, uint32_t size, int32_t collision, bool transparent,
                  bool smooth, int32_t xorigin, int32_t yorigin);
    // Cuts decoded RGBA pixels into the frames.
    bool LoadFromImage(const uint8_t* pixels, int32_t w, int32_t h, int32_t frames,
                       int32_t collision, bool transparent, bool smooth, int32_t xorigin,
                       int32_t yorigin, bool asIs);
    // Clears the sprite and cuts the loader's image, a horizontal strip, into frames.
    void LoadStrip(IBitmapLoader* loader, bool transparent, bool smooth, int32_t frames, bool asIs);

    // Drawing a frame (frames fold into the frame count; angles in degrees; colours are script
    // colours). A failed page draw writes a console line naming the sprite.
    void Draw(float frame, float x, float y, float xscale, float yscale, float angle,
              uint32_t colour, float alpha);
    void DrawSimple(float frame, float x, float y);
    // The instance's own frame, placement, blend colour and alpha.
    void DrawInstance(CInstance* instance);
    // The instance's frame (truncated) at its position, unscaled.
    void DrawInstanceSimple(CInstance* instance);
    // The frame's top-left corner at (x, y), scaled to w × h.
    void DrawStretched(float frame, float x, float y, float w, float h, uint32_t colour,
                       float alpha);
    // A part given in the uncropped frame, its top-left corner at (x, y).
    void DrawPart(float frame, float left, float top, float width, float height, float x, float y,
                  float xscale, float yscale, uint32_t colour, float alpha);
    void DrawGeneral(float frame, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4, float alpha);
    // The frame on four corners: top-left, top-right, bottom-right, bottom-left.
    void DrawPos(float frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, uint32_t colour, float alpha);
    void DrawTiled(float frame, float x, float y, float xscale, float yscale, bool htiled,
                   bool vtiled, float left, float top, float width, float height, uint32_t colour,
                   float alpha);

    // Attaches the nine-slice struct (or none); the sprite's proxy keeps it alive.
    void SetNineSlice(CNineSliceData* data);
    // The frame cut by the nine-slice borders, drawn at the signed size w × h (negative
    // mirrors); the origin scales with the size unless ignored.
    // Vector sprites.
    // Reads a vector data block; false (nothing kept) when there is none or it is malformed.
    bool LoadVectorShapes(const uint8_t* data, uint32_t size, int32_t xorigin, int32_t yorigin);
    // One owned mask per stream for the current box, from runs of bits; only for precise
    // collisions.
    void DecodeVectorMasks(const std::vector<VectorMaskStream>& masks);
    // The frame's display objects placed by the origin, scales, angle (degrees) and position.
    void DrawVector(float frame, float xorigin, float yorigin, float x, float y, float xscale,
                    float yscale, float angle, uint32_t colour, float alpha);
    // One copy per tile over the area in the tiled directions; false, drawing nothing, for a
    // scale under 0.0001 or more than 2^20 tiles.
    bool DrawVectorTiled(float frame, float x, float y, float xscale, float yscale, bool htiled,
                         bool vtiled, float left, float top, float width, float height,
                         uint32_t colour, float alpha);
    // A skeleton sprite posed at the frame: the current instance's own skeleton when it shows
    // this sprite, else the default pose.
    void DrawSkeleton(float frame, float x, float y, float xscale, float yscale, float angle,
                      uint32_t colour, float alpha);
    void DrawNineSlice(float frame, float x, float y, float w, float h, float angle,
                       uint32_t colour, float alpha, bool ignoreOrigin);
    bool HasNineSlice() const;
    bool IsSkeleton() const { return kind == SPRITE_KIND_SKELETON; }
    // The box relative to the instance position for those scales, before rotation, through the
    // slices of an enabled nine-slice: {left, top, right, bottom}, half-open, or in the integer
    // collision mode with right and bottom the last covered unit.
    void GetScaledBBox(float xscale, float yscale, float box[4]) const;

    // Masks.
    // The frame's mask; no bits when the sprite has none.
    SpriteMask GetFrameMask(int32_t frame) const;
    // Whether the image pixel is solid: inside the box and set, or anywhere without a mask.
    bool TestMaskPoint(int32_t x, int32_t y, const SpriteMask& mask) const;
    // Frees the run-time masks.
    void FreeMasks();
    // Sets the mode and box and rebuilds the masks by kind from the frames' pixels (0xAARRGGBB,
    // width × height each; a missing frame counts as empty). Does nothing to data-file sprites.
    void BuildCollisionMask(bool separate, int32_t mode, const float box[4], int32_t shape,
                            uint32_t tolerance, const std::vector<const uint32_t*>& pixels);
    // One run-time mask per frame for the current box by kind (none for a rectangle).
    void RasteriseMasks(int32_t shape, bool separate, uint32_t tolerance,
                        const std::vector<const uint32_t*>& pixels);
    // The frames' pixels for a mask build: the CPU copies, else frames read back into `held`.
    std::vector<const uint32_t*> FramePixels(std::vector<CBitmap32*>& held) const;
    // The default build: precise masks from the CPU copies of a transparent, precise sprite
    // that owns its frames; otherwise no run-time masks.
    void BuildMasks();
    // The box by the box mode (manual keeps it); the culling radius too.
    void ComputeBoxByMode();
    // Stores the box in manual mode only; a changed box rebuilds the masks.
    void SetBBox(float left, float top, float right, float bottom);
    // Modes 0 to 2 other than the current one: stores it and recomputes the box and masks.
    void SetBBoxMode(int32_t mode);
    // Rebuilds the masks by kind (MaskKind) with the alpha tolerance in the top byte.
    void SetCollisionMask(bool separate, int32_t mode, const float box[4], int32_t shape,
                          uint32_t tolerance);
    // A copy of the frame's CPU bitmap; null for a sprite without one or a frame outside it.
    CBitmap32* GetFrameBitmap(int32_t frame) const;
    // Fills one mask for the current box from one frame's pixels, OR-ing in `other` when given.
    void RasteriseMask(const std::vector<uint8_t>* other, std::vector<uint8_t>& mask,
                       const uint32_t* pixels, int32_t maskKind, uint32_t tolerance) const;

    // Per-pixel tests against the frame's mask placed at (x, y) with scales and angle (degrees).
    // The _Int forms take rounded positions; boxes are the instance's world box.
    bool PreciseCollidePoint(int32_t frame, const float box[4], int32_t x, int32_t y, float xscale,
                             float yscale, float angle, float px, float py) const;
    bool PreciseCollidePoint_Int(int32_t frame, const float box[4], int32_t x, int32_t y,
                                 float xscale, float yscale, float angle, int32_t px,
                                 int32_t py) const;
    bool PreciseCollideLine(int32_t frame, const float box[4], float x, float y, float xscale,
                            float yscale, float angle, float x1, float y1, float x2,
                            float y2) const;
    bool PreciseCollideLine_Int(int32_t frame, const float box[4], int32_t x, int32_t y,
                                float xscale, float yscale, float angle, int32_t x1, int32_t y1,
                                int32_t x2, int32_t y2) const;
    bool PreciseCollideRect(int32_t frame, const float box[4], float x, float y, float xscale,
                            float yscale, float angle, const float rect[4]) const;
    bool PreciseCollideRect_Int(int32_t frame, const float box[4], int32_t x, int32_t y,
                                float xscale, float yscale, float angle, const float rect[4]) const;
    bool PreciseCollideEllipse(int32_t frame, const float box[4], int32_t x, int32_t y,
                               float xscale, float yscale, float angle, const float rect[4]) const;
    bool PreciseCollideSprite(int32_t frame, const float box[4], float x, float y, float xscale,
                              float yscale, float angle, const CSprite* other, int32_t otherFrame,
                              const float otherBox[4], float ox, float oy, float oxscale,
                              float oyscale, float oangle) const;
    bool PreciseCollideSprite_Int(int32_t frame, const float box[4], int32_t x, int32_t y,
                                  float xscale, float yscale, float angle, const CSprite* other,
                                  int32_t otherFrame, const float otherBox[4], int32_t ox,
                                  int32_t oy, float oxscale, float oyscale, float oangle) const;

    // Tests of one tile of a tilemap, called on the tileset's sprite with its frame-0 mask (null:
    // solid): the tile's world quad is mapped onto its source quad of the tileset image.
    bool PreciseCollideTileRect(const SpriteMask* tileMask, const TileQuad& world,
                                const TileQuad& source, float x1, float y1, float x2,
                                float y2) const;
    // (x1, y1)-(x2, y2) is the ellipse's bounding rectangle.
    bool PreciseCollideTileEllipse(const SpriteMask* tileMask, const TileQuad& world,
                                   const TileQuad& source, float x1, float y1, float x2,
                                   float y2) const;
    // The segment is clipped to the tile's columns by the caller, x1 <= x2.
    bool PreciseCollideTileLine(const SpriteMask* tileMask, const TileQuad& world,
                                const TileQuad& source, float x1, float y1, float x2,
                                float y2) const;
    // This sprite placed at (x, y) against one tile of `tileset`, whose frame-0 mask is
    // `tileMask` (null: solid).
    bool PreciseCollideSpriteTile(int32_t frame, const float box[4], float x, float y, float xscale,
                                  float yscale, float angle, const TileQuad& world,
                                  const TileQuad& source, const SpriteMask* tileMask,
                                  const CSprite* tileset) const;

  private:
    // Whether the world point's source point lies in the source range (edges inclusive) and is
    // solid.
    bool TileSourceSolid(const SpriteMask* tileMask, const TileQuad& world, const TileQuad& source,
                         float X, float Y) const;
    // The frame index for drawing, or -1 when nothing is drawn.
    int32_t DrawFrame(float frame, bool truncate) const;
    // The image point of a world point for a placement; unrotated when `rotated` is false.
    void WorldToImage(float wx, float wy, float x, float y, float xscale, float yscale,
                      bool rotated, float s, float c, float* u, float* v) const;
    // Whether (u, v) lies in the half-open window of the box.
    bool InWindow(float u, float v) const;
};

// Whether the ellipse inscribed in (x1, y1)-(x2, y2) covers a lattice point of the box.
bool Sprite_EllipseOverlapsRect(const float box[4], float x1, float y1, float x2, float y2);
// Whether the segment (x1, y1)-(x2, y2), x1 ≤ x2, touches the box.
bool Sprite_LineOverlapsRect(const float box[4], float x1, float y1, float x2, float y2);

// Reads the SPRT chunk into the table; a malformed chunk ends the load.
void Sprite_Load(const CWadChunk& chunk);
// Frees every sprite and name and empties the name map.
void Sprite_Init();
// The sprite of the index, or null.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
int32_t Sprite_CountLive();
// The sprite's name, or "<undefined>".
const char* Sprite_GetName(int32_t index);
// The index of the name, or -1.
int32_t Sprite_Find(const char* name);
// Appends every index that holds a sprite, in ascending order.
void Sprite_ListIndices(std::vector<int32_t>& out);
// Appends an empty sprite named "__newsprite%d"; returns its index.
int32_t Sprite_CreateNew();
// Appends a sprite to the table (which then owns it) under "__newsprite%d"; returns its index.
int32_t Sprite_Add(CSprite* sprite);
// Deletes every sprite and name and empties the table.
void Sprite_FreeAll();
// A sprite loaded from an image file of the save area or the bundle, cut into the frames (a
// ".vvs" name is a vector-shape file, a ".json" name a skeleton's files); its index, or -1 (the
// table unchanged) when the file is missing or cannot be loaded. An address gives a new, empty
// sprite at once that its download fills later.
int32_t Sprite_Add(const char* name, int32_t frames, bool removeBackground, bool smooth,
                   int32_t xorigin, int32_t yorigin);
// A new sprite whose image or skeleton is read and decoded off the main thread; its index, or
// -1 (the Image Loaded event posted at once) for a file found nowhere or a vector-shape file
// that cannot be read. A vector-shape file is loaded at once, without an event.
int32_t Sprite_AddExt(const char* name, int32_t frames, int32_t xorigin, int32_t yorigin,
                      bool prefetch);
// Whether the name starts with "http://" or "https://".
bool Sprite_IsAddress(const char* name);
// Starts the download of the sprite's image; the answer fills the sprite and its Image Loaded
// event is posted.
void Sprite_LoadFromAddress(int32_t index, const char* url, int32_t frames, int32_t collision,
                            bool transparent, bool smooth, int32_t xorigin, int32_t yorigin);
// Stores the slot's index and name in its sprite again after a load cleared them.
void Sprite_Rebind(int32_t index);
// Gives the last slot back after a failed load.
void Sprite_GiveBack(int32_t index);
// Reloads the sprite's frames from a file; false for an index without a sprite or a failed load,
// and for an address, whose download reloads them later.
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, int32_t collision,
                    bool transparent, bool smooth, int32_t xorigin, int32_t yorigin);
// Marks every instance of the current room that shows the sprite for a new bounding box.
void Sprite_MarkInstancesDirty(int32_t index);
// Frees the sprite and empties its slot; false when the slot holds none.
bool Sprite_Delete(int32_t index);
// A new sprite copied from the one of the index with CPU copies of its frames; -1 for none.
int32_t Sprite_Duplicate(int32_t index);
// Copies the source into the destination slot; false for a source without a sprite or a
// destination outside the table.
bool Sprite_Assign(int32_t destination, int32_t source);
