// Tilemap collisions: the element, its tileset and the tileset's mask sprite are found first;
// the shape's box becomes a range of cells; each counting cell (a non-empty tile whose current
// animation frame shows a tile) is tested by its box or through its corners in the tileset image.
#include "runner/run/collision/tilemap_collision.h"

#include <algorithm>
#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_list.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/background.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/layer/elements/tilemap.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/collision/collision_candidates.h"
#include "runner/run/collision/trial_position.h"

namespace {

// Tests points, rectangles, ellipses, lines and an instance's mask against one tilemap element.
// Each test first fills a probe with the map, its tileset and the mask sprite, and answers no hit
// if that fails. The area and line tests then walk the cells under the shape's bounding box and
// stop at the first cell that hits, while the point test looks up a single cell. Precise tests map
// room pixels back into the tileset image through the cell's four corners and read the mask there.
// A hit adds the tilemap once to the optional list, however many cells are touched.
constexpr uint32_t kRotationShift = 30;

struct Point {
    float x, y;
};

// One test's tilemap, tileset and mask, with the map's origin in the room.
struct TilemapProbe {
    // Filled by Probe and meaningful only when that returned true; the pointers are borrowed, as
    // nothing here frees them.
    int32_t elementId = -1;
    CLayerTilemapElement* map = nullptr;
    CBackground* tileset = nullptr;
    CSprite* sprite = nullptr;
    SpriteMask mask;
    float originX = 0, originY = 0;
    float tileWidth = 1, tileHeight = 1;
    int32_t tilesPerRow = 1;

    bool Precise() const { return sprite->collisionKind == SPRITE_COLLISION_PRECISE; }

    // The tile position number the cell shows now, or 0 when the cell does not count.
    uint32_t Shown(uint32_t cell) const {
        // The map's own mask and the global one can both blank out bits of the tile number, so a
        // stored tile may count as empty.
        const uint32_t tile = cell & map->mask & g_TileGlobalMask & TILE_INDEX_MASK;
        const int32_t frames = tileset->framesPerTile;
        if (tile == 0 || !tileset->tiles || frames <= 0 || int64_t(tile) >= tileset->tileCount)
            return 0;
        const int32_t frame = Tilemap_Frame(map, frames);
        // The table holds one run of frames per tile: with 4 frames per tile, tile 5 at frame 2
        // reads entry 22.
        return tileset->tiles[size_t(tile) * size_t(frames) + size_t(frame)];
    }

    uint32_t Cell(int32_t column, int32_t row) const {
        // Cells are stored row by row, and there is no range check here: callers clamp column and
        // row to the map first.
        return map->cells[size_t(row) * size_t(map->width) + size_t(column)];
    }
    float CellLeft(int32_t column) const { return float(column) * tileWidth + originX; }
    float CellTop(int32_t row) const { return float(row) * tileHeight + originY; }

