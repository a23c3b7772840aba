// The window-message pump the interpreter runs every 4,096 branches: the main window's, set at
// start-up.
#pragma once

void VM_SetMessagePump(void (*pump)());
// Runs the pump set; ends the process when none is set.
void VM_PumpMessages();
