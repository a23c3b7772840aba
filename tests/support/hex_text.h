// Texts that the Python reference scripts print as hex ("-" for an empty text), turned back into
// bytes.
#pragma once

#include <string>

inline std::string FromHex(const std::string& hex) {
    std::string out;
    if (hex == "-") return out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}
