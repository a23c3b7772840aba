// Read requests of the tool: status, instances, objects, state, arrays, containers, buffers.
#include <algorithm>

#include "runner/code/interpreter/vm_context.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_usage.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/main_thread.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/debug/debug_output.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/link/debug_commands.h"
#include "runner/debug/link/debug_evaluate.h"
#include "runner/debug/link/debug_link.h"
#include "runner/debug/link/debug_records.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/net/vv_socket.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/profiler/profiler.h"

namespace {

// Answers the tool's read requests, with one store among them. Debug_HandleRequest starts a reply
// with a fixed header and hands the command to ReadCommand, which picks a handler; command 19 runs
// several in turn into the same reply. Handlers take their fields from the shared reader and
// append to the shared writer, so field order on both sides is the protocol. A handler returns
// false for a malformed request, and then no reply goes out. An entry that can't be found is still
// answered with a marker word, which keeps the entries after it readable. Some handlers also empty
// the g_DebugLink fields and queues they report.
constexpr int32_t kBufferPage = 1024;
// Requests whose entries are counted are held to what the frame can carry; a batch to this.
constexpr uint32_t kBatchLimit = 256;

// Adds 12 bytes: the heap as a 32-bit word, then the pool as 64 bits. Both the status reply and
// the paused state embed this block, so a change of layout alters both.
void WriteMemory(CDebugWriter& out) {
    int64_t heap = 0, pool = 0, peak = 0;
    Memory_GetUsage(heap, pool, peak);
    out.U32(uint32_t(heap));
    out.U64(uint64_t(pool));
}

// Both request fields are read and checked before anything is written or emptied, so a short
// request leaves the samples and messages queued.
bool ReadStatus(CDebugReader& in, CDebugWriter& out) {
    const uint32_t tag = in.U32();
    const int32_t flags = in.S32();
    if (!in.Ok()) return false;
    out.U32(g_DebugLink.paused ? 1 : 0);
    out.U32(tag);
    out.U32(uint32_t(g_DebugLink.fpsSamples.size()));
    for (float f : g_DebugLink.fpsSamples)
        out.F32(f);
    // Samples are dropped once written, so each goes into one reply; a second status request in
    // the same batch finds none.
    g_DebugLink.fpsSamples.clear();
    out.S32(g_FPS);
    WriteMemory(out);
    std::vector<DebugMessage>& messages = Debug_QueuedMessages();
    out.U16(uint16_t(messages.size()));
    for (const DebugMessage& m : messages) {
        out.U16(uint16_t(m.kind));
        // The length counts the terminating NUL, which c_str() supplies: "ab" is sent as 3 and
        // three bytes.
        out.U32(uint32_t(m.text.size() + 1));
        out.Put(m.text.c_str(), m.text.size() + 1);
    }
    messages.clear();
    // The accessor returns a reference, so this resets the overflow mark itself, together with the
    // queue just emptied.
    Debug_MessagesOverflowed() = false;
    out.String(Debug_TakeOutput().c_str());
    // Each status request sets both switches anew: bit 0 turns the profiler on and bit 1 turns the
    // frame sleep off. Flags 3 does both, while flags 0 stops the profiler and lets the frame
    // sleep again.
    Profiler_SetEnabled((flags & 1) != 0);
    g_FrameSleepEnabled = (flags & 2) == 0;
    std::vector<uint8_t> profile;
    Profiler_Serialise(profile);
    // The profile goes last and without a length from here, so a field added after it would have
    // no marked start.
    out.Put(profile.data(), profile.size());
    return true;
}

// The render states (values 1 to 37), the draw colour and alpha, and a spare word.
void WriteRenderStates(CDebugWriter& out, bool on) {
    if (!on) {
        out.U32(0);
        return;
    }
    // The states from 1 up give RENDER_STATE_COUNT - 1 words, and colour, alpha and the spare word
    // add 3. With 38 states counted that is 37 + 3 = 40, so the count must change with any word
    // added below.
    out.U32(RENDER_STATE_COUNT + 2);
    for (int32_t id = 1; id < RENDER_STATE_COUNT; ++id)
        out.U32(RenderStateManager::GetRenderState(id));
    out.U32(GR_Draw_GetColour());
    out.U32(GR_Draw_GetAlphaByte());
    out.U32(0);
}

// Every texture row in use, then every surface with its texture, in table order.
void WriteTextureList(CDebugWriter& out, bool on) {
    // Both counts are reserved side by side before any entry. When the list is off they simply
    // stay 0, and the reader still finds two words.
    const size_t textures = out.Count();
    const size_t surfaces = out.Count();
    if (!on) return;
    uint32_t t = 0;
    for (int32_t i = 0; i < GR_Texture_Count(); ++i) {
        if (!GR_Texture_GetEntry(i)) continue;
        out.S32(i);
        ++t;
    }
    uint32_t p = 0;
    for (int32_t id = 0; id < GR_Surface_IdCounter(); ++id) {
        if (!GR_Surface_Get(id)) continue;
        out.S32(id);
        out.S32(GR_Surface_GetTexture(id));
        ++p;
    }
    // Empty rows are skipped above, so the totals are known only now. A texture entry is one word
    // and a surface entry two, but each count is of entries, not words.
    out.Patch(textures, t);
    out.Patch(surfaces, p);
}

// Each flag bit asks for one section: 1 instance list, 2 render states, 4 textures, 8 globals, 16
// locals, 32 the self instance, 64 the call stack. The order of the sections is fixed. Without a
// paused frame, an all-ones word stands where the code address would be, and the sections from the
// pc to the call stack are left out.
void WritePausedState(CDebugWriter& out, int32_t flags) {
    VMContext* frame = g_DebugLink.pausedFrame;
    if (frame) {
        out.U64(reinterpret_cast<uint64_t>(frame->codeBytes));
        out.U32(uint32_t(frame->pc));
        Debug_WriteSelf(out, frame->self);
        Debug_WriteSelf(out, frame->other);
        Debug_WriteObjectVariables(out, frame->locals, (flags & 16) != 0);
        // The kind check is what makes the cast to CInstance valid, because self can also be a
        // plain struct. In that case a 0 is written and no instance follows.
        if ((flags & 32) && frame->self && frame->self->kind == OBJECT_KIND_INSTANCE) {
            out.U32(1);
            Debug_WriteInstance(out, static_cast<CInstance*>(frame->self));
        } else {
            out.U32(0);
        }
        Debug_WriteCallStack(out, frame, (flags & 64) != 0);
    } else {
        out.U64(~uint64_t(0));
    }
    Debug_WriteGlobals(out, (flags & 8) != 0);
    out.String(Debug_TakeOutput().c_str());
    Debug_WriteDsCounts(out);
    Debug_WriteInstanceList(out, (flags & 1) != 0);
    WriteRenderStates(out, (flags & 2) != 0);
    WriteTextureList(out, (flags & 4) != 0);
    out.String(g_DebugLink.hasPendingError ? g_DebugLink.pendingError.c_str() : "");
    // The error is cleared once it is in the reply, so a later state reply carries an empty string
    // until a new one is set.
    g_DebugLink.pendingError.clear();
    g_DebugLink.hasPendingError = false;
}

// The first word tells the reader which of two layouts follows. A running game gets only globals,
// container counts and the instance list, so flags 9 fills both optional parts and the other bits
// have no effect.
bool ReadState(CDebugReader& in, CDebugWriter& out) {
    const int32_t flags = in.S32();
    if (!in.Ok()) return false;
    out.U32(g_DebugLink.paused ? 1 : 0);
    if (g_DebugLink.paused) {
        WriteMemory(out);
        WritePausedState(out, flags);
    } else {
        Debug_WriteGlobals(out, (flags & 8) != 0);
        Debug_WriteDsCounts(out);
        Debug_WriteInstanceList(out, (flags & 1) != 0);
    }
    return true;
}

bool ReadInstances(CDebugReader& in, CDebugWriter& out) {
    const uint32_t n = in.U32();
    // Checking that n ids of 4 bytes are present bounds the loop, so the reads inside it need no
    // check of their own.
    if (!in.Fits(n, 4)) return false;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t id = in.S32();
        CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
        out.U32(uint32_t(id));
        out.U32(instance ? 1 : 0);
        if (instance) Debug_WriteInstance(out, instance);
    }
    return true;
}

