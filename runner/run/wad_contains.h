// Whether data lies inside the loaded game image (and so is neither written nor freed).
#pragma once

bool Wad_Contains(const void* pointer);
