// The global object: the object behind `global`, made by the loader (null until then).
#pragma once

class VVObjectBase;

extern VVObjectBase* g_GlobalObject;
// The global-scope object: the global object once the loader has made it.
extern VVObjectBase* g_GlobalScope;
