// The data file's strings: each text once, numbered in the order first entered.
#include "tools/datafile/string_table.h"

namespace datafile {

uint32_t StringTable::Intern(std::string_view text) {
    auto [it, added] = m_index.try_emplace(std::string(text), Count());
    if (added) {
        m_texts.emplace_back(text);
        m_places.emplace_back();
    }
    return it->second;
}

} // namespace datafile
