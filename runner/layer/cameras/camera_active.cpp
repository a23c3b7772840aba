// The active camera, kept by id so that a camera freed meanwhile is never reached.
#include "runner/layer/cameras/camera_manager.h"

namespace {

int32_t g_activeId = -1;

} // namespace

CCamera* CameraManager::GetActive() {
    return CameraManager::Find(g_activeId);
}

void CameraManager::SetActive(int32_t id) {
    g_activeId = CameraManager::Find(id) ? id : -1;
}
