// The rows of the array built-ins, added to the maths group by MathArrays_AddRows, and helpers
// the array built-ins share.
#pragma once

#include <cstdint>

struct RValue;
struct RValueArray;

void ArrayAccess_AddRows();
void ArrayAccess2D_AddRows();
void ArrayStructure_AddRows();
void ArrayOrder_AddRows();
void ArraySets_AddRows();
void ArrayFunctional_AddRows();
void ArraySearch_AddRows();

// The value cell a ptr value points at, else the value itself.
RValue* Array_FollowRef(RValue* value);
// Reports and answers true for an immutable array.
bool Array_RefuseImmutable(const RValueArray* array);

// Sets the current copy-on-write owner for the life of the scope and puts the old one back.
class CArrayOwnerScope {
  public:
    explicit CArrayOwnerScope(int64_t stamp);
    ~CArrayOwnerScope();
    CArrayOwnerScope(const CArrayOwnerScope&) = delete;
    CArrayOwnerScope& operator=(const CArrayOwnerScope&) = delete;

  private:
    int64_t m_saved;
};
