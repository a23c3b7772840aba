// The network's part in the update pass.
#pragma once

// Services the open network sockets once per step.
void Network_Update();
