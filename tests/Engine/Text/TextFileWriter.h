// TextFileWriter: string records and files written from their byte layout, coded references written word by word,
// a scratch archive as the default one and a text context of the test's own.
#pragma once

#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "TestUtil.h"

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

// Plain: UTF-16 code units without terminator, base 0, 16 bits.
inline TextBytes TextRecordPlain (const std::wstring & text) {
    TextBytes body;
    for (wchar_t unit : text) {
        body.push_back((unsigned char)unit);
        body.push_back((unsigned char)(unit >> 8));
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

//============================================================================
// Coded references, word by word: a value is base 0x7F00, most significant
// digit first, each digit 0x100 + d and all but the last with bit 0x8000.
//============================================================================
inline std::wstring TextWordsOfValue (u64 value) {
    std::wstring digits;
    do {
        digits.insert(digits.begin(), (wchar_t)(0x100 + value % 0x7F00));
        value /= 0x7F00;
    } while (value);
    for (size_t i = 0; i + 1 < digits.size(); ++i)
        digits[i] = (wchar_t)(digits[i] | 0x8000);
    return digits;
}

// A reference to the id, keyed when key is not 0 (a key needs two words at least).
inline std::wstring TextWordsOfRef (u32 id, u64 key = 0) {
    std::wstring words = TextWordsOfValue(id);
    if (key) {
        std::wstring keyWords = TextWordsOfValue(key);
        EXPECT_GE(keyWords.size(), 2u) << "a key must span two words";
        words += keyWords;
    }
    return words;
}

//============================================================================
// The scratch archive (the default archive while it lives) and a property
// context with a fresh text context, current while the fixture lives.
//============================================================================
class CTextScratch {
public:
    explicit CTextScratch (const wchar_t * name) {
        m_folder       = TestScratchFolder(name);
        unsigned error = 0;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        EXPECT_NE(m_archive, nullptr) << "error " << error;
        FileArchiveSetDefault(m_archive);
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
    }
    ~CTextScratch () {
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        for (HFile holder : m_holders)
            HandleClose(holder);
        FileArchiveSetDefault(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        TestRemoveTree(m_folder);
    }
    CTextScratch (const CTextScratch &)             = delete;
    CTextScratch & operator= (const CTextScratch &) = delete;

    // Outside the property context, as archive writes are made by the file
    // client. The test then holds the stream open and read whole: a later
    // open shares the read content, so the cache finds the file arrived at
    // its next look however slowly the machine reads.
    void Put (FileId id, const TextBytes & bytes) {
        PropContextSet(nullptr);
        for (size_t i = 0; i < m_holders.size(); ++i) {
            if (m_heldIds[i] == id) {
                HandleClose(m_holders[i]);
                m_holders.erase(m_holders.begin() + i);
                m_heldIds.erase(m_heldIds.begin() + i);
                break;
            }
        }
        HFile file = FileOpenArchive(nullptr, id, 0, FILE_OPEN_WRITE, nullptr);
        EXPECT_NE(file, nullptr);
        if (file) {
            EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
            HandleClose(file);
        }
        HFile holder = FileOpenArchive(nullptr, id, 0, FILE_OPEN_READ, nullptr);
        EXPECT_NE(holder, nullptr);
        if (holder) {
            unsigned     read = 0;
            const void * data = FileRead(holder, &read);
            EXPECT_EQ(read, (unsigned)bytes.size());
            FileReadRelease(holder, data);
            m_holders.push_back(holder);
            m_heldIds.push_back(id);
        }
        PropContextSet(m_context);
    }

private:
    std::wstring        m_folder;
    HArchive            m_archive = nullptr;
    PropContext *       m_context = nullptr;
    std::vector<HFile>  m_holders;
    std::vector<FileId> m_heldIds;
};

// The archive path of a file id, as the string-file tables give it.
inline std::wstring TextArchivePath (FileId id) {
    wchar_t path[3];
    EXPECT_TRUE(MakeArchiveFilePath(id, path));
    return std::wstring(path);
}

//============================================================================
// Decoding under test: results gathered per parameter, downloads recorded.
//============================================================================
struct TextResults {
    std::vector<std::wstring> texts;
};

inline void TextCollectResult (void * param, const wchar_t * text) {
    ((TextResults *)param)->texts.push_back(text);
}

inline std::vector<u32> g_textDownloads;

inline void TextRecordDownload (u32 archiveFileId) {
    g_textDownloads.push_back(archiveFileId);
}

// Strings per file of the test worlds: small, so that a file holds few records.
#define TEXT_TEST_PER_FILE 4u

// A scratch archive and text context whose languages get string files with
// ids firstFileId, firstFileId + 1, ...
class CTextWorld : public CTextScratch {
public:
    explicit CTextWorld (const wchar_t * name) : CTextScratch(name) {
        g_textDownloads.clear();
        TextSetStringCount(TEXT_STRING_COUNT, nullptr);
        TextSetDownloadFunc(TextRecordDownload, TEXT_TEST_PER_FILE);
    }

    void Files (unsigned language, FileId firstFileId, unsigned count) {
        std::vector<std::wstring>    paths;
        std::vector<const wchar_t *> pointers;
        for (unsigned n = 0; n < count; ++n)
            paths.push_back(TextArchivePath(firstFileId + n));
        for (const std::wstring & path : paths)
            pointers.push_back(path.c_str());
        TextSetStringFiles(language, count, pointers.data());
    }
};