bool ReadObjects(CDebugReader& in, CDebugWriter& out) {
    const uint32_t n = in.U32();
    if (!in.Fits(n, 8)) return false;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t address = in.U64();
        // The address is just a number sent by the tool and may be stale. It is looked up among
        // the live objects before use, and a miss is answered with the address and 0.
        VVObjectBase* object = Debug_LiveObject(address);
        out.U64(address);
        out.U32(object ? 1 : 0);
        if (object) Debug_WriteStructVariables(out, object, true);
    }
    return true;
}

bool ReadArrays(CDebugReader& in, CDebugWriter& out) {
    const uint32_t n = in.U32();
    if (!in.Fits(n, 12)) return false;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t address = in.U64();
        // The second field of each 12-byte entry is read only to keep the reader aligned; the
        // array is sent whole whatever it holds.
        in.S32();
        RValueArray* array = Debug_LiveArray(address);
        const int32_t length = array && array->items ? std::max(array->length, 0) : 0;
        out.U64(address);
        out.U32(uint32_t(length));
        out.U32(0);
        out.U32(uint32_t(length));
        for (int32_t k = 0; k < length; ++k)
            Debug_WriteValue(out, array->Item(k));
    }
    return true;
}

bool ReadContainers(CDebugReader& in, CDebugWriter& out) {
    const uint32_t n = in.U32();
    if (!in.Fits(n, 12)) return false;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t kind = in.U32();
        const int32_t index = in.S32(), start = in.S32();
        out.U32(kind);
        out.U32(uint32_t(index));
        // A negative start is echoed as 0, while Debug_WriteContainer receives the value as it was
        // sent.
        out.U32(uint32_t(std::max(start, 0)));
        Debug_WriteContainer(out, kind, index, start);
    }
    return true;
}

