// The platform built-in variables.
#pragma once

// Registers os_type, os_device, os_version, os_browser, browser_width and browser_height.
void InitOSVariables();
