// The built-in mapping database: one line per controller in the format of the mapping files.
#include "runner/input/gamepad_mapping_db.h"

const char kBuiltinMappings[] =
    "# Windows\n"
    "03000000000f00000100000000000000,NES Controller,a:b1,b:b0,back:b2,dpdown:+a1,dpleft:-a0,"
    "dpright:+a0,dpup:-a1,start:b3,platform:Windows,\n";
