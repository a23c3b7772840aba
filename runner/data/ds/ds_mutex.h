// DsMutex: the one re-entrant lock of the data-structure containers.
#pragma once

// Creates the lock on first use, then enters it.
void DsMutex_Lock();
void DsMutex_Unlock();

// Holds DsMutex for a scope, so that a raised script error releases it.
class DsLock {
  public:
    DsLock() { DsMutex_Lock(); }
    ~DsLock() { DsMutex_Unlock(); }
    DsLock(const DsLock&) = delete;
    DsLock& operator=(const DsLock&) = delete;
};
