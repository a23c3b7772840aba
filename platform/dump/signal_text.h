// Text built in a fixed buffer without allocation, for output from signal handlers.
#pragma once

#include <cstddef>
#include <cstdint>

class SignalText {
  public:
    // The text goes to the descriptor.
    explicit SignalText(int fd) : m_fd(fd) {}
    SignalText& Add(const char* text);
    SignalText& AddUnsigned(uint64_t value);
    // Lower-case hexadecimal, zero-padded to at least width digits.
    SignalText& AddHex(uint64_t value, int width);
    // Writes the text to the descriptor and empties the buffer.
    void Flush();

  private:
    int m_fd;
    char m_text[1024];
    size_t m_length = 0;
};
