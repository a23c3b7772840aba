// CCamera: rebuilding and applying a camera's transforms, following its target and running its
// scripts.
#include <cmath>

#include "runner/code/compiled/script_table.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/layer/cameras/camera_gc_proxy.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/layers/script_ref_validate.h"
#include "runner/run/events/current_event.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"

namespace {

// Turns a camera's framing values into view and projection matrices, hands them to the device,
// follows a target instance and calls the camera's scripts. The matrix setters go through
// StoreMatrix, which keeps the inverses, the view-projection and the 2D flag in step. While
// rebuildPending is set the framing is newer than the matrices, and Apply and RunUpdate rebuild
// them through BuildViewFromPosition. A script may destroy the camera that runs it, so RunUpdate
// looks the camera up again before going on.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kEyeDistance = 16000.0f;
constexpr float kFarPlane = 32000.0f;
constexpr int32_t kFirstInstanceId = 100000;
constexpr uint32_t kNotFollowed =
    INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_DESTROY_DEFERRED;

// A real -1 is what RunScript takes for no script, so a new camera calls nothing.
void InitNoScript(RValue& value) {
    value.flags = 0;
    RValue_InitReal(&value, -1);
}

// The camera's target: an instance id, or the first usable instance of an object.
CInstance* FindTarget(int32_t target) {
    // Numbers from 100000 up are instance ids and lower ones are object indices: 100001 names one
    // instance, 5 the first instance in object 5's list with none of the kNotFollowed flags.
    if (target >= kFirstInstanceId) {
        CInstance* i = Instance_FindById(target);
        return i && (i->instanceFlags & kNotFollowed) == 0 ? i : nullptr;
    }
    const CObject* object = Object_Get(target);
    if (!object) return nullptr;
    for (auto* node = object->allInstances.head; node; node = node->next)
        if ((node->instance->instanceFlags & kNotFollowed) == 0) return node->instance;
    return nullptr;
}

// Moves one axis to keep the point inside the border, clamps it to the room and limits the step.
float Follow(float position, float size, float border, float speed, float point, float room,
             bool hasRoom) {
    // The position stays when the point is inside the border. With position 0, size 640 and border
    // 32, a point at 620 passes the far border and gives 620 + 32 - 640 = 12.
    float n = position;
    if (2.0f * border >= size)
        n = point - size / 2.0f;
    else if (position > point - border)
        n = point - border;
    else if (point + border > position + size)
        n = point + border - size;
    n = std::max(0.0f, n);
    // This clamp comes after the one at 0 and wins over it: a view of 640 in a room of 500 ends at
    // 500 - 640 = -140.
    if (hasRoom && n + size > room) n = room - size;
    // A negative speed means no limit and 0 holds the view still. With speed 4, a move from 100 to
    // 180 stops at 104.
    if (speed >= 0.0f && std::fabs(n - position) > speed)
        n = n < position ? position - speed : position + speed;
    return n;
}

// Runs a camera script: a method with the camera-script instance as self, or a script index.
// The script may destroy the camera, so it runs from a copy and the camera is not touched
// afterwards.
bool RunScript(const CCamera* camera, const RValue& cameraScript) {
    // The camera's id stands in as the event object while the script runs, and the earlier value
    // is put back at the end so that an outer event finds its own again.
    const int32_t savedObject = g_EventObject;
    g_EventObject = camera->id;
    RValue script{};
    RValue_CopyInto(&script, &cameraScript);
    bool ran = false;
    RValue result{};
    RValue_InitUnset(&result);
    CInstance* self = CameraManager::GetScriptInstance();
    if (script.Kind() == VALUE_OBJECT) {
        Method_CallIfCallable(self, &result, &script, 0, nullptr);
        ran = true;
    } else {
        const int32_t index = RValue_ToInt32(&script);
        if (index != -1) {
            // A script that is set counts as run even without an instance to run it on, which
            // makes RunUpdate skip the target.
            if (self) Script_Perform(index, self, self, 0, &result, nullptr);
            ran = true;
        }
    }
    RValue_Free(&result);
    RValue_Free(&script);
    g_EventObject = savedObject;
    return ran;
}

void StoreScript(CCamera* camera, RValue* field, const RValue* value, const char* name) {
    // A refused value leaves the old script in place.
    if (!ScriptRef_Validate(value, name)) return;
    // The first method value gives the camera its proxy, which is then the owner while the value
    // is copied. The destructor releases it.
    if (value->Kind() == VALUE_OBJECT && !camera->proxy) camera->proxy = new Camera_GCProxy(camera);
    GCOwner_Push(camera->proxy);
    RValue_Free(field);
    RValue_CopyInto(field, value);
    GCOwner_Pop(1);
}

// The 2D flag: true when the projection and view hold no perspective or turn out of the plane.
bool Is2DSetup(const Matrix& p, const Matrix& v) {
    return p.m[2][3] == 0 && p.m[1][0] == 0 && p.m[2][0] == 0 && p.m[0][1] == 0 && p.m[2][1] == 0 &&
           p.m[0][2] == 0 && p.m[1][2] == 0 && v.m[0][2] == 0 && v.m[1][2] == 0;
}

// Stores the matrix and its inverse, then the view-projection and its inverse; the 2D flag of the
// camera's new setup.
bool StoreMatrix(Matrix* matrices, int32_t slot, int32_t inverseSlot, const Matrix& m) {
    matrices[slot] = m;
    matrices[inverseSlot] = m;
    Matrix_Inverse(matrices[inverseSlot]);
    // Combines both matrices, so it has to follow the store above and is needed whichever of the
    // two changed.
    Matrix_Multiply(matrices[CAMERA_VIEW_PROJECTION], matrices[CAMERA_VIEW],
                    matrices[CAMERA_PROJECTION]);
    matrices[CAMERA_INVERSE_VIEW_PROJECTION] = matrices[CAMERA_VIEW_PROJECTION];
    Matrix_Inverse(matrices[CAMERA_INVERSE_VIEW_PROJECTION]);
    return Is2DSetup(matrices[CAMERA_PROJECTION], matrices[CAMERA_VIEW]);
}

} // namespace

