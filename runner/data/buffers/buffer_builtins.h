// The buffer built-in functions of this layer; the "Buffers.." group adds the surface and
// vertex-buffer rows of the layers above.
#pragma once

// Creates the buffer locks and registers the buffer and buffer-file rows.
void BufferBuiltins_Init();

// The groups BufferBuiltins_Init registers.
void BufferBuiltins_Register();
void BufferFileBuiltins_Register();
