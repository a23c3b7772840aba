// The object chunk reader: one CObject per entry with its flags, physics and own events.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/code/compiled/code_unit.h"
#include "runner/core/system/console.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_table.h"

namespace {

// Reads the object chunk into the object table. Object_Load takes a count and a list of offsets
// from the chunk, and ReadObject follows each offset into the whole image for the name, flags,
// physics block and event lists. ImageReader checks the ranges, prints a failure and returns
// false; that false travels up the calls until Object_Load frees everything read so far. Once all
// entries are in, parents are linked and one internal object is added behind them.
constexpr int32_t kCodeKindEvent = 1;
constexpr uint32_t kPhysicsFieldsVersion = 6;
constexpr uint32_t kFrictionFieldsVersion = 9;
constexpr uint32_t kActionCodeIdAt = 32;

// Bounds-checked reads of the loaded image.
class ImageReader {
  public:
    // The image is borrowed and must outlive the reader.
    ImageReader(const uint8_t* image, uint32_t size) : m_image(image), m_size(size) {}

    bool U32(uint64_t at, uint32_t* out) const {
        *out = 0;
        // The size is tested first because m_size - 4u would wrap for an image under 4 bytes. In
        // an image of 100 bytes, 96 is the last offset that passes.
        if (m_size < 4 || at > m_size - 4u)
            return Fail("offset %llu is outside the file", static_cast<unsigned long long>(at));
        // Copied with memcpy because `at` need not be a multiple of 4.
        std::memcpy(out, m_image + at, 4);
        return true;
    }
    bool I32(uint64_t at, int32_t* out) const {
        uint32_t v;
        bool ok = U32(at, &v);
        *out = static_cast<int32_t>(v);
        return ok;
    }
    bool F32(uint64_t at, float* out) const {
        uint32_t v;
        bool ok = U32(at, &v);
        // Copies the bits without converting the value: 0x3F800000 becomes 1.0f.
        std::memcpy(out, &v, 4);
        return ok;
    }
    // A table of `count` u32 words at `at` lies inside the image.
    bool Fits(uint64_t at, uint64_t count, uint64_t width) const {
        // Testing `at` first keeps the subtraction from wrapping. In 100 bytes, two words at 92
        // just fit, since 8 <= 8. Callers pass counts of at most 32 bits and small widths, so the
        // product cannot overflow.
        if (at <= m_size && count * width <= m_size - at) return true;
        return Fail("table of %llu entries at %llu is outside the file",
                    static_cast<unsigned long long>(count), static_cast<unsigned long long>(at));
    }
    // The zero-terminated text at the offset (0: none).
    bool Text(uint32_t at, const char** out) const {
        *out = nullptr;
        // Offset 0 succeeds with a null text, so callers must test the pointer as well as the
        // result.
        if (at == 0) return true;
        // The terminator must lie inside the image, so string functions on the result stop before
        // its end. The text is not copied.
        if (at >= m_size || !std::memchr(m_image + at, 0, m_size - at))
            return Fail("name at %u is outside the file", at);
        *out = reinterpret_cast<const char*>(m_image + at);
        return true;
    }
    // Does no check of its own; call Fits for the range first.
    const uint8_t* At(uint32_t at) const { return m_image + at; }

    // The result is false in every case, so a check can report and fail in one return statement.
    // The attribute has the compiler match the arguments to the format.
    __attribute__((format(printf, 1, 2))) static bool Fail(const char* format, ...);

