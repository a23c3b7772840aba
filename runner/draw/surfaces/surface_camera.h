// What the surface target stack saves of the active camera and hands back at the matching
// reset, and the GUI view it returns to; the room module supplies the camera side.
#pragma once

#include <cstdint>

#include "runner/gfx/state/matrix.h"
#include "runner/gfx/state/view_matrices.h"

// The camera id of an entry: none was active, or the one that was has been destroyed since.
constexpr int32_t SURFACE_CAMERA_NONE = -1;
constexpr int32_t SURFACE_CAMERA_GONE = -2;

struct SurfaceCameraState {
    ViewArea view; // the active camera's view, else the last 2D view area
    Matrix projection;
    Matrix viewMatrix;
    int32_t cameraId = SURFACE_CAMERA_NONE;
};

struct SurfaceCameraHooks {
    // Fills the state from the active camera, or the view area alone with id -1.
    void (*save)(SurfaceCameraState& state);
    // Makes the saved camera, view and matrices current again.
    void (*restore)(const SurfaceCameraState& state);
    // The projection of a freshly bound target of that size through the default camera.
    void (*targetProjection)(float width, float height);
    // While the GUI events run: the full-window GUI view made current again, and true.
    bool (*resetGuiView)();
};

// Without hooks the stack saves and restores the view area alone.
void GR_Surface_SetCameraHooks(const SurfaceCameraHooks* hooks);
// Every stack entry that saved this camera gets id -2.
void GR_Surface_ForgetCamera(int32_t cameraId);
