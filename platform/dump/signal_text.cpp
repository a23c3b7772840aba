// SignalText: appends into a fixed buffer; a full buffer is written out and reused.
#include "platform/dump/signal_text.h"

#include <unistd.h>

// Turns strings and numbers into characters on the stack and gathers them in the member buffer.
// The number methods build a terminated string and pass it to Add, the one place that stores
// characters and checks for room. Add flushes only when a further character finds the buffer full,
// so the last text stays there until the caller calls Flush. A null string adds nothing.
SignalText& SignalText::Add(const char* text) {
    for (; text && *text; ++text) {
        if (m_length == sizeof m_text) Flush();
        m_text[m_length++] = *text;
    }
    return *this;
}

SignalText& SignalText::AddUnsigned(uint64_t value) {
    // The largest 64-bit value has 20 decimal digits; one more place holds the terminator.
    char digits[21];
    int count = 0;
    // Digits come out lowest first and are reversed below: 305 gives 5, 0, 3. The test at the end
    // lets zero still give one digit.
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    char text[21];
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = '\0';
    return Add(text);
}

SignalText& SignalText::AddHex(uint64_t value, int width) {
    char digits[17];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value);
    // Zeros added here lead after the reversal: 0x2a with width 4 is stored as a, 2, 0, 0 and
    // reads 002a. Widths above 16 count as 16, the room there is.
    while (count < width && count < 16)
        digits[count++] = '0';
    char text[17];
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = '\0';
    return Add(text);
}

void SignalText::Flush() {
    size_t done = 0;
    while (done < m_length) {
        const ssize_t written = write(m_fd, m_text + done, m_length - done);
        // A failed write ends the loop, and the unwritten rest is dropped.
        if (written <= 0) break;
        done += size_t(written);
    }
    // Reset even after a failure, because Add relies on an empty buffer after a flush.
    m_length = 0;
}
