// The camera side of the surface target stack: binding a surface saves the active camera with
// its view and matrices, and the matching reset makes it current again (or, for the last one
// during the GUI events, the GUI view).
#include "runner/draw/surfaces/surface_camera.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/pass/draw_gui.h"

namespace {

void Save(SurfaceCameraState& state) {
    CCamera* camera = CameraManager::GetActive();
    if (!camera) {
        state.view = g_ViewArea;
        state.cameraId = SURFACE_CAMERA_NONE;
        return;
    }
    state.view = {camera->GetViewX(), camera->GetViewY(), camera->GetViewWidth(),
                  camera->GetViewHeight(), camera->GetAngle()};
    state.projection = camera->GetProjectionMatrix();
    state.viewMatrix = camera->GetViewMatrix();
    state.cameraId = camera->id;
}

void TakeMatrices(CCamera* camera, const SurfaceCameraState& state) {
    camera->SetProjectionMatrix(state.projection);
    camera->SetViewMatrix(state.viewMatrix);
    camera->Apply();
}

void Restore(const SurfaceCameraState& state) {
    const ViewArea& v = state.view;
    CCamera* saved = state.cameraId >= 0 ? CameraManager::Find(state.cameraId) : nullptr;
    if (saved && state.cameraId != g_DefaultCameraId) {
        CameraManager::SetActive(state.cameraId);
        TakeMatrices(saved, state);
        return;
    }
    CCamera* active = CameraManager::GetActive();
    Run_SetViewForCamera(v.x, v.y, v.width, v.height, v.angle, active);
    // A camera that was saved (and is gone, or is the default one) leaves its matrices.
    if (state.cameraId != SURFACE_CAMERA_NONE && active) TakeMatrices(active, state);
}

void TargetProjection(float width, float height) {
    Run_SetRoomProjection(0, 0, width, height, 0);
}

bool ResetGuiView() {
    if (!g_GuiDrawing) return false;
    Run_ResetGUIView();
    return true;
}

const SurfaceCameraHooks kHooks = {Save, Restore, TargetProjection, ResetGuiView};

} // namespace

void CameraManager_InstallSurfaceHooks() {
    GR_Surface_SetCameraHooks(&kHooks);
}
