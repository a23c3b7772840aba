// The asset and tag built-ins of the resource group.
#pragma once

// Adds the asset look-ups by name, type and tag, and the tag built-ins.
void AssetBuiltins_AddRows();
