// Instance_InstallShape: fills the shape hooks of core's instances (g_InstanceShape) with the
// box computed from sprites and skeletons and the skeleton animations' copy and release.
#pragma once

void Instance_InstallShape();
