// The object table; it stays empty until the object chunk is read.
#include "runner/run/object_table.h"

bool Object_Exists(int32_t) {
    return false;
}

const char* Object_GetName(int32_t) {
    return "<undefined>";
}
