// CtlMarkupWriter: markup texts in the byte layout of the markup walker's fuzz target: a header of the walk's
// sizes, then the text in UTF-16 little-endian.
#pragma once

#include <stdint.h>
#include <string>

// Header bytes: the width in units of 2, the height in units of 4, the images the control holds (low two bits)
// and the width of a character less one (low three bits).
enum { CTL_MARKUP_FUZZ_HEADER = 4 };

class CCtlMarkupWriter {
public:
    CCtlMarkupWriter (uint8_t width, uint8_t height, uint8_t images, uint8_t charWidth) {
        m_bytes += (char)width;
        m_bytes += (char)height;
        m_bytes += (char)images;
        m_bytes += (char)charWidth;
    }
    CCtlMarkupWriter & Text (const wchar_t * text) {
        for (; *text; ++text) {
            m_bytes += (char)((uint16_t)*text & 0xFF);
            m_bytes += (char)((uint16_t)*text >> 8);
        }
        return *this;
    }
    const std::string & Bytes () const { return m_bytes; }

private:
    std::string m_bytes;
};
