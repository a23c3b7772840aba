// The values of a list or map being cleared or destroyed: a value marked as a nested list or
// map takes that container with it.
#pragma once

struct RValue;

// Marks a list or map as being cleared for the life of the scope; a nested walk never
// destroys a container whose clear is under way.
class DsClearScope {
  public:
    explicit DsClearScope(const void* container);
    ~DsClearScope();
    DsClearScope(const DsClearScope&) = delete;
    DsClearScope& operator=(const DsClearScope&) = delete;
};

// Destroys the live map (map mark, tested first) or list (list mark) that the value names,
// unless its clear is under way, then releases the value and leaves it undefined.
void DsNested_Release(RValue* value);
