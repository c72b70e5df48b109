// CtlTextTest: the static text control: coded texts decoded and decoded again on a language change, plain texts,
// measuring, colours and their redraws.
#include "CtlTestFixture.h"

#include "Engine/Gr/GrModelInt.h"

namespace {

class CtlTextTest : public CtlTextFixture {
protected:
    static FrameId Text (FrameId parent, u32 style, const wchar_t * coded) {
        return FrameCreate(parent, style, 3, CtlTextProc, (void *)coded, nullptr);
    }
    static std::string Get (FrameId id, u32 msgId) {
        TArray<wchar_t> out;
        if (msgId == CTLTEXT_MSG_GET_TEXT)
            CtlTextGetText(id, &out);
        else
            CtlTextGetCodedText(id, &out);
        EXPECT_TRUE(out.Count() && !*out.Top()) << "terminated";
        return out.Count() ? CtlTestNarrow(out.Data()) : "?";
    }
    static std::wstring GetCoded (FrameId id) {
        TArray<wchar_t> out;
        CtlTextGetCodedText(id, &out);
        return std::wstring(out.Data());
    }
    static void FontSetChanged () {
        struct {
            i32 fontSet;
            u32 flag;
        } msg = { 0, 0 };
        FrameMsgBroadcast(FRAME_MSG_FONT_SET, &msg, nullptr);
    }
};

TEST_F(CtlTextTest, ACodedTextIsEmptyUntilItsDecodingArrives) {
    FrameId parent = 0, text = 0;
    const std::wstring coded = TextWordsOfRef(4);
    In([&] {
        parent = Make("parent");
        text   = Text(parent, 0, coded.c_str());
        FrameScripts().names[text] = "text";
        EXPECT_EQ(Get(text, CTLTEXT_MSG_GET_TEXT), "");
        EXPECT_EQ(GetCoded(text), coded);
        EXPECT_EQ(TakeNotes(), "");
    });
    Arrive();
    In([&] {
        EXPECT_EQ(Get(text, CTLTEXT_MSG_GET_TEXT), "four");
        EXPECT_EQ(GetCoded(text), coded) << "the coded text stays";
        EXPECT_EQ(TakeNotes(), "7") << "the parent hears of the decoding";
        // A cached string arrives at once.
        CtlTextSetCodedText(text, TextWordsOfRef(2).c_str());
        EXPECT_EQ(Get(text, CTLTEXT_MSG_GET_TEXT), "two");
        FrameDestroy(parent);
    });
}

TEST_F(CtlTextTest, APlainTextStaysThroughALanguageChangeACodedOneIsDecodedAgain) {
    In([&] {
        FrameId parent = Make("parent");
        FrameId coded  = Text(parent, 0, TextWordsOfRef(1).c_str());
        FrameId plain  = Text(parent, 0, TextWordsOfRef(2).c_str());
        CtlTextSetText(plain, L"plain");
        FrameScripts().names[coded] = "coded";
        FrameScripts().names[plain] = "plain";
        EXPECT_EQ(Get(coded, CTLTEXT_MSG_GET_TEXT), "one");
        EXPECT_EQ(Get(plain, CTLTEXT_MSG_GET_TEXT), "plain");
        EXPECT_EQ(Get(plain, CTLTEXT_MSG_GET_CODED_TEXT), "plain");
        TakeNotes();
        FontSetChanged();
        EXPECT_EQ(TakeNotes(), "7") << "only the coded text decodes again";
        EXPECT_EQ(Get(coded, CTLTEXT_MSG_GET_TEXT), "one");
        EXPECT_EQ(Get(plain, CTLTEXT_MSG_GET_TEXT), "plain");
        EXPECT_EQ(Get(plain, CTLTEXT_MSG_GET_CODED_TEXT), "plain");
        FrameDestroy(parent);
    });
}

TEST_F(CtlTextTest, AnEmptyOneLineControlMeasuresZeroWideAndOneLineHigh) {
    In([&] {
        FrameId oneLine = Text(0, CTLTEXT_STYLE_ONE_LINE, nullptr);
        FrameId plain   = Text(0, 0, nullptr);
        Vec2    size;
        FrameMeasure(oneLine, { 200, 200 }, &size);
        EXPECT_EQ(size.x, 0.0f);
        EXPECT_EQ(size.y, FrameGetFontHeight(oneLine));
        EXPECT_GT(size.y, 0.0f);
        FrameMeasure(plain, { 200, 200 }, &size);
        EXPECT_EQ(size.x, 0.0f);
        EXPECT_EQ(size.y, 0.0f);
        // With a text it measures the text.
        CtlTextSetText(plain, L"abc");
        FrameMeasure(plain, { 200, 200 }, &size);
        Vec2 expected = FrameMeasureText(plain, L"abc", (u32)-1, FrameRectF { 0, 0, 200, 200 }, 0,
                                         FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
        EXPECT_EQ(size.x, expected.x);
        EXPECT_EQ(size.y, expected.y);
        EXPECT_GT(size.x, 0.0f);
        FrameDestroy(oneLine);
        FrameDestroy(plain);
    });
}

TEST_F(CtlTextTest, TheSameColourTwiceClearsTheTextLayerOnce) {
    In([&] {
        FrameId text = Text(0, 0, nullptr);
        CtlTextSetText(text, L"abc");
        FrameSetRect(text, { 10, 10 }, { 100, 20 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        u32 & invalid = FrameLookup(text)->content.m_invalidLayers;
        ASSERT_EQ(invalid, 0u);
        EXPECT_EQ(FrameLookup(text)->content.m_layers[6].Count(), 1u) << "one line of text in layer 6";
        FrameSend(text, CTLTEXT_MSG_SET_COLOR, (void *)(uintptr_t)0xFF112233u, nullptr);
        EXPECT_EQ(invalid, 0x40u);
        EXPECT_EQ(CtlTextGetColor(text), 0xFF112233u);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(invalid, 0u);
        FrameSend(text, CTLTEXT_MSG_SET_COLOR, (void *)(uintptr_t)0xFF112233u, nullptr);
        EXPECT_EQ(invalid, 0u);
        FrameDestroy(text);
    });
}

TEST_F(CtlTextTest, TheModelColourBelongsToTheModelStyleOnly) {
    In([&] {
        FrameId text = Text(0, 0, nullptr);
        EXPECT_ASSERTION(FrameSend(text, CTLTEXT_MSG_SET_MODEL_COLOR, (void *)(uintptr_t)0xFF00FF00u, nullptr),
                         "FrameTestStyles(hdr.frameId, CTLTEXT_STYLE_MODEL)");
        FrameId model = Text(0, CTLTEXT_STYLE_MODEL, nullptr);
        FrameSend(model, CTLTEXT_MSG_SET_MODEL_COLOR, (void *)(uintptr_t)0xFF00FF00u, nullptr);
        EXPECT_ASSERTION(CtlTextSetText(model, nullptr), "text");
        EXPECT_ASSERTION(CtlTextSetCodedText(model, nullptr), "codedText");
        EXPECT_ASSERTION(CtlTextGetText(model, nullptr), "decodedText");
        FrameDestroy(text);
        FrameDestroy(model);
    });
}

TEST_F(CtlTextTest, TheModelStyleColoursTheModelsOfItsDrawnText) {
    In([&] {
        FrameId text = Text(0, CTLTEXT_STYLE_MODEL, nullptr);
        CtlTextSetText(text, L"abc");
        FrameSetRect(text, { 10, 10 }, { 100, 20 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        TArray<HGrModel> & layer = FrameLookup(text)->content.m_layers[6];
        ASSERT_EQ(layer.Count(), 1u);
        auto color = [&layer] { return IGrModelFromHandle(layer[0])->m_submodel[0].color; };
        EXPECT_EQ(color(), 0xFFFFFFFFu) << "the model colour starts white";
        FrameSend(text, CTLTEXT_MSG_SET_MODEL_COLOR, (void *)(uintptr_t)0x8000FF00u, nullptr);
        EXPECT_EQ(color(), 0x8000FF00u) << "the kept model takes the new colour at once";
        EXPECT_EQ(FrameLookup(text)->content.m_invalidLayers, 0u) << "without a rebuild";
        // Drawn again, the new models get it too.
        CtlTextSetText(text, L"abcd");
        FrameContentUpdate(0.016f);
        ASSERT_EQ(layer.Count(), 1u);
        EXPECT_EQ(color(), 0x8000FF00u);
        FrameDestroy(text);
    });
}

}   // namespace
