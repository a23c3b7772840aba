// Script exceptions: the value a thrown script error carries, and the native exception that
// carries it through compiled code.
#pragma once

#include <cstdint>

#include "runner/core/values/rvalue.h"

// A thrown script value (usually the struct of VVLFCException_Create). Compiled code catches it
// by reference: `catch (VVLFCException& e)`; e.value is the thrown value.
class VVLFCException {
  public:
    RValue value;

    // Holds a counted copy of the value.
    explicit VVLFCException(const RValue* thrown);
    VVLFCException(const VVLFCException& other);
    VVLFCException& operator=(const VVLFCException&) = delete;
    ~VVLFCException();
};

// result: a struct of class "VVLFCException" with the members message, longMessage, script, line
// and stacktrace (text i at element i). The stack texts are blocks of the memory manager; each
// is freed once copied.
void VVLFCException_Create(RValue* result, const char* message, const char* longMessage,
                           const char* script, int32_t line, char** stackTexts, int32_t count);
// Whether the value is a struct of class "VVLFCException".
bool VVLFCException_Is(const RValue* value);
