// The calls the lower layers make into the layers above them, filled in at start-up.
#pragma once

// Sets every hook of core and code: the error display, the function-object runner, the
// collector's shut-down forget, the interpreter's message pump, object names, code units' source
// texts, the target walks, the file sandbox option, the assets JSON references name, the
// debugger's peers of the network server, and the room and shape hooks of instances.
void Runner_InstallHooks();
