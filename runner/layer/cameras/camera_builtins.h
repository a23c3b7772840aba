// The camera and view built-in functions.
#pragma once

// Registers the camera_* and view_* built-ins.
void Camera_RegisterBuiltins();
