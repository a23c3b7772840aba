// The effect and layer-effect built-ins (fx_* and layer_*_fx).
#pragma once

// Registers them (the resource group).
void FxBuiltins_AddRows();
