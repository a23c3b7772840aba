/*
 * Packs a string with zlib as it is built and unpacks it on each request. The length before
 * packing is kept beside the bytes, since unpacking needs it to size its buffer.
 */
#include "game/saves/packed_text.h"

#include <utility>

#include <zlib.h>

CPackedText::CPackedText(std::string text, bool pack) : m_length(text.size()) {
    if (pack && !text.empty()) {
        uLongf size = compressBound(uLong(text.size()));
        std::string packed(size, '\0');
        // compressBound gave the worst-case size, so the output fits; compress2 then sets `size`
        // to the bytes really written, and the string is cut to that.
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                      reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()),
                      Z_BEST_SPEED) == Z_OK) {
            packed.resize(size);
            packed.shrink_to_fit();
            m_bytes = std::move(packed);
            m_packed = true;
            return;
        }
    }
    m_bytes = std::move(text);
}

bool CPackedText::AppendTo(std::string& out) const {
    if (!m_packed) {
        out += m_bytes;
        return true;
    }
    const size_t at = out.size();
    out.resize(at + m_length);
    uLongf size = uLongf(m_length);
    const bool unpacked = uncompress(reinterpret_cast<Bytef*>(out.data() + at), &size,
                                     reinterpret_cast<const Bytef*>(m_bytes.data()),
                                     uLong(m_bytes.size())) == Z_OK &&
                          size == m_length;
    // A failed or short unpacking drops the added bytes, so the caller's earlier text stays as it
    // was.
    if (!unpacked) out.resize(at);
    return unpacked;
}

std::string CPackedText::Text() const {
    std::string text;
    AppendTo(text);
    return text;
}
