// TestUtil: helpers shared by the test executables: assertion checks, scratch folders, log capture.
#pragma once

#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"
#include "Base/Rtl/Log.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

// A death-test regex that matches a text literally.
inline std::string TestRegexEscape (const std::string & text) {
    std::string out;
    for (char c : text) {
        if (strchr("\\^$.|?*+()[]{}", c))
            out += '\\';
        out += c;
    }
    return out;
}

// The death-test pattern of a failed assertion with the given text.
inline std::string AssertionPattern (const char * text) {
    return "Assertion: " + TestRegexEscape(text);
}

// Failed assertions on the test's own thread throw (TestMain switches the
// crash reporter's test mode on), so EXPECT_ASSERTION runs stmt in this
// process and checks that an assertion whose text starts with text failed.
// Use EXPECT_ASSERTION_DEATH, which runs stmt in a child process that the
// assertion ends, when the throw could not reach the test or would leave the
// process broken for the checks and tests after it:
// - the assertion fails on another thread, or in a procedure the system or
//   a dispatcher calls back (window, timer, idle and completion procedures,
//   event turns): the exception must not unwind through their code;
// - it fails while a lock is held, with an operation half done, or with
//   something left open that the exit routines refuse, unless the test
//   restores the state itself;
// - a destructor or noexcept function is on the way (the throw would end the
//   process there);
// - the test depends on state a fresh process has (earlier tests of the same
//   executable may have changed it);
// - the process's ending is what is tested: the crash reporter itself, and
//   one test per kind of fatal path.
// A death test's child runs without the throw, as the product does; there
// the in-process checks before the dying statement are skipped, so that it
// sees the state it always saw.
inline bool g_testDeathChild;

inline ::testing::AssertionResult TestAssertionFailed (bool failed, const std::string & expression,
                                                       const char * stmt, const char * text) {
    if (!failed)
        return ::testing::AssertionFailure() << "no assertion failed in: " << stmt;
    if (expression.compare(0, strlen(text), text) != 0)
        return ::testing::AssertionFailure() << "assertion \"" << expression << "\" failed in: " << stmt
                                             << "\nexpected one starting with \"" << text << "\"";
    return ::testing::AssertionSuccess();
}

#define EXPECT_ASSERTION(stmt, text)                                                      \
    do {                                                                                   \
        if (g_testDeathChild)                                                              \
            break;                                                                         \
        bool        testFailed_ = false;                                                  \
        std::string testExpression_;                                                      \
        try {                                                                              \
            stmt;                                                                          \
        }                                                                                  \
        catch (const EdAssertionForTest & failure) {                                      \
            testFailed_     = true;                                                       \
            testExpression_ = failure.expression;                                         \
        }                                                                                  \
        EXPECT_TRUE(TestAssertionFailed(testFailed_, testExpression_, #stmt, (text)));    \
    } while (0)

#define EXPECT_ASSERTION_DEATH(stmt, text) EXPECT_EXIT(stmt, ::testing::ExitedWithCode(1), AssertionPattern(text))

// Removes a scratch folder and everything below it, read-only files included.
inline void TestRemoveTree (const std::wstring & path) {
    WIN32_FIND_DATAW data;
    HANDLE           find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                TestRemoveTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// The working folder, however long the path to the checkout is.
inline std::wstring TestCurrentFolder () {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW((DWORD)folder.size(), folder.data()));
    return folder;
}

// The same in the ANSI code page, for the tests that work with narrow paths.
inline std::string TestCurrentFolderA () {
    std::string folder(GetCurrentDirectoryA(0, nullptr), '\0');
    folder.resize(GetCurrentDirectoryA((DWORD)folder.size(), folder.data()));
    return folder;
}

// A fresh, empty scratch folder of that name under the working folder.
inline std::wstring TestScratchFolder (const wchar_t * name) {
    std::wstring root = TestCurrentFolder() + L"\\" + name;
    TestRemoveTree(root);
    CreateDirectoryW(root.c_str(), nullptr);
    return root;
}

// The whole content of a file, empty when it cannot be read.
inline std::string TestReadFile (const std::wstring & path) {
    std::string bytes;
    if (FILE * file = _wfopen(path.c_str(), L"rb")) {
        char   buffer[4096];
        size_t read;
        while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.append(buffer, read);
        fclose(file);
    }
    return bytes;
}

// The lines logged while it lives: {severity, text}.
typedef std::pair<int, std::wstring> TestLogLine;

class CTestLogCapture {
public:
    CTestLogCapture () : m_reader(LogQueueCreate(0)) {}
    ~CTestLogCapture () { LogQueueDestroy(m_reader); }
    CTestLogCapture (const CTestLogCapture &) = delete;
    CTestLogCapture & operator= (const CTestLogCapture &) = delete;

    // The lines logged since the last call.
    std::vector<TestLogLine> Lines () {
        std::vector<TestLogLine> lines;
        int severity;
        while (const wchar_t * text = LogQueueRead(m_reader, &severity))
            lines.push_back({ severity, text });
        return lines;
    }

    // How many lines logged so far contain the text.
    int Count (const wchar_t * text) {
        for (const TestLogLine & line : Lines())
            m_seen.push_back(line.second);
        int count = 0;
        for (const std::wstring & line : m_seen)
            count += line.find(text) != std::wstring::npos;
        return count;
    }

private:
    LogQueue *                m_reader;
    std::vector<std::wstring> m_seen;
};
