// FrameTextDecodeTest: coded strings decoded for a frame's slot arrive as message 58, the newest per slot, never
// at a destroyed frame.
#include "FrameFontTestFixture.h"

#include "Engine/Text/TextTestWorld.h"

namespace {

void DecodeNoDownload (u32) {}

// Language 0 reads files 7401 and 7402 of the scratch archive; strings 0..3 are "zero".."three" in the first,
// which is there from the start; strings 4..7 wait for the second until the test puts it.
class FrameTextDecodeTest : public FrameFontFixture {
protected:
    void SetUp () override {
        FrameFontFixture::SetUp();
        folder         = TestScratchFolder(L"FrameTextDecode");
        unsigned error = 0;
        archive        = FileArchiveOpen((folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(archive, nullptr) << "error " << error;
        FileArchiveSetDefault(archive);
        Put(7401, TextFileOf({ TextRecordPlain(L"zero"), TextRecordPlain(L"one"), TextRecordPlain(L"two"),
                               TextRecordPlain(L"three") }));
        In([] {
            TextSetStringCount(TEXT_STRING_COUNT, nullptr);
            TextSetDownloadFunc(DecodeNoDownload, 4);
            const std::wstring first = TextArchivePath(7401), second = TextArchivePath(7402);
            const wchar_t *    files[2] = { first.c_str(), second.c_str() };
            TextSetStringFiles(0, 2, files);
        });
    }

    // The driven context's text cache holds the archive's files until the context ends.
    void TearDown () override {
        FrameFontFixture::TearDown();
        for (HFile holder : holders)
            HandleClose(holder);
        FileArchiveSetDefault(nullptr);
        if (archive)
            HandleClose(archive);
        TestRemoveTree(folder);
    }

    // Written outside any property context, as the file client writes; then held open and read whole, so that
    // the text cache's next look finds the file there however slowly the machine reads.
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

    // Message 58 as "frame:slot=text".
    static void Listen () {
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_TEXT_DECODED) {
                const FrameTextDecoded * decoded = (const FrameTextDecoded *)data;
                std::string              text;
                for (const wchar_t * c = decoded->text; *c; ++c)
                    text += (char)*c;
                FrameScripts().log.push_back(FrameScriptName(hdr->frameId) + ":" + std::to_string(decoded->slot) +
                                             "=" + text);
                return 1;
            }
            return FrameCallNext(hdr, data, result);
        };
    }

    static std::vector<std::string> Decoded () {
        std::vector<std::string> out;
        for (const std::string & entry : FrameScripts().log) {
            if (entry.find('=') != std::string::npos)
                out.push_back(entry);
        }
        return out;
    }

    std::wstring       folder;
    HArchive           archive = nullptr;
    std::vector<HFile> holders;
};

TEST_F(FrameTextDecodeTest, ANewerDecodeOfASlotReplacesThePendingOne) {
    FrameId a = 0;
    In([&] {
        Listen();
        a = Make("a");
        FrameId b = Make("b");
        FrameDecodeText(a, TextWordsOfRef(5).c_str(), 1);     // waits
        FrameDecodeText(a, TextWordsOfRef(6).c_str(), 2);     // waits, another slot
        FrameDecodeText(b, TextWordsOfRef(7).c_str(), 1);     // waits, another frame
        FrameDecodeText(a, TextWordsOfRef(4).c_str(), 1);     // waits, replaces string 5
        FrameDestroy(b);
        EXPECT_TRUE(Decoded().empty());
        // Cached strings come before the call returns, and replace what was pending.
        FrameDecodeText(a, TextWordsOfRef(2).c_str(), 2);
        EXPECT_EQ(Decoded(), (std::vector<std::string> { "a:2=two" }));
    });
    Put(7402, TextFileOf({ TextRecordPlain(L"four"), TextRecordPlain(L"five"), TextRecordPlain(L"six"),
                                   TextRecordPlain(L"seven") }));
    In([&] {
        TextCacheAge(32);
        EXPECT_EQ(Decoded(), (std::vector<std::string> { "a:2=two", "a:1=four" }));
        FrameDestroy(a);
    });
}

} // namespace
