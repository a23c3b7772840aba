// The audio built-ins that control voices, query sounds and set the global audio state.
#pragma once

// Adds the playback and sound rows to the registry, in their registration order.
void SoundControlBuiltins_AddRows();
