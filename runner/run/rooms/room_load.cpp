// Reading one ROOM entry of the data file into a room definition. Every offset is checked
// against the image; the placed-instance records are used in place.
#include "runner/run/rooms/room.h"

#include <cstring>

#include "runner/code/compiled/code_unit.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/double_saturate.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/layers/layer.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/image_view.h"
#include "runner/run/loader/loader_state.h"

namespace {

// Turns one entry of the loaded image into a filled CRoom. LoadFromWad reads the fixed fields
// first, then follows the offsets to views, placed instances, layers and sequences, with the
// helpers checking each table before it is read. The room keeps pointers into the image, through
// entry and records, so the image must outlive it and be writable. A room made without an image
// gets a zeroed entry of its own from MakeOwnEntry.
constexpr int32_t kCodeKindEvent = 1;
// Reaches to the end of the sequence list offset at 92, the last field read here, and is also the
// size of an entry made by MakeOwnEntry.
constexpr uint32_t kEntrySize = 96;
// Fourteen fields of four bytes, the last being the object at 52.
constexpr uint32_t kViewRecordSize = 56;
constexpr uint32_t kInstanceListAt = 48;
constexpr int32_t kPhysicsFieldsVersion = 6;

// The copy is a separate block from the memory manager, so it does not depend on the image. The
// terminator is counted: "Hi" takes 3 bytes. Null stays null.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MM_ALLOC(n, false));
    std::memcpy(copy, text, n);
    return copy;
}

// A list: a count and that many offsets; the count.
uint32_t ListCount(const CImageView& r, uint32_t list, const char* what) {
    // Offset 0 means the entry has no such list. Otherwise the offsets after the count are checked
    // before the caller reads them: a count of 3 at 100 needs bytes 104 to 115.
    if (list == 0) return 0;
    const uint32_t count = r.U32(list);
    r.NeedTable(list + 4, count, 4, what);
    return count;
}

// The room's own sequences: a count, then that many sequence indices.
void ReadSequenceList(const CImageView& r, uint32_t at, std::vector<int32_t>& list) {
    // LoadFromWad has checked only the first 56 bytes of the entry, and this offset lies beyond
    // them.
    r.NeedTable(at, 1, kEntrySize, "a room entry");
    const uint32_t offset = r.U32(at + 92);
    if (offset == 0) return;
    const int32_t count = r.I32(offset);
    // The count is signed here, so a negative one is treated like an empty list before it is
    // widened for the check.
    if (count <= 0) return;
    r.NeedTable(offset + 4, uint64_t(count), 4, "the room's sequence list");
    for (int32_t i = 0; i < count; ++i)
        list.push_back(r.I32(offset + 4 + 4 * uint32_t(i)));
}

void ReadView(const CImageView& r, uint32_t at, CView& view) {
    r.NeedTable(at, 1, kViewRecordSize, "a view record");
    view.visible = r.I32(at) != 0;
    view.viewX = static_cast<float>(r.I32(at + 4));
    view.viewY = static_cast<float>(r.I32(at + 8));
    view.viewWidth = static_cast<float>(r.I32(at + 12));
    view.viewHeight = static_cast<float>(r.I32(at + 16));
    view.portX = r.I32(at + 20);
    view.portY = r.I32(at + 24);
    view.portWidth = r.I32(at + 28);
    view.portHeight = r.I32(at + 32);
    view.angle = 0.0f;
    view.hBorder = r.I32(at + 36);
    view.vBorder = r.I32(at + 40);
    view.hSpeed = r.I32(at + 44);
    view.vSpeed = r.I32(at + 48);
    view.object = r.I32(at + 52);
    // The camera is made from the same source area, borders, speeds and object as the view.
    // Visibility and the port stay with the view alone, which keeps only the camera's id.
    const CameraViewEntry entry{r.I32(at + 4),  r.I32(at + 8),  r.I32(at + 12),
                                r.I32(at + 16), r.I32(at + 36), r.I32(at + 40),
                                r.I32(at + 44), r.I32(at + 48), view.object};
    view.cameraId = CameraManager::CreateFromView(entry)->id;
}

} // namespace

void CRoom::MakeOwnEntry(int32_t entrySpeed) {
    ownEntry.assign(kEntrySize, 0);
    // Offset 16 is where LoadFromWad reads the speed. The other fields stay zero, which for the
    // list offsets means no list.
    std::memcpy(ownEntry.data() + 16, &entrySpeed, 4);
    // Set after the buffer is filled, since assign may move its storage.
    entry = ownEntry.data();
}

