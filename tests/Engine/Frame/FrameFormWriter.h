// FrameFormWriter: form files for tests and fuzz seeds: UTF-16 profile text, a section per form, a key per control.
#pragma once

#include <stdint.h>
#include <string>

class CFrameFormWriter {
public:
    CFrameFormWriter () { m_text += (wchar_t)0xFEFF; }

    CFrameFormWriter & Form (const std::wstring & name) {
        m_text += L"[" + name + L"]\r\n";
        return *this;
    }
    // Any key, the value as written.
    CFrameFormWriter & Key (const std::wstring & key, const std::wstring & value) {
        m_text += key + L"=" + value + L"\r\n";
        return *this;
    }
    CFrameFormWriter & DefSize (uint32_t width, uint32_t height) {
        return Key(L"DefSize", Num(width) + L"," + Num(height));
    }
    CFrameFormWriter & ScaleMode (const std::wstring & mode) { return Key(L"ScaleMode", mode); }
    // x, y, w, h, letters; the default size only when one is given.
    CFrameFormWriter & Control (const std::wstring & name, int32_t x, int32_t y, uint32_t w, uint32_t h,
                                const std::wstring & letters, int64_t defWidth = -1, int64_t defHeight = -1) {
        std::wstring value = Num(x) + L"," + Num(y) + L"," + Num(w) + L"," + Num(h) + L"," + letters;
        if (defWidth >= 0 || defHeight >= 0)
            value += L"," + Num(defWidth < 0 ? 0 : defWidth) + L"," + Num(defHeight < 0 ? 0 : defHeight);
        return Key(name, value);
    }

    // The file's bytes, little-endian UTF-16 after its byte-order mark.
    std::string Bytes () const {
        std::string bytes;
        for (wchar_t c : m_text) {
            bytes += (char)((uint32_t)c & 0xFF);
            bytes += (char)(((uint32_t)c >> 8) & 0xFF);
        }
        return bytes;
    }

private:
    static std::wstring Num (int64_t value) {
        std::string  digits = std::to_string(value);
        return std::wstring(digits.begin(), digits.end());
    }

    std::wstring m_text;
};
