// FrameFormTest: forms loaded from files of a scratch archive and given by code place the children they name.
#include "FrameFormWriter.h"
#include "FrameTestFixture.h"

#include "Base/Rtl/Hash.h"
#include "Engine/Frame/FrameForTest.h"
#include "Engine/Text/TextTestWorld.h"

#include <algorithm>
#include <math.h>
#include <memory>

namespace {

// Two control names, and two form names, whose hashes are equal although the names differ.
const wchar_t * const kSameHashA = L"Ctl14126";
const wchar_t * const kSameHashB = L"Ctl240982";
const wchar_t * const kSameHashC = L"Ctl82509";
const wchar_t * const kSameHashD = L"Ctl232841";

// Where a child sits in its parent, as a form designs it: its top-left from the parent's top-left, y downward.
struct FormPlace {
    float x, y, w, h;
};

class FrameFormTest : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameFormResetForTest();
        FrameSystemTest::SetUp();
        archive = std::make_unique<CTextArchive>(L"FrameFormTest");
    }
    void TearDown () override {
        FrameSystemTest::TearDown();
        archive.reset();
        FrameFormResetForTest();
    }

    // The file under the id in the archive; its path as the loader is given it.
    std::wstring Put (FileId id, const CFrameFormWriter & writer) {
        std::string bytes = writer.Bytes();
        archive->Put(id, TextBytes(bytes.begin(), bytes.end()));
        return TextArchivePath(id);
    }

    static FrameId Parent (float width, float height) {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 30, 20 }, { width, height });
        return parent;
    }
    static FormPlace Place (FrameId child) {
        Frame *      frame  = FrameLookup(child);
        FrameRectF   outer  = frame->rect.m_outer;
        FrameRectF   client = FrameRelationParent(frame)->rect.m_client;
        return { outer.x0 - client.x0, client.y1 - outer.y1, outer.x1 - outer.x0, outer.y1 - outer.y0 };
    }
    static std::vector<std::wstring> Errors (CTestLogCapture & capture) {
        std::vector<std::wstring> errors;
        for (const TestLogLine & line : capture.Lines()) {
            if (line.first == LOG_ERROR)
                errors.push_back(line.second);
        }
        return errors;
    }

    std::unique_ptr<CTextArchive> archive;
};

#define EXPECT_PLACE(actual, ex, ey, ew, eh)                                                         \
    do {                                                                                             \
        FormPlace p_ = (actual);                                                                     \
        EXPECT_NEAR(p_.x, (ex), 0.01f);                                                              \
        EXPECT_NEAR(p_.y, (ey), 0.01f);                                                              \
        EXPECT_NEAR(p_.w, (ew), 0.01f);                                                              \
        EXPECT_NEAR(p_.h, (eh), 0.01f);                                                              \
    } while (0)

//============================================================================
// Loading
//============================================================================
TEST_F(FrameFormTest, AFileThatCannotBeLoadedIsNamedInTheLogAndAddsNothing) {
    CTestLogCapture capture;
    In([&] {
        FrameLoadFormFile(TextArchivePath(0x4F21).c_str());
        FrameLoadFormFile(L"no such folder\\dialog.txt");
        EXPECT_EQ(FrameGetForm(0, L""), nullptr);
        EXPECT_EQ(FrameFormControlCountForTest(), 0u);
    });
    EXPECT_EQ(Errors(capture), (std::vector<std::wstring> { L"Frame: Failed to load form file 0x004f21",
                                                            L"Frame: Failed to load form file no such folder\\dialog.txt" }));
}

