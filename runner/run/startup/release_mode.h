// Release mode: the built-ins whose argument checks a finished game may skip.
#pragma once

// Checks on: the validating handlers; off: their release variants.
void Runner_SetReleaseMode(bool checks);
