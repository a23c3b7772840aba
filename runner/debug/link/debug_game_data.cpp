// The game-data packet (command 2) and the debug file reply (command 21).
#include <cstring>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/core/system/console.h"
#include "runner/core/variables/variable_names.h"
#include "runner/debug/link/debug_commands.h"
#include "runner/debug/link/debug_link.h"
#include "runner/debug/link/line_info.h"
#include "runner/run/events/event.h"
#include "runner/run/events/timeline.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/loader/debug_info.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"

namespace {

// What the name table answers past its last user variable.
constexpr const char* kUnknownName = "<unknown variable>";
// Bounds the search for user variable names in WriteFunctionNames: 1 << 20 is 1,048,576 names, so
// the loop ends even if the name table keeps answering.
constexpr int32_t kUserNameLimit = 1 << 20;
// WriteObjects writes one group per type even when it is empty, so this number is part of the
// layout of an object record.
constexpr int32_t kEventTypes = 15;

// Takes null and units without a buffer and answers 0 for both, so the writers below can pass what
// they found unchecked. The result is an address in this process and holds only while the buffer
// does.
uint64_t CodeAddress(const CCode* unit) {
    return unit && unit->buffer ? reinterpret_cast<uint64_t>(unit->buffer->code) : 0;
}

// The list has no length to read beforehand, so a zero count is reserved, the units are counted
// while they are written, and Patch fills the count in. The other writers use the same scheme
// wherever entries can be skipped.
void WriteCode(CDebugWriter& out) {
    out.U32(0x434F4445);
    const size_t count = out.Count();
    uint32_t n = 0;
    for (CCode* unit = g_CodeList; unit; unit = unit->next, ++n) {
        out.U32(uint32_t(unit->index));
        out.String(unit->name);
    }
    out.Patch(count, n);
}

// Per object: its fields, then its events by type 0 to 14; a type without events keeps count 0.
void WriteObjects(CDebugWriter& out) {
    out.U32(0x4F424A5F);
    const size_t count = out.Count();
    uint32_t n = 0;
    for (int32_t i = 0; i < g_ObjectNumber; ++i) {
        CObject* object = Object_Get(i);
        // Empty slots are neither written nor counted, which is why each record carries its index.
        // With five slots and slot 2 empty, the count is 4 and the indices are 0, 1, 3 and 4.
        if (!object) continue;
        ++n;
        out.U32(uint32_t(i));
        out.U32(object->flags);
        out.U32(uint32_t(object->spriteIndex));
        out.U32(uint32_t(object->maskIndex));
        out.U32(uint32_t(object->depth));
        out.U32(uint32_t(object->parentIndex));
        out.String(object->name);
        const EventMap& events = object->events;
        for (int32_t type = 0; type < kEventTypes; ++type) {
            const size_t group = out.Count();
            uint32_t k = 0;
            // The map is not grouped by type, so it is scanned in full for each type. Within a
            // group the events come in slot order, not sorted by number.
            for (int32_t e = 0; e < events.capacity; ++e) {
                const auto& entry = events.entries[e];
                // A hash of 0 or less marks a slot without an entry; events without code are left
                // out as well.
                if (entry.hash <= 0 || !entry.value || !entry.value->code) continue;
                // The key holds the event type in its upper 32 bits and the number within the type
                // in its lower 32. Key 0x0000000300000001 goes into group 3 and is written as 1.
                if (int32_t(uint64_t(entry.key) >> 32) != type) continue;
                const CCode* unit = entry.value->code;
                out.U32(uint32_t(entry.key & 0xFFFFFFFF));
                out.U32(uint32_t(unit->index));
                out.U64(CodeAddress(unit));
                out.String(unit->name);
                ++k;
            }
            if (k) out.Patch(group, k);
        }
    }
    out.Patch(count, n);
}

void WriteScripts(CDebugWriter& out) {
    out.U32(0x53435254);
    const size_t count = out.Count();
    uint32_t n = 0;
    // The counter advances for empty slots too, so a record's position in the list is the script's
    // index.
    for (int32_t i = 0; i < Script_Number(); ++i, ++n) {
        CScript* script = Script_Data(i);
        CCode* unit = script ? script->code : nullptr;
        // A slot without code is this one word, with no addresses or name after it; a reader must
        // test for it before reading on.
        if (!unit) {
            out.U32(0xFFFFFFFFu);
            continue;
        }
        // Clearing the top bit keeps a real record apart from the marker above: an index of -1
        // goes out as 0x7FFFFFFF, not 0xFFFFFFFF.
        out.U32(uint32_t(unit->index) & 0x7FFFFFFF);
        out.U64(CodeAddress(unit));
        // First the start of the buffer, then the script's entry inside it: a buffer at 0x1000
        // with entry offset 0x40 gives 0x1000 and 0x1040.
        out.U64(CodeAddress(unit) + uint64_t(unit->entryOffset));
        out.String(script->name);
    }
    out.Patch(count, n);
}

// The built-in function names in table order, then the user variable names.
void WriteFunctionNames(CDebugWriter& out) {
    out.U32(0x46554E43);
    const int32_t functions = Builtin_Count();
    out.U32(uint32_t(functions));
    for (int32_t i = 0; i < functions; ++i)
        out.String(Builtin_GetName(Builtin_Row(i)));
    const size_t count = out.Count();
    int32_t n = 0;
    // Ids are tried upwards from USER_VARIABLE_BASE without gaps; a null name, the unknown marker
    // or the limit ends the list.
    for (;; ++n) {
        const char* name = Variable_GetName(0, USER_VARIABLE_BASE + n);
        if (!name || !std::strcmp(name, kUnknownName) || n >= kUserNameLimit) break;
        out.S32(USER_VARIABLE_BASE + n);
        out.String(name);
    }
    out.Patch(count, uint32_t(n));
    // The first id the tool has no name for. The record writers send ids from here on by name, so
    // this must match the list just written: after 250 names it is USER_VARIABLE_BASE + 250.
    g_DebugLink.userVariableLimit = USER_VARIABLE_BASE + n;
}

// Rooms with their creation code and their placed instances' creation codes.
void WriteRoomCode(CDebugWriter& out) {
    out.U32(0x43434F44);
    const int32_t rooms = Room_Number();
    out.U32(uint32_t(rooms));
    // Runs on across all rooms and counts only instances whose code was found.
    // LineInfo_InstanceName is asked by this number, so another skip rule or order here would
    // shift every later name.
    uint32_t named = 0;
    for (int32_t i = 0; i < rooms; ++i) {
        CRoom* room = Room_Data(i);
        out.String(room ? room->name.c_str() : nullptr);
        const CCode* code = room ? room->creationCode : nullptr;
        // A room without creation code gets the marker alone; the address follows only a real
        // index.
        if (code) {
            out.U32(uint32_t(code->index));
            out.U64(CodeAddress(code));
        } else {
            out.U32(0xFFFFFFFFu);
        }
        const size_t count = out.Count();
        uint32_t n = 0;
        if (room) {
            for (const RoomInstanceRecord* record : room->records) {
                // Null records, negative ids and a creation code of -1 are sorted out before the
                // lookup, and a lookup that finds nothing drops the instance too.
                const CCode* unit = record && record->id >= 0 && record->creationCode != -1
                                        ? Code_Get(record->creationCode)
                                        : nullptr;
                if (!unit) continue;
                out.U32(uint32_t(unit->index));
                out.U64(CodeAddress(unit));
                out.String(LineInfo_InstanceName(named++));
                out.U32(uint32_t(record->id));
                ++n;
            }
        }
        out.Patch(count, n);
    }
}

void WriteTimelines(CDebugWriter& out) {
    out.U32(0x544D4C4E);
    const int32_t timelines = TimeLine_Number();
    out.U32(uint32_t(timelines));
    for (int32_t i = 0; i < timelines; ++i) {
        const CTimeLine* timeline = TimeLine_Data(i);
        out.String(timeline ? TimeLine_GetName(i) : "<undefined>");
        const int32_t moments = timeline ? timeline->MomentCount() : 0;
        out.U32(uint32_t(moments));
        for (int32_t k = 0; k < moments; ++k) {
            // A moment without code still gets a full entry, the marker and address 0, so the
            // entries always match the count written above.
            const CEvent* event = timeline->GetMomentEvent(k);
            const CCode* unit = event ? event->code : nullptr;
            out.U32(uint32_t(timeline->MomentTime(k)));
            out.U32(unit ? uint32_t(unit->index) : 0xFFFFFFFFu);
            out.U64(CodeAddress(unit));
        }
    }
}

} // namespace

