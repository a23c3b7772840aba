// Init3DFunctions: the GPU-state, matrix and light built-ins, then the vertex buffers and
// formats.
#include "runner/draw/gpu/gpu_state_builtins.h"
#include "runner/gfx/vertex/vertex_builtins.h"

void Init3DFunctions() {
    GpuStateBuiltins_AddRows();
    GpuStateSnapshot_AddRows();
    MatrixBuiltins_AddRows();
    LightBuiltins_AddRows();
    Vertex_RegisterFunctions();
    VertexFormat_RegisterFunctions();
}
