// TestUtil: helpers shared by the test executables: assertion death-test patterns and scratch folders.
#pragma once

#include <gtest/gtest.h>
#include <string.h>
#include <string>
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

#define EXPECT_ASSERTION(stmt, text) EXPECT_EXIT(stmt, ::testing::ExitedWithCode(1), AssertionPattern(text))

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
