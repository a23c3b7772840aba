// The camera table and its block in saved games.
#include "runner/layer/camera_manager.h"

#include <memory>

#include "runner/data/buffer.h"
#include "runner/data/buffer_record.h"

namespace {

// Bytes of a camera record: id, six matrices, nine framing floats and five integers.
constexpr int64_t kCameraRecordBytes =
    4 + CAMERA_MATRIX_COUNT * CAMERA_MATRIX_SIZE * 4 + 9 * 4 + 5 * 4;

// The index of a slot is the id of its camera and a null slot is a free id. The table owns the
// cameras it points to.
std::vector<CCamera*> g_slots(1, nullptr);

// ReadCamera takes the fields back in this same order, so the two must change together. The
// roomOwned and kept flags are not written, and a loaded camera has them false.
void WriteCamera(BufferRecordWriter& out, const CCamera& c) {
    out.S32(c.id);
    for (const auto& matrix : c.matrices)
        for (float f : matrix)
            out.F32(f);
    for (float f : {c.viewX, c.viewY, c.viewWidth, c.viewHeight, c.speedX, c.speedY, c.borderX,
                    c.borderY, c.angle})
        out.F32(f);
    out.S32(c.followTarget);
    for (double script : {c.beginScript, c.endScript, c.updateScript})
        out.S32(static_cast<int32_t>(script));
    out.Bool(c.is2D);
    out.Bool(c.rebuildPending);
}

void ReadCamera(BufferRecordReader& in, CCamera& c) {
    c.id = in.S32();
    for (auto& matrix : c.matrices)
        for (float& f : matrix)
            f = in.F32();
    for (float* f : {&c.viewX, &c.viewY, &c.viewWidth, &c.viewHeight, &c.speedX, &c.speedY,
                     &c.borderX, &c.borderY, &c.angle})
        *f = in.F32();
    c.followTarget = in.S32();
    for (double* script : {&c.beginScript, &c.endScript, &c.updateScript})
        *script = in.S32();
    c.is2D = in.Bool();
    c.rebuildPending = in.Bool();
}

} // namespace

CCamera::CCamera() {
    // The diagonal of a 4 by 4 matrix stored in one run is at 0, 5, 10 and 15, the multiples of 5.
    for (auto& matrix : matrices)
        for (int32_t i = 0; i < CAMERA_MATRIX_SIZE; ++i)
            matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

CameraBlock::~CameraBlock() {
    for (CCamera* camera : slots)
        delete camera;
}

void CameraManager::Clear() {
    for (CCamera*& camera : g_slots) {
        delete camera;
        camera = nullptr;
    }
}

CCamera* CameraManager::Find(int32_t id) {
    return id >= 0 && id < static_cast<int32_t>(g_slots.size()) ? g_slots[id] : nullptr;
}

void CameraManager::InsertAt(CCamera* camera, int32_t id) {
    // Any negative id takes the lowest empty slot. In a full table the search ends at the table's
    // size, and the resize below adds one slot.
    if (id < 0) {
        id = 0;
        while (id < static_cast<int32_t>(g_slots.size()) && g_slots[id])
            ++id;
    }
    if (id >= static_cast<int32_t>(g_slots.size())) g_slots.resize(size_t(id) + 1, nullptr);
    // The camera passed in must not be the one already in this slot, because that one is freed
    // here.
    delete g_slots[id];
    g_slots[id] = camera;
    camera->id = id;
}

void CameraManager::Save(IBuffer* buffer) {
    BufferRecordWriter out(buffer);
    out.S32(static_cast<int32_t>(g_slots.size()));
    for (const CCamera* camera : g_slots) {
        out.Bool(camera != nullptr);
        if (camera) WriteCamera(out, *camera);
    }
}

bool CameraManager::Read(IBuffer* buffer, CameraBlock* block) {
    BufferRecordReader in(buffer);
    const int32_t count = in.Count(4);
    // Holds the cameras until the whole block has been read, so a failure frees them and leaves
    // the caller's block as it was.
    std::vector<std::unique_ptr<CCamera>> read(static_cast<size_t>(count));
    for (auto& slot : read) {
        if (!in.Bool()) continue;
        if (in.Whole() && kCameraRecordBytes > int64_t{buffer->size} - buffer->position) in.Fail();
        slot = std::make_unique<CCamera>();
        ReadCamera(in, *slot);
        // A camera's id is its slot; one outside the table would name no slot of it.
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
    // The cameras are freed first, since shrinking the vector would just drop their pointers.
    Clear();
    // The table takes the snapshot's size, so that the game saves the same block again.
    g_slots.resize(block->slots.size(), nullptr);
    // Each camera goes to its saved id. If two records carry the same id, the later one replaces
    // and frees the earlier.
    for (CCamera* camera : block->slots)
        if (camera) InsertAt(camera, camera->id);
    // The table owns the cameras now; without this the block's destructor would free them a second
    // time.
    block->slots.clear();
}

bool CameraManager::Load(IBuffer* buffer) {
    CameraBlock block;
    if (!Read(buffer, &block)) return false;
    Apply(&block);
    return true;
}
