// The script table (empty until the script chunk reader fills it).
#include "runner/run/script_table.h"

int32_t Script_Find(const char*) {
    return -1;
}

bool Script_Exists(int32_t) {
    return false;
}
