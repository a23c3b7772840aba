// The camera table: cameras by id with a look-up cache and the quick cameras of the current
// room's views, room start and end, and the cameras' block in saved games.
#include "runner/layer/cameras/camera_manager.h"

#include "runner/draw/surfaces/surface_camera.h"

#include <algorithm>
#include <memory>

#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_record.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"

// Keeps cameras in a vector where a camera's id is also its slot index, and owns what is stored
// there. Creation, duplication and loading go through InsertAt, which picks or clears a slot;
// look-ups go through Find, which tries remembered positions before scanning. The shortcuts quick
// and lastFound own nothing, so code that frees a camera must also reset them and empty its slot.
// RoomStart refills the quick cameras and RoomEnd drops them. Loading runs in two stages: Read
// parses into a separate block, and Apply swaps it in only after the whole block was read.
int32_t g_DefaultCameraId = -1;

namespace {

constexpr int32_t kQuickCameras = 9;
// Bytes of a camera record: id, six matrices, nine framing floats and five integers.
constexpr int64_t kCameraRecordBytes = 4 + CAMERA_MATRIX_COUNT * 16 * 4 + 9 * 4 + 5 * 4;

struct Manager {
    CInstance* scriptInstance = nullptr;
    std::vector<CCamera*> slots = std::vector<CCamera*>(1, nullptr);
    CCamera* quick[kQuickCameras] = {};
    // Slot where the search for an empty slot and the freeing at room end begin; RoomEnd leaves
    // cameras below it alone.
    int32_t firstDynamicSlot = 0;
    int32_t lastFound = -1;
    CCamera* fallback = nullptr;
};

// Never destroyed: the cameras a process leaves at exit stay reachable through it.
Manager& g_manager = *new Manager;

int32_t Capacity() {
    return static_cast<int32_t>(g_manager.slots.size());
}

// Forgets the camera wherever the manager points at it, then frees it.
void DestroyCamera(CCamera* camera) {
    // The slot itself still holds the freed pointer on return, so each caller must overwrite or
    // null it before anything scans the table. The quick pointers are cleared because Find
    // dereferences them.
    Manager& m = g_manager;
    if (m.fallback == camera) m.fallback = nullptr;
    for (CCamera*& q : m.quick)
        if (q == camera) q = nullptr;
    GR_Surface_ForgetCamera(camera->id);
    delete camera;
}

void DropScriptInstance() {
    if (g_manager.scriptInstance && !GC_IsEnabled()) delete g_manager.scriptInstance;
    g_manager.scriptInstance = nullptr;
}

// Field order and types must match ReadCamera exactly, since the record carries no tags. roomOwned
// and kept are not part of it.
void WriteCamera(BufferRecordWriter& out, const CCamera& c) {
    out.S32(c.id);
    for (const Matrix& matrix : c.matrices)
        for (const auto& row : matrix.m)
            for (float f : row)
                out.F32(f);
    for (float f : {c.viewX, c.viewY, c.viewWidth, c.viewHeight, c.speedX, c.speedY, c.borderX,
                    c.borderY, c.angle})
        out.F32(f);
    out.S32(c.followTarget);
    // A script given as a method is an object reference with no number to save, so it is written
    // as -1, which reads back as no script.
    for (const RValue* script : {&c.beginScript, &c.endScript, &c.updateScript})
        out.S32(script->Kind() == VALUE_OBJECT ? -1 : RValue_ToInt32(script));
    out.Bool(c.is2D);
    out.Bool(c.rebuildPending);
}

void ReadCamera(BufferRecordReader& in, CCamera& c) {
    c.id = in.S32();
    for (Matrix& matrix : c.matrices)
        for (auto& row : matrix.m)
            for (float& f : row)
                f = in.F32();
    for (float* f : {&c.viewX, &c.viewY, &c.viewWidth, &c.viewHeight, &c.speedX, &c.speedY,
                     &c.borderX, &c.borderY, &c.angle})
        *f = in.F32();
    c.followTarget = in.S32();
    // Only the number is set; the value's kind stays as the constructor left it, a real, so the
    // camera must be freshly made.
    for (RValue* script : {&c.beginScript, &c.endScript, &c.updateScript})
        script->val = in.S32();
    c.is2D = in.Bool();
    c.rebuildPending = in.Bool();
}

} // namespace

CameraBlock::~CameraBlock() {
    for (CCamera* camera : slots)
        delete camera;
}

CCamera* CameraManager::CreateCamera() {
    auto* camera = new CCamera;
    InsertAt(camera, -1);
    return camera;
}

