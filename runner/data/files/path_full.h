// Path arithmetic of the file layer: full paths folded without touching the disk, and
// containment of one path in a folder.
#pragma once

#include <cstddef>
#include <string>

// The absolute path of a name resolved against an absolute base folder: '\' counts as a
// separator, empty and "." components are dropped and ".." removes the component before it
// (never above the root). A trailing separator of the name is kept.
std::string Path_MakeFull(const std::string& base, const char* name);
// When the path lies in the folder (the folder itself included, a trailing separator of the
// folder ignored), the offset in the path where the part below it starts, at a separator or at
// the end; std::string::npos otherwise or for an empty folder.
size_t Path_Below(const std::string& path, const std::string& folder);
