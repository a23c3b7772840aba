// The skeleton_* and draw_skeleton* built-ins.
#pragma once

// Adds the rows to the resource group.
void SkeletonBuiltins_AddRows();
