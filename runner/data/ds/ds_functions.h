// The registrar of the data-structure built-ins and the shut-down of every container.
#pragma once

// Registers the "DS.." group: ds_set_precision and ds_exists, then the stack, queue, list,
// map, priority and grid built-ins, each kind in its own order.
void InitDSFunctions();
// Under DsMutex destroys every live container (maps, lists, stacks, queues, grids, then
// priorities; lists and maps take their nested containers with them); the pools keep their
// arrays. async_load then names no map.
void DS_FreeAll();
