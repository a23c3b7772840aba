// Registrar of the "Buffers.." group: the buffer built-in functions; creates the buffer locks.
#pragma once

void InitBufferFunctions();

// The groups InitBufferFunctions registers.
void BufferBuiltins_Register();
void BufferFileBuiltins_Register();
