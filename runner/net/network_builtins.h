// The network_* built-ins.
#pragma once

// Clears the socket table and registers the built-ins.
void Networking_RegisterFunctions();
