// tileset_get_info and tileset_get_name.
#pragma once

void Tileset_RegisterBuiltins();
