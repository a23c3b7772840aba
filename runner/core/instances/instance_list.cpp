// Intrusive instance lists: linking, unlinking and moving to the front.
#include "runner/core/instances/instance_list.h"

#include "runner/core/instances/instance.h"

void InstanceLink_Init(CInstance* instance, InstanceLinkField link) {
    InstanceLink& l = instance->*link;
    // Pointing at itself tells an unlisted link from one at the end of a list, where the outer
    // pointer is null.
    l.next = instance;
    l.prev = instance;
    l.list = nullptr;
}

void InstanceList_Unlink(CInstance* instance, InstanceLinkField link) {
    InstanceLink& l = instance->*link;
    InstanceList* list = l.list;
    if (!list) return;
    // A null neighbour means the instance was at that end, so the list's own first or last pointer
    // moves instead. A sole member takes both else branches and leaves the list empty.
    if (l.prev)
        (l.prev->*link).next = l.next;
    else
        list->first = l.next;
    if (l.next)
        (l.next->*link).prev = l.prev;
    else
        list->last = l.prev;
    --list->count;
    InstanceLink_Init(instance, link);
}

void InstanceList_MoveToFront(InstanceList* list, CInstance* instance, InstanceLinkField link) {
    InstanceLink& l = instance->*link;
    if (l.list == list && list->first == instance) return;
    // Also leaves another list using the same link, keeping both counts right. Moving C in A, B, C
    // gives A, B with count 2, then C, A, B with count 3.
    InstanceList_Unlink(instance, link);
    l.prev = nullptr;
    l.next = list->first;
    l.list = list;
    if (list->first)
        (list->first->*link).prev = instance;
    else
        list->last = instance;
    list->first = instance;
    ++list->count;
}

void InstanceList_Append(InstanceList* list, CInstance* instance, InstanceLinkField link) {
    InstanceLink& l = instance->*link;
    if (l.list == list && list->last == instance) return;
    InstanceList_Unlink(instance, link);
    l.next = nullptr;
    l.prev = list->last;
    l.list = list;
    if (list->last)
        (list->last->*link).next = instance;
    else
        list->first = instance;
    list->last = instance;
    ++list->count;
}

void InstanceList_Clear(InstanceList* list, InstanceLinkField link) {
    // Each unlink advances first to the next member, so the loop ends at null with count 0.
    while (list->first)
        InstanceList_Unlink(list->first, link);
}
