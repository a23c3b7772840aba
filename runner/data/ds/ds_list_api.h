// The C-level ds_list operations of the rest of the runner and of the native-extension
// interface. Indices are plain list indices.
#pragma once

#include <cstdint>

class CDS_List;

// The list at the index, or the script error "Data structure with index does not exist."
// and null.
CDS_List* DsList_GetChecked(int32_t index);

// Native-extension entries.
// A new list by ds_list_create; its index.
int32_t ListNew();
// Appends an int64 value (no lock); the index is checked as a list handle.
void ListPushInt64(int32_t list, int64_t value);
// Under DsMutex: appends the map index as a real and marks it as a map.
void ListPushMap(int32_t list, int32_t map);
// Under DsMutex: the index checked as a list handle, then the list cleared.
void ListEmpty(int32_t list);
