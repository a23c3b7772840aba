// The mapping lines built into the program, parsed before any other source.
#pragma once

extern const char kBuiltinMappings[];