TEST_F(FrameFormTest, EverySectionIsAFormWithItsDesignSizeAndScaleMode) {
    std::wstring path = Put(0x5001, CFrameFormWriter()
                                        .Form(L"Plain").DefSize(400, 300).Control(L"Ok", 1, 2, 3, 4, L"LT")
                                        .Control(L"Cancel", 5, 6, 7, 8, L"RB")
                                        .Form(L"Scaled").Key(L"defsize", L"0x200, 0x100").ScaleMode(L"CONTAIN")
                                        .Form(L"Other").Key(L"DefSize", L"64").ScaleMode(L"cover"));
    In([&] {
        FrameLoadFormFile(path.c_str());
        const FrameForm * plain = FrameGetForm(0, L"plain");
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->nameHash, StrHashI(L"Plain"));
        EXPECT_EQ(plain->defSizeX, 400);
        EXPECT_EQ(plain->defSizeY, 300);
        EXPECT_EQ(plain->ctlCount, 2);
        EXPECT_EQ(plain->scaleMode, (u32)FRAME_FORM_SCALE_NONE);
        const FrameForm * scaled = FrameGetForm(0, L"Scaled");
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled->defSizeX, 0x200);
        EXPECT_EQ(scaled->defSizeY, 0x100);
        EXPECT_EQ(scaled->ctlCount, 0);
        EXPECT_EQ(scaled->scaleMode, (u32)FRAME_FORM_SCALE_CONTAIN);
        const FrameForm * other = FrameGetForm(0, L"Other");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->defSizeX, 64);
        EXPECT_EQ(other->defSizeY, 0);
        EXPECT_EQ(other->scaleMode, (u32)FRAME_FORM_SCALE_NONE);
        EXPECT_EQ(FrameGetForm(0, L"Missing"), nullptr);
        EXPECT_EQ(FrameFormControlCountForTest(), 2u);
    });
}

TEST_F(FrameFormTest, ANameTakenAlreadyIsRefusedAndTheFirstFormStays) {
    struct Case {
        const char *   name;
        const wchar_t * second;     // the section of the second file
        const wchar_t * message;
    };
    const Case cases[] = {
        { "named again in a second file", L"Dialog",
          L"Frame: Form 'Dialog' hashes to same value as an existing form." },
        { "differing only in case", L"DIALOG", L"Frame: Form 'DIALOG' hashes to same value as an existing form." },
        { "another name of the same hash", kSameHashD,
          L"Frame: Form 'Ctl232841' hashes to same value as an existing form." },
    };
    ASSERT_EQ(StrHashI(kSameHashC), StrHashI(kSameHashD));
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        FrameFormResetForTest();
        std::wstring first  = Put(0x5101, CFrameFormWriter().Form(L"Dialog").DefSize(400, 300)
                                              .Control(L"Ok", 10, 20, 80, 24, L"LT")
                                              .Form(kSameHashC).DefSize(1, 1));
        std::wstring second = Put(0x5102, CFrameFormWriter().Form(c.second).DefSize(640, 480)
                                              .Control(L"Ok", 1, 2, 3, 4, L"RB").Control(L"Help", 1, 2, 3, 4, L"RB"));
        CTestLogCapture capture;
        In([&] {
            FrameLoadFormFile(first.c_str());
            EXPECT_TRUE(Errors(capture).empty());
            FrameLoadFormFile(second.c_str());
            EXPECT_EQ(Errors(capture), (std::vector<std::wstring> { c.message }));
            const FrameForm * form = FrameGetForm(0, c.second);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->defSizeX, StrCmpI(c.second, kSameHashD) ? 400 : 1);
            EXPECT_EQ(FrameFormControlCountForTest(), 1u) << "the refused section adds no control";
        });
    }
}

