// The ds_queue built-in functions; none takes DsMutex.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_builtin_groups.h"
#include "runner/data/ds/ds_handle.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_queue.h"
#include "runner/data/ds/ds_text.h"
#include "runner/data/ds/ds_value.h"

namespace {

// Lets scripts create, change, query and serialise queues by handle. Apart from create and
// destroy, the handlers turn args[0] into a CDS_Queue through one lookup in g_DsQueuePool and do
// nothing, leaving the result as it came, when that lookup gives null. The work itself is done by
// the queue or by the DsText functions. A table pairs each handler with its script name, and the
// one function visible outside this file registers that table.
CDS_Queue* QueueArg(RValue* args, int32_t position = 0) {
    return DsArg_Get(args, position, g_DsQueuePool);
}

// Head and Tail report an empty queue as null; the result then keeps what it held.
void CopyOut(RValue* result, const RValue* value) {
    if (value) DsValue_CopyOut(result, value);
}

void ds_queue_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    int32_t index = DsPool_NewIndex(&g_DsQueuePool);
    // Without an index no queue is allocated and the result is not set. Otherwise the slot is
    // filled before the handle is given out.
    if (index < 0) return;
    g_DsQueuePool.slots[index] = new CDS_Queue();
    DsResult_Handle(result, DS_TAG_QUEUE, index);
}

void ds_queue_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Take gives up the pool's pointer and delete runs the queue's destructor; deleting null does
    // nothing.
    delete g_DsQueuePool.Take(DsArg_GetLive(args, 0, g_DsQueuePool));
}

void ds_queue_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Queue* queue = QueueArg(args)) queue->Clear();
}

void ds_queue_copy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Queue* destination = QueueArg(args);
    if (!destination) return;
    if (CDS_Queue* source = QueueArg(args, 1)) destination->Copy(source);
}

void ds_queue_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Queue* queue = QueueArg(args)) DsResult_Real(result, queue->Size());
}

void ds_queue_empty(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Empty means that head has caught up with end, not that both are 0: with both at 3 the answer
    // is still 1.
    if (CDS_Queue* queue = QueueArg(args)) DsResult_Real(result, queue->head == queue->end ? 1 : 0);
}

void ds_queue_enqueue(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CDS_Queue* queue = QueueArg(args);
    if (!queue) return;
    // args[0] is the queue, so values start at 1: argc 4 enqueues three, and the leftmost is the
    // first to come out.
    for (int32_t i = 1; i < argc; ++i)
        queue->Enqueue(&args[i]);
}

void ds_queue_dequeue(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The value moves out of the queue into the result, unlike head and tail, which leave it
    // stored. The false for an empty queue is dropped.
    if (CDS_Queue* queue = QueueArg(args)) queue->Dequeue(result);
}

void ds_queue_head(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Queue* queue = QueueArg(args)) CopyOut(result, queue->Head());
}

void ds_queue_tail(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Queue* queue = QueueArg(args)) CopyOut(result, queue->Tail());
}

void ds_queue_write(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Queue* queue = QueueArg(args)) DsText_WriteQueue(result, queue);
}

void ds_queue_read(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CDS_Queue* queue = QueueArg(args);
    if (!queue) return;
    const char* text = Arg_GetString(args, 1);
    // argc is tested first, so args[2] is touched only when the call passed it.
    bool legacy = argc > 2 && Arg_GetInt32(args, 2) > 0;
    DsText_ReadQueue(queue, text, legacy);
}

const BuiltinFunction kQueueFunctions[] = {
    {"ds_queue_create", ds_queue_create, 0},    {"ds_queue_destroy", ds_queue_destroy, 1},
    {"ds_queue_clear", ds_queue_clear, 1},      {"ds_queue_copy", ds_queue_copy, 2},
    {"ds_queue_size", ds_queue_size, 1},        {"ds_queue_empty", ds_queue_empty, 1},
    {"ds_queue_enqueue", ds_queue_enqueue, -1}, {"ds_queue_dequeue", ds_queue_dequeue, 1},
    {"ds_queue_head", ds_queue_head, 1},        {"ds_queue_tail", ds_queue_tail, 1},
    {"ds_queue_write", ds_queue_write, 1},      {"ds_queue_read", ds_queue_read, 2},
};

} // namespace

void DsQueue_AddBuiltins() {
    Function_AddRows(kQueueFunctions);
}
