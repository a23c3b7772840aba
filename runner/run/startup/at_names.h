// Unpacking of '@' file names: a file of the working folder named a@b@c is moved to a/b/c.
#pragma once

// Moves every plain file of the working folder whose name holds '@' into the folders the name
// spells, creating them. Hidden, read-only and non-regular entries are left alone, and so is a
// name that would leave the working folder (an empty, "." or ".." part, or a folder on the way
// that is a symbolic link).
void Runner_UnpackAtNames();
