// FrameFormWriter: form files for tests and fuzz seeds: UTF-16 profile text, a section per form, a key per control.
// Texts are copied character by character: the native fuzz build's two-byte wchar_t has no C library behind it.
#pragma once

#include <stdint.h>
#include <string>

class CFrameFormWriter {
public:
    CFrameFormWriter () { m_text += (char16_t)0xFEFF; }

    CFrameFormWriter & Form (const wchar_t * name) {
        Append(u"[");
        Append(name);
        Append(u"]\r\n");
        return *this;
    }
    // Any key, the value as written.
    CFrameFormWriter & Key (const wchar_t * key, const wchar_t * value) {
        Append(key);
        Append(u"=");
        Append(value);
        Append(u"\r\n");
        return *this;
    }
    CFrameFormWriter & DefSize (uint32_t width, uint32_t height) {
        Append(u"DefSize=");
        Append(Num(width) + u"," + Num(height));
        Append(u"\r\n");
        return *this;
    }
    CFrameFormWriter & ScaleMode (const wchar_t * mode) { return Key(L"ScaleMode", mode); }
    // x, y, w, h, letters; the default size only when one is given.
    CFrameFormWriter & Control (const wchar_t * name, int32_t x, int32_t y, uint32_t w, uint32_t h,
                                const wchar_t * letters, int64_t defWidth = -1, int64_t defHeight = -1) {
        Append(name);
        Append(u"=");
        Append(Num(x) + u"," + Num(y) + u"," + Num(w) + u"," + Num(h) + u",");
        Append(letters);
        if (defWidth >= 0 || defHeight >= 0)
            Append(u"," + Num(defWidth < 0 ? 0 : defWidth) + u"," + Num(defHeight < 0 ? 0 : defHeight));
        Append(u"\r\n");
        return *this;
    }

    // The file's bytes, little-endian UTF-16 after its byte-order mark.
    std::string Bytes () const {
        std::string bytes;
        for (char16_t c : m_text) {
            bytes += (char)(c & 0xFF);
            bytes += (char)(c >> 8);
        }
        return bytes;
    }

private:
    void Append (const wchar_t * text) {
        for (; *text; ++text)
            m_text += (char16_t)*text;
    }
    void Append (const std::u16string & text) { m_text += text; }
    static std::u16string Num (int64_t value) {
        std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }

    std::u16string m_text;
};
