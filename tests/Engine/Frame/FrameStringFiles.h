// FrameStringFiles: coded strings for frame tests: language 0 reads two string files of a scratch archive, the
// first there from the start, the second when the test puts it.
#pragma once

#include "Engine/Text/TextTestWorld.h"

inline void FrameStringFilesNoDownload (u32) {}

// Strings 0..3 ("zero".."three") are in the first file from the start; strings 4..7 wait for the second until the
// test puts it (Put(Second(), ...)). The driven context's text cache holds the archive's files until the context
// ends, so this ends after the frame system's fixture.
class CFrameStringFiles : public CTextArchive {
public:
    CFrameStringFiles (const wchar_t * name, FileId first) : CTextArchive(name), m_first(first) {
        Put(first, TextFileOf({ TextRecordPlain(L"zero"), TextRecordPlain(L"one"), TextRecordPlain(L"two"),
                                TextRecordPlain(L"three") }));
    }

    // Inside the driven context.
    void Use () const {
        TextSetStringCount(TEXT_STRING_COUNT, nullptr);
        TextSetDownloadFunc(FrameStringFilesNoDownload, TEXT_TEST_PER_FILE);
        TextUseStringFiles(0, m_first, 2);
    }

    FileId Second () const { return m_first + 1; }

private:
    FileId m_first;
};