TEST_F(FrameFormTest, AKeyWhoseHashAnotherKeyOfTheSectionHasIsRefused) {
    ASSERT_EQ(StrHashI(kSameHashA), StrHashI(kSameHashB));
    std::wstring path = Put(0x5201, CFrameFormWriter().Form(L"Dialog").DefSize(400, 300)
                                        .Control(kSameHashA, 10, 20, 80, 24, L"LT")
                                        .Control(L"Ok", 30, 40, 50, 60, L"LT")
                                        .Control(kSameHashB, 70, 80, 90, 100, L"LT")
                                        .Form(L"Next").DefSize(400, 300).Control(kSameHashB, 1, 2, 3, 4, L"LT"));
    CTestLogCapture capture;
    In([&] {
        FrameLoadFormFile(path.c_str());
        EXPECT_EQ(Errors(capture), (std::vector<std::wstring> {
            L"Frame: Control key 'Ctl240982' in form 'Dialog' hashes to the same value as another key in the same "
            L"section." }));
        const FrameForm * form = FrameGetForm(0, L"Dialog");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ctlCount, 2);
        EXPECT_EQ(FrameGetForm(0, L"Next")->ctlCount, 1) << "another section may use the hash again";

        // The first of the two keys places the child of that hash.
        FrameId parent = Parent(500, 350);
        FrameId child  = Make("child", parent, 0, 0, 0, kSameHashB);
        FrameGetForm(parent, L"Dialog");
        FrameLayoutProcess();
        EXPECT_PLACE(Place(child), 10, 20, 80, 24);
    });
}