CCamera* CameraManager::CreateFromView(const CameraViewEntry& entry) {
    CCamera* camera = CreateCamera();
    camera->viewX = static_cast<float>(entry.x);
    camera->viewY = static_cast<float>(entry.y);
    camera->viewWidth = static_cast<float>(entry.width);
    camera->viewHeight = static_cast<float>(entry.height);
    camera->borderX = static_cast<float>(entry.borderX);
    camera->borderY = static_cast<float>(entry.borderY);
    camera->speedX = static_cast<float>(entry.speedX);
    camera->speedY = static_cast<float>(entry.speedY);
    camera->angle = 0.0f;
    camera->followTarget = entry.object;
    // The rectangle is stored by its corner but LookAt takes the centre: x 100 with width 640
    // gives 420.
    camera->LookAt(camera->viewX + camera->viewWidth / 2.0f,
                   camera->viewY + camera->viewHeight / 2.0f);
    return camera;
}

CCamera* CameraManager::Duplicate(int32_t id) {
    const CCamera* source = Find(id);
    if (!source) return nullptr;
    CCamera* camera = CreateCamera();
    camera->viewX = source->viewX;
    camera->viewY = source->viewY;
    camera->viewWidth = source->viewWidth;
    camera->viewHeight = source->viewHeight;
    camera->speedX = source->speedX;
    camera->speedY = source->speedY;
    camera->borderX = source->borderX;
    camera->borderY = source->borderY;
    camera->angle = source->angle;
    camera->followTarget = source->followTarget;
    camera->SetBeginScript(&source->beginScript, "camera_set_begin_script");
    camera->SetEndScript(&source->endScript, "camera_set_end_script");
    camera->SetUpdateScript(&source->updateScript, "camera_set_update_script");
    camera->matrices[CAMERA_PROJECTION] = source->matrices[CAMERA_PROJECTION];
    camera->SetViewMatrix(source->matrices[CAMERA_VIEW]);
    camera->rebuildPending = source->rebuildPending;
    camera->roomOwned = true;
    camera->kept = source->kept;
    return camera;
}

// Tries the slot of the last hit, then the quick cameras, then a full scan that updates lastFound.
// A quick hit leaves lastFound alone.
CCamera* CameraManager::Find(int32_t id) {
    Manager& m = g_manager;
    if (m.lastFound >= 0 && m.lastFound < Capacity() && m.slots[m.lastFound] &&
        m.slots[m.lastFound]->id == id)
        return m.slots[m.lastFound];
    for (CCamera* q : m.quick)
        if (q && q->id == id) return q;
    if (id == -1) return nullptr;
    for (int32_t i = 0; i < Capacity(); ++i)
        if (m.slots[i] && m.slots[i]->id == id) {
            m.lastFound = i;
            return m.slots[i];
        }
    return nullptr;
}

CCamera* CameraManager::GetDefault() {
    if (!g_manager.fallback) g_manager.fallback = new CCamera;
    return g_manager.fallback;
}

int32_t CameraManager::FindSlot(int32_t id) {
    if (id == -1) return -1;
    for (int32_t i = 0; i < Capacity(); ++i)
        if (g_manager.slots[i] && g_manager.slots[i]->id == id) return i;
    return -1;
}

void CameraManager::Destroy(int32_t id) {
    const int32_t slot = FindSlot(id);
    if (slot < 0) return;
    DestroyCamera(g_manager.slots[slot]);
    // The slot must be empty before RefreshViewCameras runs, because its calls to Find read the
    // ids of the cameras still listed.
    g_manager.slots[slot] = nullptr;
    if (g_manager.lastFound == slot) g_manager.lastFound = -1;
    RefreshViewCameras();
}

void CameraManager::InsertAt(CCamera* camera, int32_t id) {
    Manager& m = g_manager;
    if (id < 0) {
        int32_t slot = std::max(m.firstDynamicSlot, 0);
        while (slot < Capacity() && m.slots[slot])
            ++slot;
        // Doubles the table, or goes further when the first dynamic slot lies beyond that:
        // capacity 2 with slot 9 gives max(4, 10) = 10.
        if (slot >= Capacity()) m.slots.resize(size_t(std::max(Capacity() * 2, slot + 1)), nullptr);
        id = slot;
    } else {
        if (id >= Capacity()) {
            // With capacity 8, id 10 grows the table to 16; id 40 does not fit in 16, so it grows
            // to 56.
            int32_t grown = Capacity() * 2;
            if (grown <= id) grown = id + 16;
            m.slots.resize(size_t(grown), nullptr);
        }
        // The table owns its cameras, so the old one is freed. The camera passed in must not be
        // the one already in this slot, since it would be freed before being stored.
        if (m.slots[id]) DestroyCamera(m.slots[id]);
    }
    m.slots[id] = camera;
    camera->id = id;
    m.lastFound = id;
}

