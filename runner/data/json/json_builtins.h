// The JSON built-ins of the "File.." group.
#pragma once

// Adds json_encode, json_decode, json_stringify and json_parse.
void JsonBuiltins_Register();