  private:
    const uint8_t* m_image;
    uint32_t m_size;
};

bool ImageReader::Fail(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    // A message longer than 159 characters is cut, not overrun.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    RunnerConsole->Output("Error on load\nOBJT %s\n", text);
    return false;
}

// Sets or clears the bit: a new object starts visible, and an invisible entry must clear it.
bool ReadFlag(const ImageReader& r, uint32_t at, uint32_t bit, CObject* o) {
    int32_t v;
    if (!r.I32(at, &v)) return false;
    o->flags = v != 0 ? o->flags | bit : o->flags & ~bit;
    return true;
}

// The physics block from +36; `at` ends past the vertices.
bool ReadPhysics(const ImageReader& r, uint32_t entry, int32_t version, CObject* o, uint32_t* at) {
    int32_t uses, sensor, count;
    if (!r.I32(entry + 36, &uses) || !r.I32(entry + 40, &sensor) ||
        !r.I32(entry + 44, &o->physicsShape) || !r.F32(entry + 48, &o->physicsDensity) ||
        !r.F32(entry + 52, &o->physicsRestitution) || !r.I32(entry + 56, &o->physicsGroup) ||
        !r.F32(entry + 60, &o->physicsLinearDamping) ||
        !r.F32(entry + 64, &o->physicsAngularDamping) || !r.I32(entry + 68, &count))
        return false;
    o->usesPhysics = uses != 0;
    o->physicsSensor = sensor != 0;
    *at = entry + 72;
    // From this version on, three more words sit before the vertices, which then start at +84
    // instead of +72. Older entries get the fixed values below.
    if (version >= static_cast<int32_t>(kFrictionFieldsVersion)) {
        int32_t awake, kinematic;
        if (!r.F32(entry + 72, &o->physicsFriction) || !r.I32(entry + 76, &awake) ||
            !r.I32(entry + 80, &kinematic))
            return false;
        o->physicsAwake = awake != 0;
        o->physicsKinematic = kinematic != 0;
        *at = entry + 84;
    } else {
        o->physicsFriction = 0.2f;
        o->physicsAwake = true;
        o->physicsKinematic = false;
    }
    // Caught before the cast to uint64_t, which would turn -1 into 2^64 - 1.
    if (count < 0) return ImageReader::Fail("object %d has %d shape vertices", o->index, count);
    if (!r.Fits(*at, static_cast<uint64_t>(count), sizeof(PhysicsVertex))) return false;
    // The vertices are copied out of the image. `at` then moves on by 8 bytes each: three vertices
    // starting at +84 put the event lists at +108.
    o->SetPhysicsVertices(reinterpret_cast<const PhysicsVertex*>(r.At(*at)), count);
    *at += static_cast<uint32_t>(count) * sizeof(PhysicsVertex);
    return true;
}

// One event entry: the subtype and the code of its first action.
bool ReadEvent(const ImageReader& r, uint32_t at, int32_t type, CObject* o) {
    uint32_t subtype, actions, first = 0;
    if (!r.U32(at, &subtype) || !r.U32(at + 4, &actions)) return false;
    // Without actions there is no offset to follow: codeId stays -1 and the event gets a null
    // code.
    if (actions > 0 && !r.U32(at + 8, &first)) return false;
    int32_t codeId = -1;
    if (actions > 0 && !r.I32(first + kActionCodeIdAt, &codeId)) return false;
    CCode* code =
        codeId != -1 && Loader_GameHasCode() ? new CCode(codeId, kCodeKindEvent) : nullptr;
    // The event is stored even with a null code. Its key then keeps Object_LinkParents from
    // filling in the parent's event, so an empty event still overrides an inherited one.
    auto* event = new CEvent(code, o->index);
    EventKey key = Event_Key(type, static_cast<int32_t>(subtype));
    // A repeated key replaces the earlier event in its slot. The old event has no other holder
    // yet, as objects begin to share events only in Object_LinkParents.
    if (CEvent** old = o->events.FindPtr(key)) {
        delete *old;
        *old = event;
    } else {
        o->events.InsertPtr(key, event);
    }
    return true;
}

bool ReadEventLists(const ImageReader& r, uint32_t at, CObject* o) {
    uint32_t types;
    // Checking the whole table up front makes an oversized count fail before the loop starts.
    if (!r.U32(at, &types) || !r.Fits(at + 4, types, 4)) return false;
    for (uint32_t t = 0; t < types; ++t) {
        uint32_t list, count;
        // The position in the outer table is the event type, so the third offset leads to the
        // events of type 2. Offsets count from the start of the image, not of the entry.
        if (!r.U32(at + 4 + 4 * t, &list) || !r.U32(list, &count) || !r.Fits(list + 4, count, 4))
            return false;
        for (uint32_t e = 0; e < count; ++e) {
            uint32_t entry;
            if (!r.U32(list + 4 + 4 * e, &entry) ||
                !ReadEvent(r, entry, static_cast<int32_t>(t), o))
                return false;
        }
    }
    return true;
}

bool ReadObject(const ImageReader& r, uint32_t entry, int32_t version, CObject* o) {
    uint32_t nameAt;
    const char* name;
    if (!r.U32(entry, &nameAt) || !r.Text(nameAt, &name)) return false;
    // The text lies in the image, while the CObject destructor frees its name, so the object needs
    // its own copy.
    if (name) o->name = MemoryManager::StrDup(name);
    int32_t sprite;
    if (!r.I32(entry + 4, &sprite)) return false;
    // Bit 31 is cleared unless one of bits 28 to 30 is set: 0x80000005 becomes 5, while -1 has
    // those bits set and stays -1.
    if ((sprite & 0x70000000) == 0) sprite &= 0x7FFFFFFF;
    o->spriteIndex = sprite;
    if (!ReadFlag(r, entry + 8, OBJECT_VISIBLE, o) || !ReadFlag(r, entry + 12, OBJECT_MANAGED, o) ||
        !ReadFlag(r, entry + 16, OBJECT_SOLID, o) || !r.I32(entry + 20, &o->depth) ||
        !ReadFlag(r, entry + 24, OBJECT_PERSISTENT, o) || !r.I32(entry + 28, &o->parentIndex) ||
        !r.I32(entry + 32, &o->maskIndex))
        return false;
    // Makes ObjectLists_Build fill the pair set.
    if (o->HasFlag(OBJECT_MANAGED)) g_SomeObjectManaged = true;
    // Entries without a physics block have their event lists at +36, where the block would start;
    // otherwise ReadPhysics moves the offset past it.
    uint32_t lists = entry + 36;
    if (version >= static_cast<int32_t>(kPhysicsFieldsVersion) &&
        !ReadPhysics(r, entry, version, o, &lists))
        return false;
    return ReadEventLists(r, lists, o);
}

} // namespace