    // The cell's corners in the tileset image: top-left, top-right, bottom-right, bottom-left as
    // drawn, after mirror, flip and rotation.
    void Corners(uint32_t cell, uint32_t position, Point (&p)[4]) const {
        // With 16 by 16 tiles and 4 per row, position 9 is column 1, row 2, so its corners span x
        // 16 to 31 and y 32 to 47.
        const int32_t column = int32_t(position % uint32_t(tilesPerRow));
        const int32_t row = int32_t(position / uint32_t(tilesPerRow));
        float left = float(column) * tileWidth, top = float(row) * tileHeight;
        float right = left + tileWidth - 1, bottom = top + tileHeight - 1;
        // Mirror and flip only exchange corners; the image itself is never transformed. They come
        // before the rotation, and changing that order would change the result for odd turns.
        if (cell & TILE_MIRROR) std::swap(left, right);
        p[0] = {left, top};
        p[1] = {right, top};
        p[2] = {right, bottom};
        p[3] = {left, bottom};
        if (cell & TILE_FLIP) {
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
        // The top two bits count quarter turns, 0 to 3. One turn puts the image's bottom-left
        // corner at the drawn top-left, which is a clockwise rotation.
        const uint32_t turns = cell >> kRotationShift;
        Point q[4];
        for (int32_t i = 0; i < 4; ++i)
            q[i] = p[(i + 4 - int32_t(turns)) % 4];
        std::copy(q, q + 4, p);
    }

    // The mask bit under the pixel centre (px + 0.5, py + 0.5) of a cell at (left, top).
    bool Bit(const Point (&p)[4], float left, float top, float px, float py) const {
        const float fx = (px + 0.5f - left) / tileWidth, fy = (py + 0.5f - top) / tileHeight;
        // Walks from the first corner along the drawn top edge by fx and down the drawn left edge
        // by fy, so mirrored and turned tiles need no cases of their own.
        const float u = p[0].x + (p[1].x - p[0].x) * fx + (p[3].x - p[0].x) * fy;
        const float v = p[0].y + (p[1].y - p[0].y) * fx + (p[3].y - p[0].y) * fy;
        return sprite->TestMaskPoint(int32_t(std::floor(u)), int32_t(std::floor(v)), mask);
    }
};

} // namespace

void Tilemap_Position(int32_t elementId, float* x, float* y) {
    *x = *y = 0;
    // The results are already zero at this point, so a missing element, another kind of element or
    // a map without cells reports position 0, 0. The layer's offset is not included, unlike in
    // Probe.
    CLayerElement* e = Layer_FindElement(Layer_GetTargetRoom(), elementId);
    if (!e || e->kind != LAYER_ELEMENT_TILEMAP) return;
    auto* map = static_cast<CLayerTilemapElement*>(e);
    if (!map->cells) return;
    *x = map->x;
    *y = map->y;
}

namespace {

// The element, tileset and sprite of the test; false (no hit) when a piece is missing. A
// missing tileset raises the test's error.
bool Probe(int32_t elementId, const char* missingTileset, TilemapProbe* t) {
    CLayer* layer = nullptr;
    CLayerElement* e = Layer_FindElement(Layer_GetTargetRoom(), elementId, &layer);
    if (!e || e->kind != LAYER_ELEMENT_TILEMAP || !layer) return false;
    t->map = static_cast<CLayerTilemapElement*>(e);
    if (!t->map->cells || t->map->width <= 0 || t->map->height <= 0) return false;
    // Must run before the tests read the cells, and only once the array is known to exist.
    Tilemap_DecodeCells(t->map);
    t->tileset = Background_Get(t->map->tileset);
    if (!t->tileset) {
        Error_Report("%s", missingTileset);
        return false;
    }
    t->sprite = Sprite_Get(t->tileset->maskSprite);
    if (!t->sprite) return false;
    // Frame 0 of the mask sprite serves every tile. Its bits are required even for box tests, so a
    // tileset without them never collides.
    t->mask = t->sprite->GetFrameMask(0);
    if (!t->mask.bits || t->tileset->tileWidth <= 0 || t->tileset->tileHeight <= 0) return false;
    t->elementId = elementId;
    // The layer's offset is added, so the origin is in room coordinates like the shapes under
    // test.
    t->originX = t->map->x + layer->x;
    t->originY = t->map->y + layer->y;
    t->tileWidth = float(t->tileset->tileWidth);
    t->tileHeight = float(t->tileset->tileHeight);
    // At least 1, because Corners divides by it; a sprite narrower than one tile would otherwise
    // give 0. A width of 130 with 16 pixel tiles gives 8.
    t->tilesPerRow = std::max(t->sprite->width / t->tileset->tileWidth, 1);
    return true;
}

// The cells under a box, column by column; visit answers true to stop. A box ending exactly on
// a cell boundary takes the cell beyond it.
template <class Visit>
bool ForCells(const TilemapProbe& t, float minX, float minY, float maxX, float maxY,
              Visit&& visit) {
    // Clamping to the map keeps Cell inside its array. With origin 0 and 16 pixel tiles, a box
    // from x 10 to 32 gives 0 and 2.0, so columns 0, 1 and 2 are visited. A box wholly left of the
    // map ends below 0 and visits nothing.
    const float lastColumn = std::min((maxX - t.originX) / t.tileWidth, float(t.map->width - 1));
    const float lastRow = std::min((maxY - t.originY) / t.tileHeight, float(t.map->height - 1));
    const float firstColumn = std::trunc(std::max((minX - t.originX) / t.tileWidth, 0.0f));
    const float firstRow = std::trunc(std::max((minY - t.originY) / t.tileHeight, 0.0f));
    for (float c = firstColumn; c <= lastColumn; ++c)
        for (float r = firstRow; r <= lastRow; ++r) {
            const uint32_t cell = t.Cell(int32_t(c), int32_t(r));
            const uint32_t shown = t.Shown(cell);
            if (shown != 0 && visit(int32_t(c), int32_t(r), cell, shown)) return true;
        }
    return false;
}

// Returns true so that callers can end with it as their answer; a null list simply means that
// nobody wants the tilemap recorded.
bool Met(const TilemapProbe& t, CDS_List* list) {
    if (list) {
        RValue ref;
        Tilemap_SetRef(&ref, t.elementId);
        list->Add(&ref);
    }
    return true;
}

// The integer pixels of [lo, hi] within a cell's span [start, start + size - 1].
void Span(float lo, float hi, float start, float size, int64_t* first, int64_t* last) {
    *first = int64_t(std::ceil(std::max(lo, start)));
    *last = int64_t(std::floor(std::min(hi, start + size - 1)));
}

bool Overlaps(const TilemapProbe& t, float left, float top, float minX, float minY, float maxX,
              float maxY) {
    // The cell's far edges are exclusive and the box's are inclusive: for a cell from 0 to 16, a
    // box starting at 16 misses and one ending at 0 overlaps.
    return left + t.tileWidth > minX && left <= maxX && top + t.tileHeight > minY && top <= maxY;
}

bool InEllipse(float x, float y, float x1, float y1, float x2, float y2) {
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    // Offsets are scaled by the radii, so the ellipse becomes a unit circle. In a box of 20 by 10
    // at the origin, point (16, 5) gives 0.6 and 0, inside; the corner (0, 0) gives a sum of 2,
    // outside.
    const float ex = (x - cx) / rx, ey = (y - cy) / ry;
    return ex * ex + ey * ey <= 1.0f;
}

// Any set tile bit among the cell's pixels that the shape covers.
template <class Covers>
bool PreciseArea(const TilemapProbe& t, const Point (&p)[4], float left, float top, float minX,
                 float minY, float maxX, float maxY, Covers&& covers) {
    int64_t x0, x1, y0, y1;
    // The box is cut to whole pixels of this cell. When none remain the first exceeds the last and
    // the loops do not run.
    Span(minX, maxX, left, t.tileWidth, &x0, &x1);
    Span(minY, maxY, top, t.tileHeight, &y0, &y1);
    for (int64_t px = x0; px <= x1; ++px)
        for (int64_t py = y0; py <= y1; ++py)
            if (covers(float(px), float(py)) && t.Bit(p, left, top, float(px), float(py)))
                return true;
    return false;
}

// Any set tile bit on the segment's pixels inside the cell, stepping along its longer axis.
bool PreciseLine(const TilemapProbe& t, const Point (&p)[4], float left, float top, float x1,
                 float y1, float x2, float y2) {
    const float right = left + t.tileWidth - 1, bottom = top + t.tileHeight - 1;
    // Only the longer axis is limited to the cell by Span, so the other coordinate can leave it
    // and is checked here before the mask is read.
    auto test = [&](float px, float py) {
        return px >= left && px <= right && py >= top && py <= bottom &&
               t.Bit(p, left, top, px, py);
    };
    // Stepping along the longer axis moves the other coordinate by at most one pixel per step, so
    // the traced line has no gaps.
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        int64_t i0, i1;
        Span(x1, x2, left, t.tileWidth, &i0, &i1);
        for (int64_t i = i0; i <= i1; ++i) {
            // In this branch equal x values also mean equal y values, so the segment is a single
            // point and y1 is its height; the check avoids a division by zero.
            const float y = x2 == x1 ? y1 : y1 + (float(i) - x1) * (y2 - y1) / (x2 - x1);
            if (test(float(i), std::floor(y))) return true;
        }
        return false;
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int64_t j0, j1;
    Span(y1, y2, top, t.tileHeight, &j0, &j1);
    for (int64_t j = j0; j <= j1; ++j) {
        // No zero check is needed: this branch is reached only when the y distance is strictly the
        // larger one.
        const float x = x1 + (float(j) - y1) * (x2 - x1) / (y2 - y1);
        if (test(std::floor(x), float(j))) return true;
    }
    return false;
}

} // namespace

bool Tilemap_RefElement(const RValue* value, int32_t* elementId) {
    // The upper 32 bits of the reference hold the tag that tells a tilemap from other references,
    // and the lower 32 bits hold the element id.
    if (value->Kind() != VALUE_REF || uint32_t(uint64_t(value->v64) >> 32) != REF_TAG_TILEMAP)
        return false;
    *elementId = int32_t(value->v64);
    return true;
}

void Tilemap_SetRef(RValue* value, int32_t elementId) {
    // The cast to unsigned matters: a negative id would otherwise be sign-extended and overwrite
    // the tag in the upper half.
    value->v64 = int64_t((uint64_t{REF_TAG_TILEMAP} << 32) | uint32_t(elementId));
    value->flags = 0;
    value->kind = VALUE_REF;
}

bool Tilemap_PointPlace(float x, float y, int32_t elementId, CDS_List* list) {
    TilemapProbe t;
    if (!Probe(elementId, "Tilemap_PointPlace() - could not find tileset for this map", &t))
        return false;
    // The clamp keeps the cell index within the map. At origin 0 with 16 pixel tiles, x 40 is 2.5
    // cells and truncates to column 2.
    const float column = std::trunc(
        std::max(std::min((x - t.originX) / t.tileWidth, float(t.map->width - 1)), 0.0f));
    const float row = std::trunc(
        std::max(std::min((y - t.originY) / t.tileHeight, float(t.map->height - 1)), 0.0f));
    const uint32_t cell = t.Cell(int32_t(column), int32_t(row));
    const uint32_t shown = t.Shown(cell);
    if (shown == 0) return false;
    // There is no precise parameter here; the collision kind of the tileset's mask sprite decides
    // alone.
    if (t.Precise()) {
        Point p[4];
        t.Corners(cell, shown, p);
        if (!t.Bit(p, t.CellLeft(int32_t(column)), t.CellTop(int32_t(row)), x, y)) return false;
    }
    return Met(t, list);
}

bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int32_t elementId,
                           CDS_List* list, bool precise) {
    TilemapProbe t;
    if (!Probe(elementId, "Tilemap_CollisionRect() - could not find tileset for this map", &t))
        return false;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    // Pixels are compared only when the caller asks for it and the tileset's mask sprite is
    // precise as well.
    const bool exact = precise && t.Precise();
    const bool hit = ForCells(t, minX, minY, maxX, maxY,
                              [&](int32_t c, int32_t r, uint32_t cell, uint32_t shown) {
                                  // A cell with a visible tile under the box is already a hit,
                                  // since ForCells chose it from that same box.
                                  if (!exact) return true;
                                  const float left = t.CellLeft(c), top = t.CellTop(r);
                                  if (!Overlaps(t, left, top, minX, minY, maxX, maxY)) return false;
                                  Point p[4];
                                  t.Corners(cell, shown, p);
                                  return PreciseArea(t, p, left, top, minX, minY, maxX, maxY,
                                                     [](float, float) { return true; });
                              });
    return hit && Met(t, list);
}

bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int32_t elementId,
                              CDS_List* list, bool precise) {
    TilemapProbe t;
    if (!Probe(elementId, "Tilemap_CollisionRect() - could not find tileset for this map", &t))
        return false;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool exact = precise && t.Precise();
    const bool hit = ForCells(
        t, minX, minY, maxX, maxY, [&](int32_t c, int32_t r, uint32_t cell, uint32_t shown) {
            const float left = t.CellLeft(c), top = t.CellTop(r);
            // Unlike the rectangle test, the cell must still be tested: the range covers the
            // ellipse's bounding box, whose corners lie outside the ellipse.
            if (!exact) {
                const float box[4] = {left, top, left + t.tileWidth - 1, top + t.tileHeight - 1};
                return Sprite_EllipseOverlapsRect(box, minX, minY, maxX, maxY);
            }
            if (!Overlaps(t, left, top, minX, minY, maxX, maxY)) return false;
            Point p[4];
            t.Corners(cell, shown, p);
            return PreciseArea(t, p, left, top, minX, minY, maxX, maxY, [&](float px, float py) {
                return InEllipse(px, py, minX, minY, maxX, maxY);
            });
        });
    return hit && Met(t, list);
}

bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int32_t elementId,
                           CDS_List* list, bool precise) {
    TilemapProbe t;
    if (!Probe(elementId, "Tilemap_CollisionLine() - could not find tileset for this map", &t))
        return false;
    // Ordered left to right for ForCells and for the clipping below. The ends are swapped as
    // pairs, so y may still run either way and gets its own minimum and maximum.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool exact = precise && t.Precise();
    const bool hit =
        ForCells(t, x1, minY, x2, maxY, [&](int32_t c, int32_t r, uint32_t cell, uint32_t shown) {
            const float left = t.CellLeft(c), top = t.CellTop(r);
            const float right = left + t.tileWidth - 1, bottom = top + t.tileHeight - 1;
            if (!exact) {
                const float box[4] = {left, top, right, bottom};
                return Sprite_LineOverlapsRect(box, x1, y1, x2, y2);
            }
            if (!Overlaps(t, left, top, x1, minY, x2, maxY)) return false;
            float cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
            // Cuts the line to the cell's columns. From (0, 0) to (64, 32) the slope is 0.5, so a
            // cell from x 16 to 31 gets y 8 to 15.5. A vertical line has no slope and skips this.
            if (x1 != x2) {
                const float slope = (y2 - y1) / (x2 - x1);
                if (x1 < left) cx1 = left, cy1 = y1 + (left - x1) * slope;
                if (x2 > right) cx2 = right, cy2 = y1 + (right - x1) * slope;
                // Both clipped ends above or both below the cell mean that the line passes it by,
                // so the pixel walk is spared.
                if ((cy1 < top && cy2 < top) || (cy1 >= bottom + 1 && cy2 >= bottom + 1))
                    return false;
            }
            Point p[4];
            t.Corners(cell, shown, p);
            return PreciseLine(t, p, left, top, cx1, cy1, cx2, cy2);
        });
    return hit && Met(t, list);
}

