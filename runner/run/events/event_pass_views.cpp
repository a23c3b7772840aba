// The per-view Other events: Outside View k while an instance is outside view k's area, Boundary
// View k while its box straddles the area's edge. A view with a camera is tested against the
// quad its camera shows, which a turned view makes into a turned rectangle.
#include "runner/run/events/event_pass_views.h"

#include <algorithm>
#include <cmath>

#include "runner/draw/sprites/sprite.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/events/event_pass_walk.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/rooms/room.h"

namespace {

// Each visible view is reduced once to a ViewQuad, and two walks over the per-event object lists
// then test instances against it. The first walk runs Other event 40 + k for instances not inside
// view k, the second 50 + k for those whose box crosses its edge. All areas are computed before
// either walk, so an event that moves a camera does not alter the tests of the same call.
// Instances are tested one by one just before their event, so they are judged where earlier events
// left them.
constexpr int32_t kOutsideView = 40;
constexpr int32_t kBoundaryView = 50;

struct ViewQuad {
    bool visible = false;
    bool hasCamera = false;
    float quad[4][2] = {};
    float left = 0, top = 0, right = 0, bottom = 0;
    float sign = 1; // the quad's winding: interior points give positive sides
};

// Which side of edge i the point is on, positive inside.
float Side(const ViewQuad& a, int32_t i, float x, float y) {
    const float* p = a.quad[i];
    const float* q = a.quad[(i + 1) % 4];
    // A cross product. For the edge (0, 0) to (10, 0) and the point (5, 3) it gives 10 * 3 - 0 * 5
    // = 30, positive when sign is 1.
    return a.sign * ((q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]));
}

