// The calls the lower layers make into the layers above them, filled in at start-up.
#pragma once

// Sets the error display, the function-object runner and the collector's shut-down forget.
void Runner_InstallHooks();
