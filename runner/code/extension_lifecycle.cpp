// The start and end of the native extensions: each file's initialisation and finalisation
// functions. No extension package is read yet, so there is nothing to run.
#include "runner/code/extension_functions.h"

bool Extension_Initialize() {
    return true;
}

bool Extension_Finalize() {
    return true;
}
