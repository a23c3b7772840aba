// Mutex: the runner's named, recursive lock.
#pragma once

class Mutex {
public:
    // The name is for the reader of the code; it is not stored.
    explicit Mutex(const char* name = nullptr);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    bool Lock();
    void Unlock();

private:
    void* m_section;
};
