// Fused handlers: runs of instructions that one prepared handler runs as a single step.
#pragma once

#include "runner/code/interpreter/vm_context.h"
#include "runner/code/interpreter/vm_verify.h"

// The fused handler for the run of instructions that starts at byte `at`, or null when none
// fits. Every instruction of the run must be one a checked path reaches.
VMOpHandler VM_FusedHandler(const uint8_t* code, uint32_t at, uint32_t length, const VMStackShapes& shapes);
