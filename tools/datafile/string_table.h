// The data file's strings: each text once, numbered in the order first entered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/datafile/chunk_buffer.h"

namespace datafile {

class StringTable {
  public:
    // The text's index in the string chunk; an existing text keeps its index.
    uint32_t Intern(std::string_view text);
    uint32_t Count() const { return uint32_t(m_texts.size()); }
    const std::string& Text(uint32_t index) const { return m_texts[index]; }
    // Where the string chunk put the text's first character.
    void SetPlace(uint32_t index, Place place) { m_places[index] = place; }
    Place PlaceOf(uint32_t index) const { return m_places[index]; }

  private:
    std::vector<std::string> m_texts;
    std::vector<Place> m_places;
    std::unordered_map<std::string, uint32_t> m_index;
};

} // namespace datafile
