// The start and end of the native extensions' files.
#pragma once

// Runs each extension file's initialisation function when the game starts; false after an
// error report.
bool Extension_Initialize();
// Runs each file's finalisation function when the game ends; false after an error report.
bool Extension_Finalize();