void CameraManager::RefreshViewCameras() {
    const CRoom* room = Run_CurrentRoom;
    if (!room) return;
    // Entry 0 is the default camera and entry v + 1 belongs to view v, so with 9 entries
    // ROOM_VIEW_COUNT may be at most 8.
    g_manager.quick[0] = g_DefaultCameraId >= 0 ? Find(g_DefaultCameraId) : nullptr;
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        const int32_t id = room->views[v].cameraId;
        g_manager.quick[v + 1] = id == -1 ? nullptr : Find(id);
    }
}

void CameraManager::Clear() {
    Manager& m = g_manager;
    for (CCamera*& camera : m.slots) {
        delete camera;
        camera = nullptr;
    }
    delete m.fallback;
    m.fallback = nullptr;
    for (CCamera*& q : m.quick)
        q = nullptr;
    DropScriptInstance();
    m.firstDynamicSlot = 0;
    m.lastFound = -1;
    g_DefaultCameraId = -1;
    SetActive(-1);
}

CInstance* CameraManager::GetScriptInstance() {
    return g_manager.scriptInstance;
}

void CameraManager::RoomStart() {
    // Listed by the internal object, so a collection after the object table is gone never
    // reaches back into it.
    if (!g_manager.scriptInstance)
        g_manager.scriptInstance = new CInstance(0.0f, 0.0f, 0, g_InternalObjectIndex, true);
    RefreshViewCameras();
}

void CameraManager::RoomEnd() {
    Manager& m = g_manager;
    DropScriptInstance();
    for (int32_t i = std::max(m.firstDynamicSlot, 0); i < Capacity(); ++i) {
        CCamera* camera = m.slots[i];
        if (!camera || !camera->roomOwned || camera->kept) continue;
        DestroyCamera(camera);
        m.slots[i] = nullptr;
        if (m.lastFound == i) m.lastFound = -1;
    }
    // Until RefreshViewCameras fills these again, Find relies on lastFound and the scan.
    for (CCamera*& q : m.quick)
        q = nullptr;
}

void CameraManager::MarkLoadedCameras() {
    int32_t last = 0;
    for (int32_t i = 0; i < Capacity(); ++i)
        if (g_manager.slots[i]) last = i;
    // This is the last used slot itself, not the one after it: cameras in slots 0 to 4 give 4.
    // That camera still survives RoomEnd unless roomOwned is set. An empty table gives 0.
    g_manager.firstDynamicSlot = last;
}

void CameraManager::Save(IBuffer* buffer) {
    BufferRecordWriter out(buffer);
    out.S32(Capacity());
    for (const CCamera* camera : g_manager.slots) {
        out.Bool(camera != nullptr);
        if (camera) WriteCamera(out, *camera);
    }
}

bool CameraManager::Read(IBuffer* buffer, CameraBlock* block) {
    BufferRecordReader in(buffer);
    const int32_t count = in.Count(4);
    // The unique_ptrs own the cameras until the whole block has proved readable, so a failed read
    // frees them and leaves the block untouched.
    std::vector<std::unique_ptr<CCamera>> read(static_cast<size_t>(count));
    for (auto& slot : read) {
        if (!in.Bool()) continue;
        if (in.Whole() && kCameraRecordBytes > int64_t{buffer->size} - buffer->position) in.Fail();
        slot = std::make_unique<CCamera>();
        ReadCamera(in, *slot);
        // A camera's id is its slot; one outside the saved table would grow it without bound.
        if (slot->id < 0 || slot->id >= count) in.Fail();
    }
    if (!in.Whole()) return false;
    for (CCamera* camera : block->slots)
        delete camera;
    block->slots.clear();
    for (auto& camera : read)
        block->slots.push_back(camera.release());
    return true;
}

void CameraManager::Apply(CameraBlock* block) {
    Manager& m = g_manager;
    for (CCamera*& camera : m.slots) {
        if (camera) DestroyCamera(camera);
        camera = nullptr;
    }
    m.lastFound = -1;
    // The table takes the snapshot's size, so that the game saves the same block again.
    m.slots.resize(std::max<size_t>(block->slots.size(), 1), nullptr);
    // Read kept each id inside the slot count, so no insert grows the table here. If two cameras
    // share an id, the later one replaces the earlier.
    for (CCamera* camera : block->slots)
        if (camera) InsertAt(camera, camera->id);
    // The table owns the cameras now; forgetting them here keeps the block's destructor from
    // deleting cameras that are in use.
    block->slots.clear();
    RefreshViewCameras();
}

bool CameraManager::Load(IBuffer* buffer) {
    CameraBlock block;
    if (!Read(buffer, &block)) return false;
    Apply(&block);
    return true;
}
