// The layer script instance: the self of layer scripts given as script indices. Its existence
// also switches the draw-family event dispatch to its layer-aware path.
#pragma once

class CInstance;

// The instance, or null while there is none.
CInstance* LayerScriptInstance_Get();
// The instance, made when missing (at (0, 0), id 0, of the runner's internal object).
CInstance* LayerScriptInstance_Ensure();
// Forgets the instance: deleted at once while the collector is off, else left to it.
void LayerScriptInstance_Drop();