ViewQuad AreaOf(const CView& view) {
    ViewQuad a;
    a.visible = view.visible;
    CCamera* camera = CameraManager::Find(view.cameraId);
    // A visible view without a camera keeps zero bounds, and the tests below then use the plain
    // box comparison only.
    if (!view.visible || !camera) return a;
    // A pending update has to run before the inverse matrix is read below; when it fails, the view
    // counts as one without a camera.
    if (camera->rebuildPending && !camera->RunUpdate()) return a;
    a.hasCamera = true;
    // The corners go round the ring in order, because Side takes each corner and the next as an
    // edge.
    const float clip[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const Matrix& m = camera->GetInverseViewProj();
    for (int32_t i = 0; i < 4; ++i) {
        const Vector3 p = Matrix_TransformPoint(m, {clip[i][0], clip[i][1], 0.0f});
        a.quad[i][0] = p.x;
        a.quad[i][1] = p.y;
    }
    // The bounds drop their fractions towards zero, so 639.6 becomes 639 and -0.7 becomes 0, while
    // the quad used for the edge tests keeps them.
    a.left = std::trunc(std::min({a.quad[0][0], a.quad[1][0], a.quad[2][0], a.quad[3][0]}));
    a.right = std::trunc(std::max({a.quad[0][0], a.quad[1][0], a.quad[2][0], a.quad[3][0]}));
    a.top = std::trunc(std::min({a.quad[0][1], a.quad[1][1], a.quad[2][1], a.quad[3][1]}));
    a.bottom = std::trunc(std::max({a.quad[0][1], a.quad[1][1], a.quad[2][1], a.quad[3][1]}));
    // Twice the signed area. Corners running the other way round make it negative, and the sign
    // then turns the Side results so that inside stays positive.
    float area = 0;
    for (int32_t i = 0; i < 4; ++i)
        area += a.quad[i][0] * a.quad[(i + 1) % 4][1] - a.quad[(i + 1) % 4][0] * a.quad[i][1];
    a.sign = area < 0 ? -1.0f : 1.0f;
    return a;
}

// Must run before the bbox fields are read, since it refreshes a dirty box.
bool HasShape(CInstance* i) {
    if (!Sprite_Exists(i->sprite_index) && !Sprite_Exists(i->mask_index)) return false;
    if (i->IsBBoxDirty()) i->ComputeBoundingBox(true);
    return true;
}

bool BoxOverlaps(const CInstance* i, const ViewQuad& a) {
    return i->bbox_right >= a.left && i->bbox_left <= a.right && i->bbox_bottom >= a.top &&
           i->bbox_top <= a.bottom;
}

// The box corners: how many edges have all four outside, and whether any corner is strictly
// outside an edge.
void Corners(const CInstance* i, const ViewQuad& a, bool& allOutsideSomeEdge, bool& anyOutside) {
    const float corners[4][2] = {{i->bbox_left, i->bbox_top},
                                 {i->bbox_right, i->bbox_top},
                                 {i->bbox_right, i->bbox_bottom},
                                 {i->bbox_left, i->bbox_bottom}};
    allOutsideSomeEdge = anyOutside = false;
    for (int32_t e = 0; e < 4; ++e) {
        int32_t outer = 0;
        for (const auto& c : corners) {
            const float side = Side(a, e, c[0], c[1]);
            // A corner exactly on the edge counts as outer here but not as strictly outside. A box
            // touching the quad only from outside is therefore apart from it, and one lying flush
            // inside does not straddle.
            outer += side <= 0;
            anyOutside = anyOutside || side < 0;
        }
        // Four outer corners at one edge prove the box is clear of a turned quad even where the
        // two upright bounds overlap.
        allOutsideSomeEdge = allOutsideSomeEdge || outer == 4;
    }
}

bool Inside(CInstance* i, const ViewQuad& a) {
    if (HasShape(i)) {
        if (!BoxOverlaps(i, a)) return false;
        if (!a.hasCamera) return true;
        bool allOutside, anyOutside;
        Corners(i, a, allOutside, anyOutside);
        return !allOutside;
    }
    // Without a sprite or mask the instance is tested as a point; on a camera's edge it counts as
    // outside.
    if (i->x < a.left || i->x > a.right || i->y < a.top || i->y > a.bottom) return false;
    if (!a.hasCamera) return true;
    for (int32_t e = 0; e < 4; ++e)
        if (Side(a, e, i->x, i->y) <= 0) return false;
    return true;
}

bool Straddles(CInstance* i, const ViewQuad& a) {
    if (!HasShape(i) || !BoxOverlaps(i, a)) return false;
    if (!a.hasCamera)
        return !(i->bbox_left > a.left && i->bbox_right < a.right && i->bbox_top > a.top &&
                 i->bbox_bottom < a.bottom);
    bool allOutside, anyOutside;
    Corners(i, a, allOutside, anyOutside);
    // A box larger than the view also straddles: with a view of 0 to 100 and a box of -10 to 110,
    // each edge has two corners outside and two inside.
    return !allOutside && anyOutside;
}

} // namespace

void Event_DispatchViews(CRoom* room) {
    if (!room || !room->viewsEnabled) return;
    ViewQuad areas[ROOM_VIEW_COUNT];
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
        areas[v] = AreaOf(room->views[v]);
    // One stamp serves all views, so an instance made by view 0's event is left out for the later
    // views too.
    const int64_t outsideStamp = Run_EventStamp++;
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        if (!areas[v].visible) continue;
        EventPass_ForEach(ObjectList_Get(EVENT_OTHER, kOutsideView + v), outsideStamp,
                          [&](CInstance* i) {
                              if (!Inside(i, areas[v]))
                                  PerformEventInstance(i, i, EVENT_OTHER, kOutsideView + v);
                          });
    }
    // A fresh stamp lets instances made by the outside events take part here.
    const int64_t boundaryStamp = Run_EventStamp++;
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        if (!areas[v].visible) continue;
        EventPass_ForEach(ObjectList_Get(EVENT_OTHER, kBoundaryView + v), boundaryStamp,
                          [&](CInstance* i) {
                              if (Straddles(i, areas[v]))
                                  PerformEventInstance(i, i, EVENT_OTHER, kBoundaryView + v);
                          });
    }
}
