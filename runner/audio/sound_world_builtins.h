// The listener, emitter and audio-group built-ins.
#pragma once

void SoundWorldBuiltins_AddListenerAndEmitterRows();
void SoundWorldBuiltins_AddGroupRows();