TEST_F(FrameFormTest, AControlThatNeedsTheDesignSizeIsLoggedWithoutOneAndKept) {
    struct Case {
        const wchar_t * letters;
        bool            widthLogged, heightLogged;
    };
    const Case cases[] = {
        { L"LT", false, false },   { L"lt", false, false },  { L"S", false, false },   { L"SRB", false, false },
        { L"RT", true, false },    { L"LB", false, true },   { L"LRT", true, false },  { L"", true, true },
        { L"HV", true, true },     { L"LTH", true, false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(std::string(c.letters, c.letters + wcslen(c.letters)));
        FrameFormResetForTest();
        std::wstring path = Put(0x5301, CFrameFormWriter().Form(L"Sizeless").Control(L"Ok", 1, 2, 3, 4, c.letters));
        CTestLogCapture capture;
        In([&] {
            FrameLoadFormFile(path.c_str());
            std::vector<std::wstring> expected;
            if (c.widthLogged)
                expected.push_back(L"Control 'Ok' in form 'Sizeless' requires a non-zero 'DefSize' width value");
            if (c.heightLogged)
                expected.push_back(L"Control 'Ok' in form 'Sizeless' requires a non-zero 'DefSize' height value");
            EXPECT_EQ(Errors(capture), expected);
            EXPECT_EQ(FrameGetForm(0, L"Sizeless")->ctlCount, 1);
        });
    }
}

//============================================================================
// Placement
//============================================================================
TEST_F(FrameFormTest, LettersAnchorStretchAndCentreTheControl) {
    // The control 10, 20, 80, 24 of a 400 x 300 form in a 500 x 350 parent.
    struct Case {
        const wchar_t * letters;
        FormPlace       place;
    };
    const Case cases[] = {
        { L"RB", { 500 + 80 + 10 - 400 - 80, 350 + 24 + 20 - 300 - 24, 80, 24 } },
        { L"br", { 110, 70, 80, 24 } },
        { L"LR", { 10, 45, 80 + 500 - 400, 24 } },
        { L"LT", { 10, 20, 80, 24 } },
        { L"TB", { 60, 20, 80, 24 + 350 - 300 } },
        { L"LRTB", { 10, 20, 180, 74 } },
        { L"HV", { 250 - 40 + 10, 175 - 12 + 20, 80, 24 } },
        { L"R-B!x", { 110, 70, 80, 24 } },
        { L"", { 40 + 250 - 200 - 40 + 10, 12 + 175 - 150 - 12 + 20, 80, 24 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(std::string(c.letters, c.letters + wcslen(c.letters)));
        FrameFormResetForTest();
        std::wstring path = Put(0x5401, CFrameFormWriter().Form(L"Dialog").DefSize(400, 300)
                                            .Control(L"Ok", 10, 20, 80, 24, c.letters));
        In([&] {
            FrameLoadFormFile(path.c_str());
            FrameId parent = Parent(500, 350);
            FrameId child  = Make("child", parent, 0, 0, 0, L"ok");
            FrameLayoutProcess();
            FormPlace before = Place(child);
            EXPECT_EQ(before.w, 0) << "no form applied yet";
            ASSERT_NE(FrameGetForm(parent, L"Dialog"), nullptr);
            FrameLayoutProcess();
            EXPECT_PLACE(Place(child), c.place.x, c.place.y, c.place.w, c.place.h);
            FrameDestroy(parent);
        });
    }
}

TEST_F(FrameFormTest, AStretchedControlInAParentSmallerThanItsFormKeepsOneUnit) {
    std::wstring path = Put(0x5451, CFrameFormWriter().Form(L"Dialog").DefSize(400, 300)
                                        .Control(L"Ok", 10, 20, 80, 24, L"LRTB"));
    In([&] {
        FrameLoadFormFile(path.c_str());
        FrameId parent = Parent(250, 200);
        FrameId child  = Make("child", parent, 0, 0, 0, L"Ok");
        FrameGetForm(parent, L"Dialog");
        FrameLayoutProcess();
        EXPECT_PLACE(Place(child), 10, 20, 1, 1);
    });
}

TEST_F(FrameFormTest, AControlWithoutLettersKeepsItsCentreOffset) {
    // Designed at 10, 20, 80 x 24 in 400 x 300: its centre is 150 left of and 118 above the form's.
    std::wstring path = Put(0x5501, CFrameFormWriter().Form(L"Dialog").DefSize(400, 300)
                                        .Control(L"Ok", 10, 20, 80, 24, L""));
    const Vec2 parents[] = { { 400, 300 }, { 500, 350 }, { 1000, 700 }, { 300, 200 } };
    In([&] {
        FrameLoadFormFile(path.c_str());
        for (const Vec2 & size : parents) {
            SCOPED_TRACE(size.x);
            FrameId parent = Parent(size.x, size.y);
            FrameId child  = Make("child", parent, 0, 0, 0, L"Ok");
            FrameGetForm(parent, L"Dialog");
            FrameLayoutProcess();
            FormPlace p = Place(child);
            EXPECT_NEAR(p.x + p.w / 2 - size.x / 2, -150, 0.01f);
            EXPECT_NEAR(p.y + p.h / 2 - size.y / 2, -118, 0.01f);
            FrameDestroy(parent);
        }
    });
}

TEST_F(FrameFormTest, ContainScalesTheWholeFormUniformlyAndCentresIt) {
    struct Case {
        Vec2      parent;
        FormPlace place;
    };
    const Case cases[] = {
        // s = min(800 / 400, 450 / 300) = 1.5: (800 - 600) / 2 + 15, 30 + (450 - 450) / 2.
        { { 800, 450 }, { 115, 30, 120, 36 } },
        // s = 0.5, centred vertically: 5, 10 + (250 - 150) / 2.
        { { 200, 250 }, { 5, 60, 40, 12 } },
        // s = 1: the letters place it.
        { { 400, 300 }, { 400 + 80 + 10 - 400 - 80, 300 + 24 + 20 - 300 - 24, 80, 24 } },
    };
    std::wstring path = Put(0x5601, CFrameFormWriter().Form(L"Dialog").DefSize(400, 300).ScaleMode(L"Contain")
                                        .Control(L"Ok", 10, 20, 80, 24, L"RB"));
    In([&] {
        FrameLoadFormFile(path.c_str());
        for (const Case & c : cases) {
            SCOPED_TRACE(c.parent.x);
            FrameId parent = Parent(c.parent.x, c.parent.y);
            FrameId child  = Make("child", parent, 0, 0, 0, L"Ok");
            FrameGetForm(parent, L"Dialog");
            FrameLayoutProcess();
            EXPECT_PLACE(Place(child), c.place.x, c.place.y, c.place.w, c.place.h);
            FrameDestroy(parent);
        }
    });
}

TEST_F(FrameFormTest, ScreenControlsArePlacedInTheRootWhateverTheParent) {
    std::wstring path = Put(0x5701, CFrameFormWriter().Form(L"Hud").DefSize(400, 300)
                                        .Control(L"Corner", 30, 20, 40, 10, L"SLT")
                                        .Control(L"Wide", 5, 6, 100, 10, L"SLRT"));
    In([&] {
        FrameLoadFormFile(path.c_str());
        FrameRectF root;
        FrameGetRootRect(&root);
        FrameId parent = Parent(200, 100);
        FrameId corner = Make("corner", parent, 0, 0, 0, L"Corner");
        FrameId wide   = Make("wide", parent, 0, 0, 0, L"Wide");
        FrameGetForm(parent, L"Hud");
        FrameLayoutProcess();
        FrameRectF outer = FrameLookup(corner)->rect.m_outer;
        EXPECT_NEAR(outer.x0, 30, 0.01f);
        EXPECT_NEAR(root.y1 - outer.y1, 20, 0.01f);
        outer = FrameLookup(wide)->rect.m_outer;
        EXPECT_NEAR(outer.x0, 5, 0.01f);
        EXPECT_NEAR(outer.x1 - outer.x0, 100 + roundf(root.x1) - 400, 0.01f) << "stretched with the root";
    });
}

TEST_F(FrameFormTest, TheDefaultSizeItemsFillWhatTheFrameLeavesZero) {
    std::wstring path = Put(0x5801, CFrameFormWriter().Form(L"Dialog").DefSize(400, 300)
                                        .Control(L"Sized", 10, 20, 80, 24, L"LT", 120, 30)
                                        .Control(L"Bare", 10, 20, 80, 24, L"LT")
                                        .Control(L"Own", 10, 20, 80, 24, L"LT", 120, 30));
    In([&] {
        FrameLoadFormFile(path.c_str());
        FrameId parent = Parent(500, 350);
        FrameId sized  = Make("sized", parent, 0, 0, 0, L"Sized");
        FrameId bare   = Make("bare", parent, 0, 0, 0, L"Bare");
        FrameId own    = Make("own", parent, 0, 0, 0, L"Own");
        FrameSetDefSize(own, 50, 0);
        const FrameForm * form = FrameGetForm(parent, L"Dialog");
        Vec2 dims;
        FrameGetSize(&dims, sized);
        EXPECT_EQ(dims.x, 120);
        EXPECT_EQ(dims.y, 30);
        FrameGetSize(&dims, bare);
        EXPECT_EQ(dims.x, 0);
        FrameGetSize(&dims, own);
        EXPECT_EQ(dims.x, 50) << "the frame's own default width stays";
        EXPECT_EQ(dims.y, 30);
        // The default size is the least: the designed 80 x 24 grows to it.
        FrameLayoutProcess();
        EXPECT_PLACE(Place(sized), 10, 20, 120, 30);
        EXPECT_EQ(FrameFormGetDesignSize(FrameLookup(parent)).x, form->defSizeX);
        EXPECT_EQ(FrameFormGetDesignSize(FrameLookup(parent)).y, 300);
        EXPECT_EQ(FrameFormGetDesignSize(FrameLookup(sized)).x, 0) << "no form applied to the child itself";
    });
}

TEST_F(FrameFormTest, ControlsGivenByCodeMatchChildCodesAndKeepTheLow16Bits) {
    const FrameFormControl controls[] = {
        { 7, 10, 20, 80, 24, FRAME_FORM_RIGHT | FRAME_FORM_BOTTOM, 0, 0 },
        { 8, 0x10000 + 10, -5, 0x10000 + 80, 24, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0 },
    };
    In([&] {
        FrameId parent = Parent(500, 350);
        FrameId seven  = Make("seven", parent, 0, 0, 7, L"7");
        FrameId eight  = Make("eight", parent, 0, 0, 8);
        FrameFormRegisterControls(parent, L"Coded", Coord2u { 0x10000 + 400, 300 }, 2, controls);
        FrameLayoutProcess();
        EXPECT_PLACE(Place(seven), 110, 70, 80, 24);
        EXPECT_PLACE(Place(eight), 10, -5, 80, 24);
        EXPECT_EQ(FrameGetForm(0, L"coded")->defSizeX, 400);

        // The name exists: the form is applied again, nothing added.
        FrameId other = Parent(500, 350);
        FrameId code7 = Make("code7", other, 0, 0, 7);
        const FrameFormControl changed[] = { { 7, 1, 2, 3, 4, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0 } };
        FrameFormRegisterControls(other, L"Coded", Coord2u { 1, 1 }, 1, changed);
        FrameLayoutProcess();
        EXPECT_PLACE(Place(code7), 110, 70, 80, 24);
        EXPECT_EQ(FrameFormControlCountForTest(), 2u);
    });
}

TEST_F(FrameFormTest, TheFormsEntryPointsAssertOnMissingArguments) {
    const FrameFormControl control = { 1, 0, 0, 1, 1, 0, 0, 0 };
    In([&] {
        EXPECT_ASSERTION(FrameLoadFormFile(nullptr), "filename");
        EXPECT_ASSERTION(FrameGetForm(0, nullptr), "formName");
        EXPECT_ASSERTION(FrameFormRegisterControls(0, nullptr, Coord2u { 1, 1 }, 1, &control), "formName");
        EXPECT_ASSERTION(FrameFormRegisterControls(0, L"Form", Coord2u { 1, 1 }, 0, &control), "formControlCount");
        EXPECT_ASSERTION(FrameFormRegisterControls(0, L"Form", Coord2u { 1, 1 }, 1, nullptr), "formControls");
    });
}

//============================================================================
// Bad files
//============================================================================
TEST_F(FrameFormTest, ContainWithoutADesignSizeIsLoggedAndPlacedUnscaled) {
    const wchar_t * const sizes[] = { L"0,300", L"400", L"", L"65536,300" };
    for (const wchar_t * size : sizes) {
        SCOPED_TRACE(std::string(size, size + wcslen(size)));
        FrameFormResetForTest();
        std::wstring path = Put(0x5901, CFrameFormWriter().Form(L"Dialog").Key(L"DefSize", size)
                                            .ScaleMode(L"contain").Control(L"Ok", 10, 20, 80, 24, L"LT"));
        CTestLogCapture capture;
        In([&] {
            FrameLoadFormFile(path.c_str());
            std::vector<std::wstring> errors = Errors(capture);
            EXPECT_NE(std::find(errors.begin(), errors.end(),
                                L"Frame: Form 'Dialog' asks for 'contain' without a non-zero 'DefSize'; it is not scaled."),
                      errors.end());
            EXPECT_EQ(FrameGetForm(0, L"Dialog")->scaleMode, (u32)FRAME_FORM_SCALE_NONE);
            FrameId parent = Parent(800, 450);
            FrameId child  = Make("child", parent, 0, 0, 0, L"Ok");
            FrameGetForm(parent, L"Dialog");
            FrameLayoutProcess();
            EXPECT_PLACE(Place(child), 10, 20, 80, 24);
            FrameDestroy(parent);
        });
    }
}

TEST_F(FrameFormTest, ValuesWiderThan16BitsAreLoggedAndKeepTheirLowBits) {
    std::wstring path = Put(0x5A01, CFrameFormWriter().Form(L"Dialog").DefSize(400, 0x10000 + 300)
                                        .Key(L"Far", L"70000, 20, 80, 24, LT")
                                        .Key(L"Wide", L"10, -32768, 4294967295, 24, LT")
                                        .Control(L"Fits", -32768, 32767, 65535, 0, L"LT"));
    CTestLogCapture capture;
    In([&] {
        FrameLoadFormFile(path.c_str());
        EXPECT_EQ(Errors(capture), (std::vector<std::wstring> {
            L"Frame: 'DefSize' of form 'Dialog' is wider than 16 bits; its low 16 bits are kept.",
            L"Frame: Control 'Far' in form 'Dialog' has a value wider than 16 bits; its low 16 bits are kept.",
            L"Frame: Control 'Wide' in form 'Dialog' has a value wider than 16 bits; its low 16 bits are kept." }));
        const FrameForm * form = FrameGetForm(0, L"Dialog");
        EXPECT_EQ(form->defSizeY, 300);
        EXPECT_EQ(form->ctlCount, 3);
        FrameId parent = Parent(500, 350);
        FrameId distant = Make("far", parent, 0, 0, 0, L"Far");
        FrameId wide   = Make("wide", parent, 0, 0, 0, L"Wide");
        FrameGetForm(parent, L"Dialog");
        FrameLayoutProcess();
        EXPECT_PLACE(Place(distant), 70000 - 65536, 20, 80, 24);
        EXPECT_PLACE(Place(wide), 10, -32768, 65535, 24);
    });
}

TEST_F(FrameFormTest, ControlsPastTheRegistrysLimitAreRefusedWithALog) {
    // Code fills all but two places; the file's first form then gets two of its three controls, the next none.
    std::vector<FrameFormControl> filler(FRAME_FORM_CONTROLS_MAX - 2, FrameFormControl { 1000, 0, 0, 1, 1, 0, 0, 0 });
    std::wstring path = Put(0x5B01, CFrameFormWriter().Form(L"Dialog").DefSize(400, 300)
                                        .Control(L"Ok", 10, 20, 80, 24, L"LT")
                                        .Control(L"Cancel", 30, 40, 80, 24, L"LT")
                                        .Control(L"Help", 50, 60, 80, 24, L"LT")
                                        .Form(L"Late").DefSize(400, 300).Control(L"Ok", 1, 2, 3, 4, L"LT"));
    CTestLogCapture capture;
    In([&] {
        FrameFormRegisterControls(0, L"Filler", Coord2u { 10, 10 }, (u32)filler.size(), filler.data());
        FrameLoadFormFile(path.c_str());
        const FrameFormControl more[] = { { 1, 0, 0, 1, 1, 0, 0, 0 }, { 2, 0, 0, 1, 1, 0, 0, 0 } };
        FrameFormRegisterControls(0, L"More", Coord2u { 10, 10 }, 2, more);
        EXPECT_EQ(Errors(capture), (std::vector<std::wstring> {
            L"Frame: Form 'Dialog' keeps 2 of its 3 controls: there is no room for more form controls.",
            L"Frame: Form 'Late' keeps 0 of its 1 controls: there is no room for more form controls.",
            L"Frame: Form 'More' keeps 0 of its 2 controls: there is no room for more form controls." }));
        EXPECT_EQ(FrameFormControlCountForTest(), (u32)FRAME_FORM_CONTROLS_MAX);

        FrameId parent = Parent(500, 350);
        FrameId ok     = Make("ok", parent, 0, 0, 0, L"Ok");
        FrameId cancel = Make("cancel", parent, 0, 0, 0, L"Cancel");
        FrameId help   = Make("help", parent, 0, 0, 0, L"Help");
        FrameGetForm(parent, L"Dialog");
        // A form added when the registry is full must not reach the controls of another.
        FrameId late   = Parent(500, 350);
        FrameId lateOk = Make("lateOk", late, 0, 0, 0, L"Ok");
        FrameId coded  = Make("coded", late, 0, 0, 1000);
        EXPECT_NE(FrameGetForm(late, L"Late"), nullptr);
        FrameLayoutProcess();
        EXPECT_PLACE(Place(ok), 10, 20, 80, 24);
        EXPECT_PLACE(Place(cancel), 30, 40, 80, 24);
        EXPECT_EQ(Place(help).w, 0);
        EXPECT_EQ(Place(lateOk).w, 0);
        EXPECT_EQ(Place(coded).w, 0);
    });
}

} // namespace
