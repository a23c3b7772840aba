// "MemoryManagerMutex": the lock under which counted strings are released, made on first use.
#pragma once

// Creates the lock when it does not exist yet; called at start-up.
void MemoryManagerMutex_Create();
// Creates the lock when needed, then enters it.
void MemoryManagerMutex_Lock();
void MemoryManagerMutex_Unlock();
