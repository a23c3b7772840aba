// "MemoryManagerMutex": the lock under which counted strings lose references.
#pragma once

// Both create the lock on first use.
void MemoryManagerMutex_Lock();
void MemoryManagerMutex_Unlock();