bool ReadBuffers(CDebugReader& in, CDebugWriter& out) {
    const int32_t n = in.S32();
    if (n < 0 || !in.Fits(uint32_t(n), 8)) return false;
    out.U32(uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = in.S32();
        const uint32_t page = in.U32();
        out.U32(uint32_t(id));
        IBuffer* buffer = Buffer_Get(id);
        if (!buffer || buffer->size < 0) {
            // This word takes the place of the size and ends the entry, so the reader must test
            // for it before expecting the other five words.
            out.U32(0xFFFFFFFFu);
            continue;
        }
        const int64_t size = buffer->size;
        int64_t start = int64_t(page) * kBufferPage;
        // A page past the end falls back to the last page that holds data. With 2500 bytes, page 9
        // starts at 9216, so start becomes 2499 / 1024 * 1024 = 2048 and count 452. The - 1
        // matters for exact multiples: 2048 bytes give 1024, not an empty page at 2048.
        if (start >= size) start = size > 0 ? (size - 1) / kBufferPage * kBufferPage : 0;
        const int64_t count = std::clamp<int64_t>(size - start, 0, kBufferPage);
        out.U32(uint32_t(size));
        out.U32(uint32_t(buffer->type));
        out.U32(uint32_t(buffer->alignment));
        out.U32(uint32_t(buffer->position));
        out.U32(uint32_t(start));
        out.U32(uint32_t(count));
        if (count > 0) out.Put(buffer->data + start, size_t(count));
    }
    return true;
}

bool StoreValue(CDebugReader& in, CDebugWriter& out) {
    const uint32_t kind = in.U32();
    const int32_t index = in.S32(), position = in.S32(), row = in.S32();
    const uint32_t isString = in.U32();
    RValue value{};
    if (isString == 1) {
        const std::string text = in.Text();
        RValue_SetString(&value, text.c_str());
    } else {
        value.kind = VALUE_REAL;
        value.val = in.F64();
    }
    const bool ok = in.Ok();
    // A short request stores nothing. The result of the store goes into the reply, while the
    // return value tells only whether the request was well formed, so a missing container still
    // gets an answer of 0.
    const bool stored = ok && Debug_StoreContainerValue(kind, index, position, row, &value);
    RValue_Free(&value);
    out.U32(stored ? 1 : 0);
    return ok;
}

