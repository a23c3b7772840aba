// The network step. No socket is opened yet, so there is nothing to service.
#include "runner/net/network_update.h"

void Network_Update() {}
