// CtlTestFixture: the frame system with a built-in font, string files in a scratch archive, and the mouse and key
// messages as the routing hands them to a frame.
#pragma once

#include "Engine/Frame/FrameFontTestFixture.h"

#include "Base/Os/Win32/OsInput.h"
#include "Engine/Controls/Ctl.h"
#include "Engine/Text/TextTestWorld.h"

inline void CtlTestNoDownload (u32) {}

inline std::string CtlTestNarrow (const wchar_t * text) {
    std::string out;
    for (; *text; ++text)
        out += (char)*text;
    return out;
}

// Language 0 reads files 7411 and 7412; strings 0..3 ("zero".."three") are in the first from the start, strings
// 4..7 ("four".."seven") wait for the second until Arrive() puts it.
class CtlTextFixture : public FrameFontFixture {
protected:
    void SetUp () override {
        FrameFontFixture::SetUp();
        folder         = TestScratchFolder(L"CtlText");
        unsigned error = 0;
        archive        = FileArchiveOpen((folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(archive, nullptr) << "error " << error;
        FileArchiveSetDefault(archive);
        Put(7411, TextFileOf({ TextRecordPlain(L"zero"), TextRecordPlain(L"one"), TextRecordPlain(L"two"),
                               TextRecordPlain(L"three") }));
        In([] {
            TextSetStringCount(TEXT_STRING_COUNT, nullptr);
            TextSetDownloadFunc(CtlTestNoDownload, 4);
            const std::wstring first = TextArchivePath(7411), second = TextArchivePath(7412);
            const wchar_t *    files[2] = { first.c_str(), second.c_str() };
            TextSetStringFiles(0, 2, files);
            // One unit per pixel and a font 10 units high.
            FrameFontFixture::Register(0, 0, 0, 10);
        });
    }

    void TearDown () override {
        FrameFontFixture::TearDown();
        for (HFile holder : holders)
            HandleClose(holder);
        FileArchiveSetDefault(nullptr);
        if (archive)
            HandleClose(archive);
        TestRemoveTree(folder);
    }

    // The second string file arrives; the decodes waiting for it end at the next cache pass.
    void Arrive () {
        Put(7412, TextFileOf({ TextRecordPlain(L"four"), TextRecordPlain(L"f_ive"), TextRecordPlain(L"six"),
                               TextRecordPlain(L"seven") }));
        In([] { TextCacheAge(32); });
    }

    void Put (FileId id, const TextBytes & bytes) {
        HFile file = FileOpenArchive(nullptr, id, 0, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
        HandleClose(file);
        HFile holder = FileOpenArchive(nullptr, id, 0, FILE_OPEN_READ, nullptr);
        ASSERT_NE(holder, nullptr);
        unsigned     read = 0;
        const void * data = FileRead(holder, &read);
        EXPECT_EQ(read, (unsigned)bytes.size());
        FileReadRelease(holder, data);
        holders.push_back(holder);
    }

    // The controls' notifications (7 and up) that reach the parent, a scripted frame of class 0.
    static std::string TakeNotes () {
        std::string out;
        for (const std::string & entry : FrameScripts().log) {
            size_t at = entry.find(":49/");
            if (at != std::string::npos && std::stoi(entry.substr(at + 4)) >= FRAME_NOTIFY_EX)
                out += (out.empty() ? "" : " ") + entry.substr(at + 4);
        }
        FrameScripts().log.clear();
        return out;
    }

    static void Mouse (FrameId frameId, u32 msgId, u32 over, u32 buttons) {
        FrameMouseMsg msg = { 0, 0, 1, 1, over, buttons, 0 };
        FrameMsgDispatch(FrameLookup(frameId), msgId, &msg, nullptr);
    }

    std::wstring       folder;
    HArchive           archive = nullptr;
    std::vector<HFile> holders;
};
