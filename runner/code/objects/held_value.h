// CHeldValue: a value slot that releases what it holds when the scope ends, a thrown script
// error included.
#pragma once

#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

class CHeldValue {
  public:
    CHeldValue() {
        m_value.v64 = 0;
        m_value.flags = 0;
        m_value.kind = VALUE_UNDEFINED;
    }
    ~CHeldValue() { RValue_Free(&m_value); }
    CHeldValue(const CHeldValue&) = delete;
    CHeldValue& operator=(const CHeldValue&) = delete;

    RValue* Get() { return &m_value; }
    // Releases the value and leaves undefined.
    void Reset() {
        RValue_Free(&m_value);
        m_value.v64 = 0;
        m_value.flags = 0;
        m_value.kind = VALUE_UNDEFINED;
    }

  private:
    RValue m_value;
};
