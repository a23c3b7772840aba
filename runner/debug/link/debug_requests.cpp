// Read requests of the tool: status, instances, objects, state, arrays, containers, buffers.
#include <algorithm>

#include "runner/code/interpreter/vm_context.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/debug/debug_output.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/link/debug_commands.h"
#include "runner/debug/link/debug_link.h"
#include "runner/debug/link/debug_records.h"
#include "runner/debug/memory_usage.h"
#include "runner/net/vv_socket.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/profiler/profiler.h"

namespace {

constexpr int32_t kBufferPage = 1024;
// Requests whose entries are counted are held to what the frame can carry; a batch to this.
constexpr uint32_t kBatchLimit = 256;

void WriteMemory(CDebugWriter& out) {
    int64_t heap = 0, pool = 0, peak = 0;
    Memory_GetUsage(heap, pool, peak);
    out.U32(uint32_t(heap));
    out.U64(uint64_t(pool));
}

void WriteSelf(CDebugWriter& out, VVObjectBase* object) {
    if (object && object->kind == OBJECT_KIND_INSTANCE) {
        out.U32(uint32_t(static_cast<CInstance*>(object)->id));
        return;
    }
    out.U32(0xFFFFFFFFu);
    RValue self{};
    self.kind = VALUE_UNSET;
    if (object) {
        self.kind = VALUE_OBJECT;
        self.pObj = object;
    }
    Debug_WriteValue(out, &self);
}

bool ReadStatus(CDebugReader& in, CDebugWriter& out) {
    const uint32_t tag = in.U32();
    const int32_t flags = in.S32();
    if (!in.Ok()) return false;
    out.U32(g_DebugLink.paused ? 1 : 0);
    out.U32(tag);
    out.U32(uint32_t(g_DebugLink.fpsSamples.size()));
    for (float f : g_DebugLink.fpsSamples)
        out.F32(f);
    g_DebugLink.fpsSamples.clear();
    out.S32(g_FPS);
    WriteMemory(out);
    std::vector<DebugMessage>& messages = Debug_QueuedMessages();
    out.U16(uint16_t(messages.size()));
    for (const DebugMessage& m : messages) {
        out.U16(uint16_t(m.kind));
        out.U32(uint32_t(m.text.size() + 1));
        out.Put(m.text.c_str(), m.text.size() + 1);
    }
    messages.clear();
    Debug_MessagesOverflowed() = false;
    out.String(Debug_TakeOutput().c_str());
    Profiler_SetEnabled((flags & 1) != 0);
    g_FrameSleepEnabled = (flags & 2) == 0;
    return true;
}

void WritePausedState(CDebugWriter& out, int32_t flags) {
    VMContext* frame = g_DebugLink.pausedFrame;
    if (frame) {
        out.U64(reinterpret_cast<uint64_t>(frame->codeBytes));
        out.U32(uint32_t(frame->pc));
        WriteSelf(out, frame->self);
        WriteSelf(out, frame->other);
        Debug_WriteObjectVariables(out, frame->locals, (flags & 16) != 0);
        if ((flags & 32) && frame->self && frame->self->kind == OBJECT_KIND_INSTANCE) {
            out.U32(1);
            Debug_WriteInstance(out, static_cast<CInstance*>(frame->self));
        } else {
            out.U32(0);
        }
        // The call stack's entries are not sent: only its absence mark.
        out.U32(0xFFFFFFFFu);
    } else {
        out.U64(~uint64_t(0));
    }
    Debug_WriteGlobals(out, (flags & 8) != 0);
    out.String(Debug_TakeOutput().c_str());
    Debug_WriteDsCounts(out);
    Debug_WriteInstanceList(out, (flags & 1) != 0);
    out.U32(0);
    out.U32(0);
    out.U32(0);
    out.String(g_DebugLink.hasPendingError ? g_DebugLink.pendingError.c_str() : "");
    g_DebugLink.pendingError.clear();
    g_DebugLink.hasPendingError = false;
}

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
            out.U32(0xFFFFFFFFu);
            continue;
        }
        const int64_t size = buffer->size;
        int64_t start = int64_t(page) * kBufferPage;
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
    const bool stored = ok && Debug_StoreContainerValue(kind, index, position, row, &value);
    RValue_Free(&value);
    out.U32(stored ? 1 : 0);
    return ok;
}

// Watches: each is answered, but no expression is evaluated by this runner.
bool ReadWatches(CDebugReader& in, CDebugWriter& out) {
    const uint32_t n = in.U32();
    if (!in.Fits(n, 28)) return false;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t id = in.U32();
        if (!Debug_SkipCodeBlob(in)) return false;
        out.U32(id);
        RValue result{};
        RValue_SetString(&result, "Unable to evaluate");
        Debug_WriteValue(out, &result);
        RValue_Free(&result);
    }
    return true;
}

bool ReadTextures(CDebugReader& in, CDebugWriter& out) {
    const int32_t n = in.S32();
    if (n < 0 || !in.Fits(uint32_t(n), 8)) return false;
    out.U32(uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        in.U32();
        in.U32();
        out.S32(-1);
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
        return ReadWatches(in, out);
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
        DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", int32_t(command));
        return true;
    }
}

} // namespace

bool Debug_SkipCodeBlob(CDebugReader& in) {
    const uint32_t textBytes = in.U32();
    in.Bytes(textBytes);
    const uint32_t codeBytes = in.U32();
    in.Bytes(codeBytes);
    const uint32_t variables = in.U32();
    for (uint32_t g = 0; g < variables && in.Ok(); ++g) {
        in.Bytes(in.U32());
        const uint32_t refs = in.U32();
        if (!in.Fits(refs, 8)) return false;
        in.Bytes(size_t(refs) * 8);
    }
    const uint32_t functions = in.U32();
    for (uint32_t g = 0; g < functions && in.Ok(); ++g) {
        in.Bytes(in.U32());
        const uint32_t refs = in.U32();
        if (!in.Fits(refs, 4)) return false;
        in.Bytes(size_t(refs) * 4);
    }
    const uint32_t strings = in.U32();
    for (uint32_t s = 0; s < strings && in.Ok(); ++s)
        in.Bytes(in.U32());
    const uint32_t pushes = in.U32();
    if (!in.Fits(pushes, 4)) return false;
    in.Bytes(size_t(pushes) * 4);
    return in.Ok();
}

bool Debug_HandleRequest(uint32_t command, vvSocket* connection, CDebugReader& in) {
    CDebugWriter out;
    out.U32(DEBUG_LINK_MAGIC);
    out.U32(0);
    out.U32(command);
    bool ok = true;
    if (command == 19) {
        const int32_t n = in.S32();
        ok = in.Ok() && n >= 0 && uint32_t(n) <= kBatchLimit && in.Fits(uint32_t(n), 4);
        if (ok) out.U32(uint32_t(n));
        for (int32_t i = 0; ok && i < n; ++i) {
            const uint32_t sub = in.U32();
            out.U32(sub);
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
