// The timeline table.
#pragma once

#include <cstdint>

// The timeline's name, or "<undefined>".
const char* TimeLine_GetName(int32_t index);
