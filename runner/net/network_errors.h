// The console line of the last socket error.
#pragma once

// Prints the line of the last socket error when it has one.
void Network_LogWSAError();
