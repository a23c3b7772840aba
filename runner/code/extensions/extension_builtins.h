// The built-ins that reach native extensions: package queries and external library calls.
#pragma once

// extension_exists .. extension_get_option_value.
void ExtensionBuiltins_AddRows();
// external_define, external_call and external_free.
void ExternalBuiltins_AddRows();
