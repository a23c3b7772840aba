// Reads a data-file description (the text format of mkdata) into a writer.
#pragma once

#include <iosfwd>
#include <string>

namespace datafile {

class DataFileWriter;

// False with "line N: ..." in `error` when a statement cannot be read.
bool Description_Read(std::istream& in, DataFileWriter& writer, std::string& error);

} // namespace datafile
