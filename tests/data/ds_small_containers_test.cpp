// ds_stack, ds_queue and ds_priority through their built-ins: order, the queue's compaction,
// the priority's selection and removal, empty answers and copies onto themselves.
#include "runner/data/ds/ds_pool.h"
#include "runner/data/ds/ds_queue.h"
#include "tests/data/ds_test_util.h"

#include <vector>

namespace {

using DsSmall = DsTest;

// Checks the order in which stacks, queues and priorities hand values back, and who holds the
// references to their strings. A test keeps a string in a TV and reads its count: each slot
// holding the string adds one, and removing, clearing or destroying has to give it back. The queue
// test also reads head and end from the pooled record to see when values are moved. Here a stack
// is emptied, after which pop and top answer undefined.
TEST_F(DsSmall, StackIsLastInFirstOut) {
    Res stack = Call("ds_stack_create");
    EXPECT_EQ(Call("ds_stack_empty", {&stack}).Num(), 1);
    Call("ds_stack_push", {&stack, &Real(1), &Real(2), &Real(3)});
    EXPECT_EQ(Call("ds_stack_size", {&stack}).Num(), 3);
    EXPECT_EQ(Call("ds_stack_top", {&stack}).Num(), 3);
    EXPECT_EQ(Call("ds_stack_pop", {&stack}).Num(), 3);
    EXPECT_EQ(Call("ds_stack_pop", {&stack}).Num(), 2);
    EXPECT_EQ(Call("ds_stack_pop", {&stack}).Num(), 1);
    EXPECT_TRUE(Call("ds_stack_pop", {&stack}).IsUndefined());
    EXPECT_TRUE(Call("ds_stack_top", {&stack}).IsUndefined());
    // A popped string carries the stack's reference to the result.
    TV text = Str("s");
    Call("ds_stack_push", {&stack, &text});
    EXPECT_EQ(text.v.pRefString->count, 2);
    {
        // The inner scope ends the life of popped. Inside it the count stays 2, for text and
        // popped, because the pop passes the stack's reference on; afterwards only text holds one.
        Res popped = Call("ds_stack_pop", {&stack});
        EXPECT_EQ(text.v.pRefString->count, 2);
    }
    EXPECT_EQ(text.v.pRefString->count, 1);
}

TEST_F(DsSmall, QueueCompactsOnceHeadPassesHalf) {
    Res queue = Call("ds_queue_create");
    for (int i = 1; i <= 40; ++i)
        Call("ds_queue_enqueue", {&queue, &Real(i)});
    CDS_Queue* store = g_DsQueuePool.Get(queue.Index());
    for (int i = 1; i <= 17; ++i)
        EXPECT_EQ(Call("ds_queue_dequeue", {&queue}).Num(), i);
    // Taking values only moves head forward; after 17 of 40 nothing has been shifted yet.
    EXPECT_EQ(store->head, 17);
    EXPECT_EQ(store->end, 40);
    for (int i = 18; i <= 21; ++i)
        EXPECT_EQ(Call("ds_queue_dequeue", {&queue}).Num(), i);
    // Half of end is 20. The 21st dequeue takes head to 21, so the remaining 40 - 21 = 19 values
    // move to the front and head returns to 0.
    EXPECT_EQ(store->head, 0);
    EXPECT_EQ(store->end, 19);
    EXPECT_EQ(Call("ds_queue_size", {&queue}).Num(), 19);
    EXPECT_EQ(Call("ds_queue_head", {&queue}).Num(), 22);
    EXPECT_EQ(Call("ds_queue_tail", {&queue}).Num(), 40);
    // The slots the values left hold the real 0.
    for (int i = 19; i < store->capacity; ++i)
        EXPECT_EQ(store->values[i].v64, 0);
    Call("ds_queue_clear", {&queue});
    EXPECT_EQ(Call("ds_queue_empty", {&queue}).Num(), 1);
    EXPECT_TRUE(Call("ds_queue_dequeue", {&queue}).IsUndefined());
    EXPECT_TRUE(Call("ds_queue_head", {&queue}).IsUndefined());
    Call("ds_queue_enqueue", {&queue, &Str("again")});
    EXPECT_EQ(Call("ds_queue_tail", {&queue}).Text(), "again");
}

TEST_F(DsSmall, PrioritySelectsTheEarliestAmongEquals) {
    Res priority = Call("ds_priority_create");
    Call("ds_priority_add", {&priority, &Str("a"), &Real(5)});
    Call("ds_priority_add", {&priority, &Str("b"), &Real(1)});
    Call("ds_priority_add", {&priority, &Str("c"), &Real(1)});
    EXPECT_EQ(Call("ds_priority_find_min", {&priority}).Text(), "b");
    EXPECT_EQ(Call("ds_priority_find_max", {&priority}).Text(), "a");
    EXPECT_EQ(Call("ds_priority_delete_min", {&priority}).Text(), "b");
    // The last entry moved into the freed position.
    EXPECT_EQ(Call("ds_priority_find_min", {&priority}).Text(), "c");
    EXPECT_EQ(Call("ds_priority_find_priority", {&priority, &Str("c")}).Num(), 1);
    // Going from 1 to 9 takes "c" past "a", whose priority is 5.
    Call("ds_priority_change_priority", {&priority, &Str("c"), &Real(9)});
    EXPECT_EQ(Call("ds_priority_find_max", {&priority}).Text(), "c");
    Call("ds_priority_delete_value", {&priority, &Str("a")});
    EXPECT_EQ(Call("ds_priority_size", {&priority}).Num(), 1);
    EXPECT_TRUE(Call("ds_priority_find_priority", {&priority, &Str("a")}).IsUndefined());
    EXPECT_EQ(Call("ds_priority_delete_max", {&priority}).Text(), "c");

    // On an empty priority the two deletes answer the real 0, while find_max answers undefined.
    // The 0 looks the same as a stored 0, so only the size or the empty check tells them apart.
    Res empty = Call("ds_priority_delete_max", {&priority});
    EXPECT_EQ(empty.Kind(), VALUE_REAL);
    EXPECT_EQ(empty.Num(), 0);
    EXPECT_EQ(Call("ds_priority_delete_min", {&priority}).Num(), 0);
    EXPECT_TRUE(Call("ds_priority_find_max", {&priority}).IsUndefined());
    EXPECT_EQ(Call("ds_priority_empty", {&priority}).Num(), 1);

    // Priorities compare under the precision: 1.4 and 1 are 0.4 apart, less than 0.5, so they
    // count as equal. The earliest entry is then both minimum and maximum.
    Call("ds_set_precision", {&Real(0.5)});
    Call("ds_priority_add", {&priority, &Str("first"), &Real(1.4)});
    Call("ds_priority_add", {&priority, &Str("second"), &Real(1)});
    EXPECT_EQ(Call("ds_priority_find_min", {&priority}).Text(), "first");
    EXPECT_EQ(Call("ds_priority_find_max", {&priority}).Text(), "first");
}

TEST_F(DsSmall, CopiesAndCopiesOntoThemselves) {
    Res stack = Call("ds_stack_create");
    Res queue = Call("ds_queue_create");
    Res priority = Call("ds_priority_create");
    TV text = Str("t");
    Call("ds_stack_push", {&stack, &text, &Real(2)});
    Call("ds_queue_enqueue", {&queue, &text, &Real(2)});
    Call("ds_priority_add", {&priority, &text, &Real(2)});
    Call("ds_stack_copy", {&stack, &stack});
    Call("ds_queue_copy", {&queue, &queue});
    Call("ds_priority_copy", {&priority, &priority});
    // One reference each for text, the stack, the queue and the priority: copying onto itself
    // neither drops nor adds one.
    EXPECT_EQ(text.v.pRefString->count, 4);
    EXPECT_EQ(Call("ds_stack_size", {&stack}).Num(), 2);
    EXPECT_EQ(Call("ds_queue_head", {&queue}).Text(), "t");
    EXPECT_EQ(Call("ds_priority_find_min", {&priority}).Text(), "t");

    Res stack2 = Call("ds_stack_create");
    Res queue2 = Call("ds_queue_create");
    Res priority2 = Call("ds_priority_create");
    Call("ds_queue_dequeue", {&queue});
    Call("ds_stack_copy", {&stack2, &stack});
    Call("ds_queue_copy", {&queue2, &queue});
    Call("ds_priority_copy", {&priority2, &priority});
    // The dequeue gave one reference back, leaving 3, and the copies of the stack and the priority
    // add two. The queue's copy adds none, as it takes only the remaining 2.
    EXPECT_EQ(text.v.pRefString->count, 5);
    EXPECT_EQ(Call("ds_stack_top", {&stack2}).Num(), 2);
    EXPECT_EQ(Call("ds_queue_size", {&queue2}).Num(), 1);
    EXPECT_EQ(Call("ds_priority_find_priority", {&priority2, &Str("t")}).Num(), 2);
    Call("ds_stack_clear", {&stack});
    Call("ds_priority_clear", {&priority});
    Call("ds_stack_destroy", {&stack2});
    Call("ds_priority_destroy", {&priority2});
    EXPECT_EQ(text.v.pRefString->count, 1);
    Call("ds_queue_destroy", {&queue2});
    // The second destroy finds slot 1 already free and reports it. The maximum of 2 counts slots,
    // not live queues.
    Call("ds_queue_destroy", {&queue2});
    EXPECT_EQ(TakeError(),
              "ds_queue_destroy argument 1 invalid reference to (ds_queue) - requested 1 max is 2");
}

} // namespace
