// Registration of every group of built-in functions, before the data file names any of them.
#pragma once

// Writes one progress text per group to the debug console and calls the group's registrars.
void InitLFCFunctions();
