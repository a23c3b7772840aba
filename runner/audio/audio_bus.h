// The main audio bus as scripts see it: a struct that lives for the whole run.
#pragma once

class VVObjectBase;

// The main bus's struct, made on first use and kept alive as a collector root.
VVObjectBase* Audio_GetMainBus();
