// The text form of stacks, queues, lists, maps and priorities: the hex dump of a record of
// int32 fields and values. Writers answer a string; readers rebuild the container.
#pragma once

class CDS_List;
class CDS_Map;
class CDS_Priority;
class CDS_Queue;
class CDS_Stack;
struct RValue;

// Headers 103, 203, 303, 403 and 503.
void DsText_WriteStack(RValue* result, const CDS_Stack* stack);
void DsText_WriteQueue(RValue* result, const CDS_Queue* queue);
void DsText_WriteList(RValue* result, const CDS_List* list);
void DsText_WriteMap(RValue* result, const CDS_Map* map);
void DsText_WritePriority(RValue* result, const CDS_Priority* priority);

// A header the kind does not accept leaves the container unchanged; otherwise it is cleared
// and filled from the record.
void DsText_ReadStack(CDS_Stack* stack, const char* text, bool legacy);
void DsText_ReadQueue(CDS_Queue* queue, const char* text, bool legacy);
void DsText_ReadList(CDS_List* list, const char* text, bool legacy);
void DsText_ReadPriority(CDS_Priority* priority, const char* text, bool legacy);
// Clears the map first, whatever the text; a second character ':' marks the legacy form.
void DsText_ReadMap(CDS_Map* map, const char* text);
// Legacy map text: entries F:key:value joined by ','.
void DsText_ReadLegacyMap(CDS_Map* map, const char* text);
