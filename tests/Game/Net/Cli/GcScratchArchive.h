// GcScratchArchive: an archive of a test's own as the default archive, and archive streams written and read whole.
#pragma once

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "TestUtil.h"

#include <string>

// A stream's bytes read whole from the archive (null: the default one), or
// "<none>" when it has no such stream.
inline std::string ScratchArchiveRead (HArchive archive, FileId id, unsigned stream) {
    HFile file = FileOpenArchive(archive, id, stream, FILE_OPEN_READ, nullptr);
    if (!file)
        return "<none>";
    unsigned     bytes = 0;
    const void * data  = FileRead(file, &bytes);
    std::string  content((const char *)data, bytes);
    FileReadRelease(file, data);
    HandleClose(file);
    return content;
}

class CScratchArchive {
public:
    explicit CScratchArchive (const wchar_t * name) {
        m_folder         = TestScratchFolder(name);
        unsigned error   = 0;
        m_archive        = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        EXPECT_NE(m_archive, nullptr) << "error " << error;
        FileArchiveSetDefault(m_archive);
    }
    ~CScratchArchive () {
        FileArchiveSetDefault(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        TestRemoveTree(m_folder);
    }

    static void Put (FileId id, unsigned stream, const void * data, unsigned bytes) {
        HFile file = FileOpenArchive(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileWrite(file, data, bytes));
        HandleClose(file);
    }
    static void Put (FileId id, const std::string & bytes) { Put(id, 0, bytes.data(), (unsigned)bytes.size()); }
    // The stream's bytes, or "<none>".
    static std::string Get (FileId id, unsigned stream) { return ScratchArchiveRead(nullptr, id, stream); }
    // The folder the archive lives in, for the test's other files.
    const std::wstring & Folder () const { return m_folder; }
    HArchive             Handle () const { return m_archive; }

    CScratchArchive (const CScratchArchive &)             = delete;
    CScratchArchive & operator= (const CScratchArchive &) = delete;

private:
    std::wstring m_folder;
    HArchive     m_archive = nullptr;
};
