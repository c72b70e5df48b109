// TextFileWriter: string records and files written from their byte layout, and coded references written word by
// word; the tests and the fuzz seeds share it.
#pragma once

#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"

#include <string>
#include <vector>

typedef std::vector<unsigned char> TextBytes;

//============================================================================
// Records: a six-byte header {bytes, base, bits, reserved}, little-endian, then the body
//============================================================================
inline TextBytes TextRecordRaw (unsigned bytesField, unsigned base, unsigned bits, const TextBytes & body) {
    TextBytes record = { (unsigned char)bytesField, (unsigned char)(bytesField >> 8), (unsigned char)base,
                         (unsigned char)(base >> 8), (unsigned char)bits, 0 };
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

inline TextBytes TextRecordBody (unsigned base, unsigned bits, const TextBytes & body) {
    return TextRecordRaw(6 + (unsigned)body.size(), base, bits, body);
}

// Plain: UTF-16 code units without terminator, base 0, 16 bits. (No wide
// library call: the native fuzz build has 16-bit wide characters that the C
// library does not know.)
inline TextBytes TextRecordPlain (const wchar_t * text) {
    TextBytes body;
    for (; *text; ++text) {
        body.push_back((unsigned char)*text);
        body.push_back((unsigned char)(*text >> 8));
    }
    return TextRecordBody(0, 16, body);
}

// Packed: bits-wide indices, bit i of the stream in bit i % 8 of byte i / 8.
inline TextBytes TextPackBits (unsigned bits, const std::vector<unsigned> & indices) {
    TextBytes body((indices.size() * bits + 7) / 8, 0);
    size_t    bit = 0;
    for (unsigned index : indices) {
        for (unsigned i = 0; i < bits; ++i, ++bit) {
            if ((index >> i) & 1)
                body[bit / 8] |= (unsigned char)(1 << (bit % 8));
        }
    }
    return body;
}

inline TextBytes TextRecordPacked (unsigned base, unsigned bits, const std::vector<unsigned> & indices) {
    return TextRecordBody(base, bits, TextPackBits(bits, indices));
}

// The body enciphered as the string files store it: the key's eight bytes,
// little-endian, pre-mixed to 20 bytes, keying RC4 over the body.
inline TextBytes TextEncipher (u64 key, const TextBytes & body) {
    unsigned char material[8];
    for (unsigned i = 0; i < 8; ++i)
        material[i] = (unsigned char)(key >> (8 * i));
    TArray<u8> premix;
    CptProcessDirect(CPT_ALG_RC4, 0, sizeof(material), material, &premix);
    HCryptKey  cipher = CptKeyCreate(CPT_ALG_RC4, premix.Count(), premix.Data());
    TArray<u8> out;
    CptProcess(cipher, &out, (unsigned)body.size(), body.data());
    HandleClose(cipher);
    return TextBytes(out.begin(), out.end());
}

inline TextBytes TextFileOf (const std::vector<TextBytes> & records) {
    TextBytes file;
    for (const TextBytes & record : records)
        file.insert(file.end(), record.begin(), record.end());
    return file;
}