CCamera::CCamera() {
    for (Matrix& m : matrices)
        m = Matrix_Identity();
    InitNoScript(beginScript);
    InitNoScript(endScript);
    InitNoScript(updateScript);
}

CCamera::~CCamera() {
    Camera_ReleaseProxy(proxy);
    RValue_Free(&beginScript);
    RValue_Free(&endScript);
    RValue_Free(&updateScript);
}

void CCamera::SetViewMatrix(const Matrix& m) {
    is2D = StoreMatrix(matrices, CAMERA_VIEW, CAMERA_INVERSE_VIEW, m);
}

void CCamera::SetProjectionMatrix(const Matrix& m) {
    is2D = StoreMatrix(matrices, CAMERA_PROJECTION, CAMERA_INVERSE_PROJECTION, m);
}

void CCamera::LookAt(float cx, float cy) {
    // The up vector turns against the camera's angle: 0 degrees gives (0, 1, 0) and 90 degrees
    // gives (-1, 0, 0).
    const float radians = -angle * kDegreesToRadians;
    Matrix view, projection;
    // With the eye at z -16000 and a far distance of 32000, depths from -16000 to 16000 are in
    // view.
    Matrix_BuildLookAt(view, {cx, cy, -kEyeDistance}, {cx, cy, 0.0f},
                       {std::sin(radians), std::cos(radians), 0.0f});
    Matrix_BuildOrtho(projection, viewWidth, viewHeight, 0.0f, kFarPlane);
    // This call still combines the new view with the old projection; the next one brings the
    // view-projection and the 2D flag to their final values.
    SetViewMatrix(view);
    SetProjectionMatrix(projection);
    rebuildPending = false;
}

