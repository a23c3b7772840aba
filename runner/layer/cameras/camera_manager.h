// Cameras: a camera's transforms and 2D framing, the process-wide table of cameras by id, the
// set-up of a camera for a target rectangle, and the cameras' block of a saved game.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/values/rvalue.h"
#include "runner/gfx/state/matrix.h"

class CInstance;
class Camera_GCProxy;
class IBuffer;

enum CameraMatrix {
    CAMERA_PROJECTION = 0,
    CAMERA_VIEW = 1,
    CAMERA_VIEW_PROJECTION = 2,
    CAMERA_INVERSE_PROJECTION = 3,
    CAMERA_INVERSE_VIEW = 4,
    CAMERA_INVERSE_VIEW_PROJECTION = 5,
    CAMERA_MATRIX_COUNT = 6,
};

class CCamera {
  public:
    Camera_GCProxy* proxy = nullptr;
    Matrix matrices[CAMERA_MATRIX_COUNT];
    float viewX = 0.0f;
    float viewY = 0.0f;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float speedX = 0.0f;
    float speedY = 0.0f;
    float borderX = 0.0f;
    float borderY = 0.0f;
    float angle = 0.0f;
    int32_t followTarget = -1;
    int32_t id = -1;
    RValue beginScript;
    RValue endScript;
    RValue updateScript;
    bool is2D = true;
    bool rebuildPending = false;
    bool roomOwned = false;
    bool kept = false;

    // Identity matrices, no scripts (the real -1).
    CCamera();
    // Detaches the proxy and releases the script values.
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    int32_t GetId() const { return id; }
    float GetViewX() const { return viewX; }
    float GetViewY() const { return viewY; }
    float GetViewWidth() const { return viewWidth; }
    float GetViewHeight() const { return viewHeight; }
    float GetAngle() const { return angle; }
    bool Is2D() const { return is2D; }
    bool IsRebuildPending() const { return rebuildPending; }
    void SetViewX(float v) { viewX = v; }
    void SetViewY(float v) { viewY = v; }
    void SetViewWidth(float v) { viewWidth = v; }
    void SetViewHeight(float v) { viewHeight = v; }
    void SetAngle(float v) { angle = v; }
    const Matrix& GetProjectionMatrix() const { return matrices[CAMERA_PROJECTION]; }
    const Matrix& GetViewMatrix() const { return matrices[CAMERA_VIEW]; }
    const Matrix& GetViewProjMatrix() const { return matrices[CAMERA_VIEW_PROJECTION]; }
    const Matrix& GetInverseViewProj() const { return matrices[CAMERA_INVERSE_VIEW_PROJECTION]; }

    // Rebuilds when pending, sets the view bounds and makes the view and the y-flipped
    // projection current.
    void Apply();
    void BuildViewFromPosition();
    void LookAt(float cx, float cy);
    void LookAtPerspective(float cx, float cy);
    void SetViewMatrix(const Matrix& m);
    void SetProjectionMatrix(const Matrix& m);
    // Update script or following of the target, then a pending rebuild. False when the update
    // script destroyed the camera: the caller must not touch it again.
    bool RunUpdate();
    // The scripts may destroy the camera: callers look it up again by id afterwards.
    void RunBeginScript();
    void RunEndScript();
    // Check the value as a script (naming the built-in) and store it.
    void SetBeginScript(const RValue* value, const char* builtinName);
    void SetEndScript(const RValue* value, const char* builtinName);
    void SetUpdateScript(const RValue* value, const char* builtinName);
    // Matrices, view rectangle and angle of the source.
    void CopySetup(const CCamera& source);
};

// The cameras of a saved game, read and not yet applied; slot i holds the camera saved with id
// i, or null. The record owns the cameras until they are applied.
struct CameraBlock {
    std::vector<CCamera*> slots;

    CameraBlock() = default;
    ~CameraBlock();
    CameraBlock(const CameraBlock&) = delete;
    CameraBlock& operator=(const CameraBlock&) = delete;
};

// The int32 fields of a room's view entry that frame its camera.
struct CameraViewEntry {
    int32_t x, y, width, height, borderX, borderY, speedX, speedY, object;
};

namespace CameraManager {

CCamera* CreateCamera();
CCamera* CreateFromView(const CameraViewEntry& entry);
// A room-owned copy of the camera of the id; null when it names none.
CCamera* Duplicate(int32_t id);
CCamera* Find(int32_t id);
CCamera* GetActive();
void SetActive(int32_t id);
// The fallback camera, made on first use.
CCamera* GetDefault();
int32_t FindSlot(int32_t id);
void Destroy(int32_t id);
// Puts the camera in the slot of the id (the table grows to hold it), replacing a camera that
// was there; with -1 the camera takes the first empty slot from the first dynamic slot on.
void InsertAt(CCamera* camera, int32_t id);
void RefreshViewCameras();
// Frees every camera and empties the table, keeping its capacity.
void Clear();
// The camera-script instance: the self of camera scripts and of layer scripts given as methods.
CInstance* GetScriptInstance();
void RoomStart();
void RoomEnd();
// After the data file's rooms: the last camera made so far marks where room end starts freeing.
void MarkLoadedCameras();
// Writes the slot count, then for each slot a present flag and the camera's record.
void Save(IBuffer* buffer);
// Reads a block written by Save into the record; false, with nothing changed, when it ends
// early or names a camera id outside its own slot count.
bool Read(IBuffer* buffer, CameraBlock* block);
// Replaces every camera by the record's, each under its saved id; the record is emptied.
void Apply(CameraBlock* block);
// Read and Apply.
bool Load(IBuffer* buffer);

} // namespace CameraManager

// The camera used when a room has no views and for surface targets.
extern int32_t g_DefaultCameraId;
// Lets the surface target stack save and restore the active camera.
void CameraManager_InstallSurfaceHooks();
// Makes a camera and records its id as the default camera id (once at load).
void Draw_SetDefaultCamera();
// The default camera set up for the rectangle and made active.
void Run_SetRoomProjection(float x, float y, float w, float h, float angle);
// Sets the camera up for the rectangle (through the set-up cache for 2D cameras) and applies it.
void Run_SetViewForCamera(float x, float y, float w, float h, float angle, CCamera* camera);
