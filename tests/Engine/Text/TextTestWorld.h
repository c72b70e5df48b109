// TextTestWorld: a scratch archive as the default one, a text context of the test's own, string files for
// its languages and the results of decoding.
#pragma once

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "TextFileWriter.h"
#include "TestUtil.h"

#include <string>
#include <vector>

inline TextBytes TextRecordPlain (const std::wstring & text) {
    return TextRecordPlain(text.c_str());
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

// A reference to the id, keyed when key is not 0; a key is read only when it
// spans two words at least, so keys below 0x7F00 cannot be written.
inline std::wstring TextWordsOfRef (u32 id, u64 key = 0) {
    std::wstring words = TextWordsOfValue(id);
    if (key >= 0x7F00)
        words += TextWordsOfValue(key);
    return words;
}

//============================================================================
// The scratch archive, the default archive while it lives.
//============================================================================
class CTextArchive {
public:
    explicit CTextArchive (const wchar_t * name) {
        m_folder       = TestScratchFolder(name);
        unsigned error = 0;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        EXPECT_NE(m_archive, nullptr) << "error " << error;
        FileArchiveSetDefault(m_archive);
    }
    // A text cache holds the archive's files until its context ends: end that first.
    virtual ~CTextArchive () {
        for (HFile holder : m_holders)
            HandleClose(holder);
        FileArchiveSetDefault(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        TestRemoveTree(m_folder);
    }
    CTextArchive (const CTextArchive &)             = delete;
    CTextArchive & operator= (const CTextArchive &) = delete;

    // Written outside any property context, as archive writes are made by
    // the file client. The test then holds the stream open and read whole: a
    // later open shares the read content, so the cache finds the file
    // arrived at its next look however slowly the machine reads.
    virtual void Put (FileId id, const TextBytes & bytes) {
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
    }

private:
    std::wstring        m_folder;
    HArchive            m_archive = nullptr;
    std::vector<HFile>  m_holders;
    std::vector<FileId> m_heldIds;
};

//============================================================================
// The scratch archive with a property context holding a fresh text context,
// current while the fixture lives.
//============================================================================
class CTextScratch : public CTextArchive {
public:
    explicit CTextScratch (const wchar_t * name) : CTextArchive(name) {
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
    }
    ~CTextScratch () override {
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    void Put (FileId id, const TextBytes & bytes) override {
        PropContextSet(nullptr);
        CTextArchive::Put(id, bytes);
        PropContextSet(m_context);
    }

private:
    PropContext * m_context = nullptr;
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

// A language's string files are the archive's firstFileId, firstFileId + 1, ...
inline void TextUseStringFiles (unsigned language, FileId firstFileId, unsigned count) {
    std::vector<std::wstring>    paths;
    std::vector<const wchar_t *> pointers;
    for (unsigned n = 0; n < count; ++n)
        paths.push_back(TextArchivePath(firstFileId + n));
    for (const std::wstring & path : paths)
        pointers.push_back(path.c_str());
    TextSetStringFiles(language, count, pointers.data());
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
        TextUseStringFiles(language, firstFileId, count);
    }
};
