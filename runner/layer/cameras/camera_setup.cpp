// Setting a camera up for a target rectangle: the default camera for rooms without views and
// for surface targets, with a cache of recent 2D set-ups so that repeated rectangles cost no
// matrix rebuild.
#include <cmath>

#include "runner/core/values/rvalue_compare.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/run/frame/frame_tick.h"

namespace {

// Points a camera at a target rectangle and applies it. Perspective cameras get fresh matrices on
// each call, while 2D ones first look for a matching rectangle and angle among 16 cached set-ups,
// which cameras share since no id is compared. A miss builds the set-up on the camera and copies
// it into the cache, over the least recently used entry when none is free.
constexpr int32_t kCacheSize = 16;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kFarPlane = 32000.0f;

struct CacheEntry {
    CCamera camera;
    // Frame number of the last use, or -1 for an entry not yet filled.
    int64_t stamp = -1;
};

CacheEntry* Cache() {
    static CacheEntry* entries = new CacheEntry[kCacheSize];
    return entries;
}

bool Near(float a, float b) {
    return std::fabs(double(a) - double(b)) <= g_MathEpsilon;
}

} // namespace

void Draw_SetDefaultCamera() {
    g_DefaultCameraId = CameraManager::CreateCamera()->id;
}

void Run_SetRoomProjection(float x, float y, float w, float h, float angle) {
    CCamera* camera = CameraManager::Find(g_DefaultCameraId);
    if (!camera) camera = CameraManager::GetDefault();
    Run_SetViewForCamera(x, y, w, h, angle, camera);
    CameraManager::SetActive(camera->id);
}

void Run_SetViewForCamera(float x, float y, float w, float h, float angle, CCamera* camera) {
    if (!camera) return;
    if (!camera->is2D) {
        const float cx = x + w / 2.0f;
        const float cy = y + h / 2.0f;
        const float radians = -angle * kDegreesToRadians;
        Matrix view, projection;
        // The eye sits w away from the z 0 plane: x 0, y 0, w 640, h 480 looks from (320, 240,
        // -640) at (320, 240, 0).
        Matrix_BuildLookAt(view, {cx, cy, -w}, {cx, cy, 0.0f},
                           {std::sin(radians), std::cos(radians), 0.0f});
        Matrix_BuildPerspective(projection, 1.0f, -(h / w), 1.0f, kFarPlane);
        camera->SetViewMatrix(view);
        camera->SetProjectionMatrix(projection);
        camera->Apply();
        // This branch does not store the rectangle in the camera, so the view area and bounds are
        // set by hand, after Apply has set its own.
        g_ViewArea = {x, y, w, h, angle};
        GR_SetViewBounds(x, y, w, h, angle);
        return;
    }
    const int64_t frame = static_cast<int64_t>(g_FrameCounter);
    CacheEntry* cache = Cache();
    for (int32_t i = 0; i < kCacheSize; ++i) {
        CacheEntry& e = cache[i];
        if (e.stamp == -1 || !Near(e.camera.viewHeight, h) || !Near(e.camera.viewWidth, w) ||
            !Near(e.camera.viewX, x) || !Near(e.camera.viewY, y) || !Near(e.camera.angle, angle))
            continue;
        e.stamp = frame;
        camera->CopySetup(e.camera);
        camera->Apply();
        return;
    }
    camera->viewX = x;
    camera->viewY = y;
    camera->viewWidth = w;
    camera->viewHeight = h;
    camera->angle = angle;
    camera->LookAt(x + w / 2.0f, y + h / 2.0f);
    camera->Apply();
    CacheEntry* slot = nullptr;
    for (int32_t i = 0; i < kCacheSize && !slot; ++i)
        if (cache[i].stamp == -1) slot = &cache[i];
    if (!slot) {
        slot = &cache[0];
        // The strict comparison keeps the lowest index on ties: stamps 7, 5, 5 pick entry 1.
        for (int32_t i = 1; i < kCacheSize; ++i)
            if (cache[i].stamp < slot->stamp) slot = &cache[i];
    }
    // Copied after LookAt and Apply so that the entry holds finished matrices.
    slot->camera.CopySetup(*camera);
    slot->stamp = frame;
}
