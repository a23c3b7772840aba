// Installs the room hooks of instances before any test runs, as the runner does at start-up.
#include "runner/run/objects/instance_room.h"

namespace {

const bool g_roomInstalled = (Instance_InstallRoom(), true);

} // namespace
