// Registration of every group of built-in functions, before the data file names any of them.
#pragma once

// Writes one progress text per group to the debug console and calls the group's registrars.
void InitLFCFunctions();

// The groups whose rows come from several layers, in their order.
// "File..": text and binary files, the file system, INI, JSON, zip and HTTP.
void InitFileFunctions();
// "DS..": ds_set_precision and ds_exists, then the stack, queue, list, map, secured-map,
// priority and grid built-ins, each kind in its own order.
void InitDSFunctions();
// "Buffers..": creates the buffer locks; the buffer, buffer-file, surface and vertex-buffer rows.
void InitBufferFunctions();
