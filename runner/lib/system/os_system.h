// What the system built-ins ask of the operating system: the device identifier, the user's
// language and region, the system version, connectivity, and opening a web address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The machine's identifier (/etc/machine-id), or "NOT SUPPORTED" when it cannot be read.
std::string OS_GetDeviceId();
// The two-letter language and country of the user's locale ("en", "GB").
std::string OS_GetLanguage();
std::string OS_GetRegion();
// The kernel's major × 65536 + minor version, -1 when unknown.
double OS_GetVersionNumber();
// Whether a network interface other than loopback is up with an address.
bool OS_IsNetworkConnected();

// Starts a program with the argument vector (argv[0] is the program); true when it started.
using OS_Spawner = bool (*)(const std::vector<std::string>& argv);
// Replaces the spawner (tests); null restores the real one.
void OS_SetSpawner(OS_Spawner spawner);
// Hands an http or https address to the desktop's opener after its slashes are tidied; 0.0 when
// the opener started, 1.0 otherwise (other schemes are refused).
double OpenURL(const char* address);
