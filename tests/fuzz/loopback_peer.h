// The loopback peers of the network and debugger link fuzz targets: connections made and
// closed many times a second, for minutes.
#pragma once

#include <cstdint>

// A non-blocking connection to the port of 127.0.0.1, from the next of many loopback addresses:
// the connections a runner closes first hold their port pairs for a minute, and a run makes more
// connections a minute than one address has ports. Ends the process when it cannot connect.
int LoopbackPeer_Connect(int32_t port);
// Makes the accepted connection non-blocking.
void LoopbackPeer_NonBlocking(int fd);
// Closes a connection with a reset, which holds no port pair afterwards.
void LoopbackPeer_Close(int fd);
