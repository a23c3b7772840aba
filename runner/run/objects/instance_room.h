// Instance_InstallRoom: fills the room hooks of core's instances (g_InstanceRoom) with the object
// table, the current room, the collision tree, the run loop's lists and the physics world.
#pragma once

void Instance_InstallRoom();
