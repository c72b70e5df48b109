// FrameTextDecodeTest: coded strings decoded for a frame's slot arrive as message 58, the newest per slot, never
// at a destroyed frame.
#include "FrameFontTestFixture.h"

#include "FrameStringFiles.h"

#include <memory>

namespace {

// Language 0 reads files 7401 and 7402 of the scratch archive.
class FrameTextDecodeTest : public FrameFontFixture {
protected:
    void SetUp () override {
        FrameFontFixture::SetUp();
        strings = std::make_unique<CFrameStringFiles>(L"FrameTextDecode", 7401);
        In([this] { strings->Use(); });
    }
    void TearDown () override {
        FrameFontFixture::TearDown();
        strings.reset();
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

    std::unique_ptr<CFrameStringFiles> strings;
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
    strings->Put(strings->Second(), TextFileOf({ TextRecordPlain(L"four"), TextRecordPlain(L"five"),
                                                 TextRecordPlain(L"six"), TextRecordPlain(L"seven") }));
    In([&] {
        TextCacheAge(32);
        EXPECT_EQ(Decoded(), (std::vector<std::string> { "a:2=two", "a:1=four" }));
        FrameDestroy(a);
    });
}

} // namespace
