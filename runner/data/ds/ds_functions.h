// The shut-down of every data-structure container.
#pragma once

// Under DsMutex destroys every live container (maps, lists, stacks, queues, grids, then
// priorities; lists and maps take their nested containers with them); the pools keep their
// arrays. async_load then names no map.
void DS_FreeAll();
