// Switching ds_grid_set and ds_grid_get between their checked and unchecked handlers.
#pragma once

// Installs the checked handlers (bounds tested, out-of-bounds text) when the flag is set, the
// unchecked ones when it is clear.
void DS_SelectGridAccessors(bool checked);