bool Tilemap_InstancePlace(VVObjectBase* selfObject, float x, float y, int32_t elementId,
                           CDS_List* list, bool precise) {
    CInstance* self = Collision_AsInstance(selfObject);
    if (!self) return false;
    bool hit = false;
    {
        // The inner block bounds the life of trial: self's mask, box and position are read while
        // it exists, and its destructor runs on every way out, early returns included.
        TrialPosition trial(self, x, y, true);
        const CSprite* own = self->GetMaskSprite();
        if (!own || !own->GetFrameMask(0).bits) return false;
        TilemapProbe t;
        if (!Probe(elementId, "Tilemap_InstancePlace() - could not find tileset for this map", &t))
            return false;
        const float box[4] = {self->bbox_left, self->bbox_top, self->bbox_right, self->bbox_bottom};
        const float mapRight = t.originX + t.tileWidth * float(t.map->width);
        const float mapBottom = t.originY + t.tileHeight * float(t.map->height);
        // The box is cut to the map's area; if nothing remains there is no cell to test.
        const float minX = std::max(box[0], t.originX), maxX = std::min(box[2], mapRight);
        const float minY = std::max(box[1], t.originY), maxY = std::min(box[3], mapBottom);
        if (minX > maxX || minY > maxY) return false;
        // One precise side is enough here, unlike in the shape tests that need a precise tileset.
        const bool exact =
            precise && (t.Precise() || own->collisionKind == SPRITE_COLLISION_PRECISE);
        const int32_t frame = int32_t(std::floor(self->GetImageIndex()));
        hit = ForCells(
            t, minX, minY, maxX, maxY, [&](int32_t c, int32_t r, uint32_t cell, uint32_t shown) {
                const float left = t.CellLeft(c), top = t.CellTop(r);
                if (exact) {
                    Point p[4];
                    t.Corners(cell, shown, p);
                    // A pixel counts when the instance's own mask covers it and the tile's mask
                    // bit is set. The uncut box is passed because Span limits the pixels to the
                    // cell anyway.
                    return PreciseArea(
                        t, p, left, top, box[0], box[1], box[2], box[3], [&](float px, float py) {
                            return own->PreciseCollidePoint(
                                frame, box, int32_t(self->x), int32_t(self->y), self->image_xscale,
                                self->image_yscale, self->image_angle, px + 0.5f, py + 0.5f);
                        });
                }
                // The boxes with rounding; the cell's far edges are exclusive.
                const float lo = std::floor(std::max(box[0], left) + 0.49999f);
                const float hi = std::floor(std::min(box[2], left + t.tileWidth) + 0.5f);
                // Equal values mean no whole pixel is shared. A box ending at x 32 meets the cell
                // starting there with lo 32 and hi 32, so the extra cell that ForCells takes on a
                // boundary is dropped; ending at 32.5 gives hi 33 and passes.
                if (lo == hi) return false;
                const float top0 = std::floor(std::max(box[1], top) + 0.49999f);
                const float bottom0 = std::floor(std::min(box[3], top + t.tileHeight) + 0.5f);
                // The columns already overlap at this point, so a shared row decides the hit.
                return top0 != bottom0;
            });
        if (hit) Met(t, list);
    }
    return hit;
}
