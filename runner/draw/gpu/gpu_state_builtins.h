// The "3D.." group: the GPU-state, matrix, light and vertex built-ins.
#pragma once

void Init3DFunctions();
void GpuStateBuiltins_AddRows();
void GpuStateSnapshot_AddRows();
void MatrixBuiltins_AddRows();
void LightBuiltins_AddRows();
