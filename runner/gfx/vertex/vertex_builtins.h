// Registrars of the vertex-buffer and vertex-format built-ins, and the release-mode switch of
// the writers, submits and freeze.
#pragma once

void Vertex_RegisterFunctions();
void VertexFormat_RegisterFunctions();
// Checks on: the validating handlers; off: the release variants.
void VertexWrite_RegisterFunctions(bool checks);
// Drops a format left open by vertex_format_begin (a new game, tests).
void VertexFormat_AbandonBuilding();
// The validating writers, submits and freeze, registered by Vertex_RegisterFunctions.
void VertexWrite_AddRows();
// The buffer built-ins that copy vertex buffers into buffers.
void BufferVertexBuiltins_AddRows();
