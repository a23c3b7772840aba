// The script built-ins of the resource group.
#pragma once

// Adds script_execute, script_execute_ext, script_exists and script_get_name.
void ScriptBuiltins_AddRows();
