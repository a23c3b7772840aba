// The physics error hook: once installed (-debug, options.ini Debug) the physics world
// reports its errors to the runner console.
#pragma once

void Physics_SetErrorHook();
bool Physics_ErrorHookInstalled();