void CRoom::LoadFromWad(uint8_t* image, uint32_t imageSize, uint32_t entryOffset) {
    // Comes first because the fields below that depend on version or format may not be read at all
    // and then keep these values.
    SetDefaults();
    const CImageView r(image, imageSize, "ROOM");
    // 48 + 8 = 56 bytes cover the fields up to the tile list offset at 52. Later fields belong to
    // newer versions or formats and are read only under those conditions.
    r.NeedTable(entryOffset, 1, kInstanceListAt + 8, "a room entry");
    entry = image + entryOffset;
    const uint32_t at = entryOffset;

    const char* roomName = r.Text(r.U32(at), "a room name");
    name = roomName ? roomName : "";
    caption = CopyText(r.Text(r.U32(at + 4), "a room caption"));
    width = r.I32(at + 8);
    height = r.I32(at + 12);
    speed = r.I32(at + 16);
    persistent = r.I32(at + 20) != 0;
    colour = r.U32(at + 24);
    drawBackgroundColour = r.I32(at + 28) != 0;
    const uint16_t flags = r.U16(at + 36);
    viewsEnabled = (flags & 0x1) != 0;
    clearWindowBeforeViews = (flags & 0x2) != 0;
    // This bit is inverted: flags of 3 turn on all three settings, while 7 turns the display
    // buffer clearing off.
    clearDisplayBuffer = (flags & 0x4) == 0;
    const int16_t format = static_cast<int16_t>(r.U16(at + 38));

    if (g_GameHeader.bytecodeVersion >= kPhysicsFieldsVersion) {
        physicsEnabled = r.I32(at + 56) != 0;
        // Gravity is held as whole numbers, and the physics world gets these converted values, not
        // the floats of the entry.
        gravityX = Double_SaturateInt32(r.F32(at + 76));
        gravityY = Double_SaturateInt32(r.F32(at + 80));
        pixelsToMetres = r.F32(at + 84);
        if (physicsEnabled) {
            physicsWorld = new CPhysicsWorld(pixelsToMetres, speed);
            physicsWorld->SetGravity(static_cast<float>(gravityX), static_cast<float>(gravityY));
        }
    }

    if (ListCount(r, r.U32(at + 40), "the background list") != 0) Error_Report("Background found");

    const uint32_t viewList = r.U32(at + 44);
    const uint32_t viewCount = ListCount(r, viewList, "the view list");
    // Records beyond ROOM_VIEW_COUNT are ignored, and views without a record keep their defaults.
    for (uint32_t i = 0; i < viewCount && i < ROOM_VIEW_COUNT; ++i)
        ReadView(r, r.U32(viewList + 4 + 4 * uint64_t(i)), views[i]);

    const uint32_t instanceList = r.U32(at + kInstanceListAt);
    const uint32_t instanceCount = ListCount(r, instanceList, "the instance list");
    if (instanceCount == 0) {
        // Clears the list offset in the image itself, so later readers of entry see no list
        // instead of an offset to an empty one.
        std::memset(entry + kInstanceListAt, 0, 4);
    } else {
        records.reserve(instanceCount);
        for (uint32_t i = 0; i < instanceCount; ++i) {
            const uint32_t record = r.U32(instanceList + 4 + 4 * uint64_t(i));
            r.NeedTable(record, 1, sizeof(RoomInstanceRecord), "an instance record");
            // The record is used through a pointer into the image, so its offset must suit the
            // type: with an alignment of 4, offset 102 fails because 102 % 4 is 2.
            if (record % alignof(RoomInstanceRecord) != 0)
                r.Fail("instance record at %u is not aligned", record);
            auto* rec = reinterpret_cast<RoomInstanceRecord*>(image + record);
            // The result overwrites the index in the image. Each record may pass here only once,
            // as a second pass would hand Code_Add its own result.
            rec->creationCode = Code_Add(rec->creationCode, kCodeKindEvent);
            rec->preCreateCode = Code_Add(rec->preCreateCode, kCodeKindEvent);
            records.push_back(rec);
        }
    }

    if (ListCount(r, r.U32(at + 52), "the tile list") != 0) Error_Report("Room tiles found\n");
    if (format > 1) Room_LoadLayers(this, image, imageSize, r.U32(at + 88));
    if (format > 2) ReadSequenceList(r, at, sequenceList);
    // Made last: an entry that fails on the way leaves no code unit behind.
    if (g_Loader.hasCode) {
        codeText.clear();
        // -1 stands for no creation code. ownsCode records that this definition must have its code
        // freed, which Room_Assign and Room_FreeAll rely on.
        const int32_t code = r.I32(at + 32);
        creationCode = code != -1 ? new CCode(code, kCodeKindEvent) : nullptr;
        ownsCode = creationCode != nullptr;
    }
}
