// Reads a data-file description (the text format of mkdata) into a writer.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

// A file that must stand beside the built data file under `name` (a streamed sound).
struct CompanionFile {
    std::string source;
    std::string name;
};

// Where a description's files are: relative file names are taken from `folder` (empty: the
// working directory). Reading fills `companions`.
struct DescriptionFiles {
    std::string folder;
    std::vector<CompanionFile> companions;
};

// False with "line N: ..." in `error` when a statement cannot be read.
bool Description_Read(std::istream& in, DataFileWriter& writer, std::string& error);
bool Description_Read(std::istream& in, DataFileWriter& writer, DescriptionFiles& files,
                      std::string& error);

} // namespace datafile
