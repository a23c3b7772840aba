// Intrusive doubly linked lists of instances: each instance carries one link per list kind
// (collision checks, dirty bounds, `with` collection), so joining and leaving take no memory.
#pragma once

#include <cstdint>

class CInstance;
struct InstanceList;

// Out of every list a link points at its own instance both ways and has no list.
struct InstanceLink {
    CInstance* next;
    CInstance* prev;
    InstanceList* list;
};

struct InstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
};

// Which of an instance's links a list uses.
using InstanceLinkField = InstanceLink CInstance::*;

// Resets a link to the state of an instance in no list.
void InstanceLink_Init(CInstance* instance, InstanceLinkField link);
// Leaves the list the link is on, if any.
void InstanceList_Unlink(CInstance* instance, InstanceLinkField link);
// Moves the instance to the front of the list, leaving any other list of that link first.
void InstanceList_MoveToFront(InstanceList* list, CInstance* instance, InstanceLinkField link);
// Appends the instance at the tail, leaving any other list of that link first.
void InstanceList_Append(InstanceList* list, CInstance* instance, InstanceLinkField link);
// Unlinks every instance of the list.
void InstanceList_Clear(InstanceList* list, InstanceLinkField link);
