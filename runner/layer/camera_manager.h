// Cameras: the process-wide table of cameras by id, and the cameras' block of a saved game.
#pragma once

#include <cstdint>
#include <vector>

class IBuffer;

constexpr int32_t CAMERA_MATRIX_COUNT = 6;
constexpr int32_t CAMERA_MATRIX_SIZE = 16;

// A camera's matrices (projection, view, view-projection and their inverses, row-major), its
// framing data and its scripts (a script index, or -1 for none).
struct CCamera {
    int32_t id = -1;
    float matrices[CAMERA_MATRIX_COUNT][CAMERA_MATRIX_SIZE];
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
    double beginScript = -1.0;
    double endScript = -1.0;
    double updateScript = -1.0;
    bool is2D = true;
    bool rebuildPending = false;
    bool roomOwned = false;
    bool kept = false;

    // Every matrix the identity.
    CCamera();
    int32_t GetId() const { return id; }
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

namespace CameraManager {

// Frees every camera and empties the table, keeping its capacity.
void Clear();
// The camera of the id, or null.
CCamera* Find(int32_t id);
// Puts the camera in the slot of the id (the table grows to hold it), replacing a camera that
// was there; with -1 the camera takes the first empty slot. The camera's id becomes its slot.
void InsertAt(CCamera* camera, int32_t id);
// Writes the slot count, then for each slot a present flag and the camera's record.
void Save(IBuffer* buffer);
// Reads a block written by Save into the record; false, with nothing changed, when it ends
// early.
bool Read(IBuffer* buffer, CameraBlock* block);
// Replaces every camera by the record's, each under its saved id; the record is emptied.
void Apply(CameraBlock* block);
// Read and Apply.
bool Load(IBuffer* buffer);

} // namespace CameraManager

namespace CameraManager {

// The active camera, or null.
CCamera* GetActive();
// Makes the camera of the id active; -1, or an id that names no camera, makes none active.
void SetActive(int32_t id);

} // namespace CameraManager
