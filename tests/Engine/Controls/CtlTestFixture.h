// CtlTestFixture: the frame system with a built-in font and string files in a scratch archive, fed with the
// player's input as platform records through the event engine.
#pragma once

#include "Engine/Frame/FrameRouteTestFixture.h"
#include "Engine/Frame/FrameStringFiles.h"

#include "Engine/Controls/Ctl.h"

#include <memory>

inline std::string CtlTestNarrow (const wchar_t * text) {
    std::string out;
    for (; *text; ++text)
        out += (char)*text;
    return out;
}

// Language 0 reads files 7411 and 7412: strings 0..3 ("zero".."three") from the start, strings 4..7
// ("four".."seven") once Arrive() puts the second.
class CtlTextFixture : public FrameRouteTest {
protected:
    void SetUp () override {
        FrameRouteTest::SetUp();
        strings = std::make_unique<CFrameStringFiles>(L"CtlText", 7411);
        In([this] {
            strings->Use();
            // One unit per pixel and a font 10 units high.
            FrameFontResetForTest();
            FrameTextResetForTest();
            FrameComputeMetrics(WINDOW_W, WINDOW_H, 1.0f);
            FrameFontInitialize(0, 0, 0, 0, Coord2u { 10, 10 }, 0, nullptr, nullptr, 0);
        });
    }

    void TearDown () override {
        In([] {
            FrameFontResetForTest();
            FrameTextResetForTest();
        });
        FrameRouteTest::TearDown();
        strings.reset();
    }

    // The second string file arrives; the decodes waiting for it end at the next cache pass.
    void Arrive () {
        strings->Put(strings->Second(), TextFileOf({ TextRecordPlain(L"four"), TextRecordPlain(L"f_ive"),
                                                     TextRecordPlain(L"six"), TextRecordPlain(L"seven") }));
        In([] { TextCacheAge(32); });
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

    std::unique_ptr<CFrameStringFiles> strings;
};
