// A large text the game keeps but seldom reads, held packed with zlib's deflate at its fastest,
// or as it is.
#pragma once

#include <cstddef>
#include <string>

class CPackedText {
  public:
    // Holds the text, packed when asked (and as it is should packing fail).
    CPackedText(std::string text, bool pack);

    size_t Length() const { return m_length; }
    // Appends the text as it was given; false, with nothing appended, when it cannot be
    // unpacked.
    bool AppendTo(std::string& out) const;
    // The text, or empty when it cannot be unpacked.
    std::string Text() const;

  private:
    std::string m_bytes;
    size_t m_length = 0;
    bool m_packed = false;
};
