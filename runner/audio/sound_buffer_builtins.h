// The buffer-sound, play-queue, stream and sync-group built-ins.
#pragma once

void SoundBufferBuiltins_AddBufferRows();
void SoundBufferBuiltins_AddSyncAndStreamRows();