bool Object_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize,
                 int32_t bytecodeVersion) {
    // A repeated load starts from an empty table and reset counts.
    Object_Free();
    ImageReader r(image, imageSize);
    uint32_t count = 0;
    if (size >= 4) std::memcpy(&count, chunk, 4);
    // Dividing the size avoids overflow in count * 4: a chunk of 12 bytes holds at most 2 entries.
    // The upper limit leaves room for the internal object, so count + 1 still fits in int32_t.
    if (size < 4 || count > (size - 4) / 4 || count > 0x7FFFFFFE)
        return ImageReader::Fail("chunk of %u bytes cannot hold %u entries", size, count);
    ObjectTable& table = Object_Table();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry;
        std::memcpy(&entry, chunk + 4 + 4 * i, 4);
        // A zero offset leaves a gap: no object gets this index, and later objects keep their
        // positions.
        if (entry == 0) continue;
        auto* o = new CObject(static_cast<int32_t>(i), nullptr);
        // Inserted before it is read, so that on failure Object_Free finds the half-read object
        // and the events it already has.
        table.Insert(o->index, o);
        if (!ReadObject(r, entry, bytecodeVersion, o)) {
            Object_Free();
            return false;
        }
    }
    g_ObjectNumber = static_cast<int32_t>(count);
    // Has to wait for the last entry, since a parent may have a higher index than its child.
    Object_LinkParents();
    char name[48];
    std::snprintf(name, sizeof name, "__VVInternalObject__%u", count);
    // Ten entries use indices 0 to 9, so the internal object gets 10 and g_ObjectNumber becomes
    // 11. It joins after linking and has neither parent nor events.
    g_InternalObjectIndex = static_cast<int32_t>(count);
    table.Insert(g_InternalObjectIndex, new CObject(g_InternalObjectIndex, name));
    g_ObjectNumber = g_InternalObjectIndex + 1;
    return true;
}
