// The collision query, instance counting and motion built-ins.
#pragma once

// Adds their rows to the built-in table.
void CollisionBuiltins_AddRows();
