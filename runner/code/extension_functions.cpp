// Look-up of extension functions by name over the package table (empty until the EXTN chunk
// reader fills it).
#include "runner/code/extension_functions.h"

int32_t Extension_FindFunctionIndex(const char*) {
    return -1;
}