// The whole texture of a texture index, or of a surface's colour texture, when it is RGBA 8-bit.
// The device is the main thread's: while a dialog holds it, the debugger thread reads none.
bool WriteTexturePixels(CDebugWriter& out, int32_t id, bool texture) {
    // Every check comes before the first write, because ReadTextures puts -1 in the entry's place
    // on false and a partly written entry would shift all that follows.
    if (!g_DisplayDevice.device || !Runner_IsMainThread()) return false;
    int32_t index = id, surface = -1;
    if (!texture) {
        const SurfaceRecord* record = GR_Surface_Get(id);
        if (!record) return false;
        index = record->colourTexture;
        surface = id;
    }
    GPUTexture* gpu = GR_Texture_GetGPU(index);
    if (!gpu || gpu->format != SURFACE_FORMAT_RGBA8UNORM) return false;
    // Batched vertices are flushed before the read, so that drawing already issued can reach the
    // pixels.
    VertexBuilder_Flush();
    uint8_t* pixels = GR_Texture_ReadPixelsEx(gpu, 0, 0, gpu->width, gpu->height);
    if (!pixels) return false;
    // Four bytes per pixel, multiplied in 64 bits: 64 by 32 gives 8192.
    const uint64_t bytes = uint64_t(gpu->width) * uint64_t(gpu->height) * 4;
    out.S32(index);
    out.S32(surface);
    out.U32(uint32_t(gpu->width));
    out.U32(uint32_t(gpu->height));
    out.U32(uint32_t(bytes));
    out.Put(pixels, size_t(bytes));
    // The writer has copied the pixels by now, and the block belongs to this function.
    MM_FREE(pixels);
    return true;
}

bool ReadTextures(CDebugReader& in, CDebugWriter& out) {
    const int32_t n = in.S32();
    if (n < 0 || !in.Fits(uint32_t(n), 8)) return false;
    out.U32(uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = in.S32();
        const bool texture = in.U32() != 0;
        if (!WriteTexturePixels(out, id, texture)) out.S32(-1);
    }
    return true;
}

// One sub-command; false when its request is malformed.
bool ReadCommand(uint32_t command, CDebugReader& in, CDebugWriter& out) {
    switch (command) {
    case 1:
        return ReadStatus(in, out);
    case 7:
        return ReadInstances(in, out);
    case 8:
        return ReadObjects(in, out);
    case 10:
        return Debug_EvaluateWatches(in, out);
    case 11:
        return ReadState(in, out);
    case 12:
        return ReadArrays(in, out);
    case 13:
        return ReadContainers(in, out);
    case 15:
        out.S32(g_DebugLink.pickedInstance);
        return true;
    case 16:
        return ReadBuffers(in, out);
    case 17:
        return StoreValue(in, out);
    case 18:
        return ReadTextures(in, out);
    default:
        // An unknown command counts as answered with an empty body. Command 19 also ends here when
        // it is nested in a batch, since only Debug_HandleRequest handles it.
        DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", int32_t(command));
        return true;
    }
}

} // namespace

bool Debug_HandleRequest(uint32_t command, vvSocket* connection, CDebugReader& in) {
    CDebugWriter out;
    out.U32(DEBUG_LINK_MAGIC);
    out.U32(0);
    out.U32(command);
    bool ok = true;
    if (command == 19) {
        const int32_t n = in.S32();
        // The sign is tested before the cast, and each sub-command needs at least its own 4-byte
        // number. A batch of 256 passes and one of 257 is refused.
        ok = in.Ok() && n >= 0 && uint32_t(n) <= kBatchLimit && in.Fits(uint32_t(n), 4);
        if (ok) out.U32(uint32_t(n));
        for (int32_t i = 0; ok && i < n; ++i) {
            const uint32_t sub = in.U32();
            out.U32(sub);
            // The first malformed sub-command ends the batch, and the answers already written are
            // dropped with the writer.
            ok = in.Ok() && ReadCommand(sub, in, out);
        }
    } else {
        ok = ReadCommand(command, in, out);
    }
    if (!ok) return false;
    std::vector<uint8_t> bytes = out.Bytes();
    Debug_SendReply(connection, bytes);
    return true;
}