void Debug_SendGameData(vvSocket* connection) {
    CDebugWriter out;
    out.U32(DEBUG_LINK_MAGIC);
    // Room for the packet length at offset 4; Debug_SendReply overwrites it.
    out.U32(0);
    out.U32(2);
    out.U32(0x5645525F);
    out.U32(18);
    out.U32(0);
    WriteCode(out);
    // The size logged here covers the header and the code section only, as the other sections are
    // not written yet.
    DebugConsole->Output("%d code buffers added (%d)\n", g_CodeUnitCount, int32_t(out.Size()));
    WriteObjects(out);
    WriteScripts(out);
    WriteFunctionNames(out);
    WriteRoomCode(out);
    WriteTimelines(out);
    std::vector<uint8_t> bytes = out.Bytes();
    Debug_SendReply(connection, bytes);
}

void Debug_SendVVDebug(vvSocket* connection) {
    CDebugWriter out;
    out.U32(DEBUG_LINK_MAGIC);
    out.U32(0);
    // Without a debug image the reply still goes out, with a single zero word as its body: 12
    // bytes in all.
    if (g_DebugInfo.image && g_DebugInfo.size > 0)
        out.Put(g_DebugInfo.image, g_DebugInfo.size);
    else
        out.U32(0);
    std::vector<uint8_t> bytes = out.Bytes();
    DebugConsole->Output("Debug_SendVVDebug: packet size %d\n", int32_t(bytes.size()));
    Debug_SendReply(connection, bytes);
}