void CCamera::LookAtPerspective(float cx, float cy) {
    const float radians = -angle * kDegreesToRadians;
    Matrix view, projection;
    Matrix_BuildLookAt(view, {cx, cy, -viewWidth}, {cx, cy, 0.0f},
                       {std::sin(radians), std::cos(radians), 0.0f});
    // The frame is 1 wide at distance 1, so at the eye's distance of viewWidth it is viewWidth
    // wide, and the plane at z 0 shows the framed area. The width divides here, so it must not be
    // 0.
    Matrix_BuildPerspective(projection, 1.0f, -(viewHeight / viewWidth), 1.0f, kFarPlane);
    SetViewMatrix(view);
    SetProjectionMatrix(projection);
    rebuildPending = false;
}

void CCamera::BuildViewFromPosition() {
    const float cx = viewX + viewWidth / 2.0f;
    const float cy = viewY + viewHeight / 2.0f;
    // This entry is 0 in an orthographic projection and not in a perspective one, so a rebuild
    // keeps the kind of projection the camera has.
    if (matrices[CAMERA_PROJECTION].m[2][3] == 0)
        LookAt(cx, cy);
    else
        LookAtPerspective(cx, cy);
}

void CCamera::Apply() {
    if (rebuildPending) BuildViewFromPosition();
    GR_SetViewBoundsFromMatrices(matrices[CAMERA_VIEW], matrices[CAMERA_PROJECTION],
                                 &matrices[CAMERA_INVERSE_VIEW],
                                 &matrices[CAMERA_INVERSE_VIEW_PROJECTION]);
    // Flipping a copy leaves the stored projection, and the inverses made from it, unflipped.
    // Column 1 is the one that yields y.
    Matrix flipped = matrices[CAMERA_PROJECTION];
    for (auto& row : flipped.m)
        row[1] = -row[1];
    GR_SetMatrices(nullptr, &matrices[CAMERA_VIEW], &flipped);
}

bool CCamera::RunUpdate() {
    const int32_t cameraId = id;
    const bool scripted = RunScript(this, updateScript);
    // The id was put in a local because the script may have freed this object. On false the caller
    // must not use the camera again.
    if (CameraManager::Find(cameraId) != this) return false;
    if (!scripted && followTarget >= 0) {
        if (CInstance* target = FindTarget(followTarget)) {
            if (target->IsBBoxDirty()) target->ComputeBoundingBox(true);
            const CRoom* room = Run_CurrentRoom;
            const float ix = std::floor(target->x);
            const float iy = std::floor(target->y);
            const float nx = Follow(viewX, viewWidth, borderX, speedX, ix,
                                    room ? float(room->width) : 0.0f, room != nullptr);
            const float ny = Follow(viewY, viewHeight, borderY, speedY, iy,
                                    room ? float(room->height) : 0.0f, room != nullptr);
            viewX = nx;
            viewY = ny;
            const float cx = nx + viewWidth / 2.0f;
            const float cy = ny + viewHeight / 2.0f;
            if (matrices[CAMERA_PROJECTION].m[2][3] == 0)
                LookAt(cx, cy);
            else
                LookAtPerspective(cx, cy);
        }
    }
    // Still needed when a script ran or no target was found; following a target has already
    // rebuilt the matrices and cleared the flag.
    if (rebuildPending) BuildViewFromPosition();
    return true;
}

void CCamera::RunBeginScript() {
    RunScript(this, beginScript);
}

void CCamera::RunEndScript() {
    RunScript(this, endScript);
}

void CCamera::SetBeginScript(const RValue* value, const char* builtinName) {
    StoreScript(this, &beginScript, value, builtinName);
}

void CCamera::SetEndScript(const RValue* value, const char* builtinName) {
    StoreScript(this, &endScript, value, builtinName);
}

void CCamera::SetUpdateScript(const RValue* value, const char* builtinName) {
    StoreScript(this, &updateScript, value, builtinName);
}

// Takes the matrices as they stand, even if the source has a rebuild pending. The 2D flag, the
// pending flag, speeds, borders, target and scripts stay this camera's own.
void CCamera::CopySetup(const CCamera& source) {
    for (int32_t i = 0; i < CAMERA_MATRIX_COUNT; ++i)
        matrices[i] = source.matrices[i];
    viewX = source.viewX;
    viewY = source.viewY;
    viewWidth = source.viewWidth;
    viewHeight = source.viewHeight;
    angle = source.angle;
}
