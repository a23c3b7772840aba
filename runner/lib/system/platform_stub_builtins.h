// The built-ins that only answer a fixed value on this platform.
#pragma once

// The rows of other platforms answering 0, -1 or the empty string (the Vumo group).
void PlatformStubBuiltins_AddRows();
