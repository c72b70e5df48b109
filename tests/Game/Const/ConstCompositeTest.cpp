// ConstCompositeTest: the composite textures' tables: components of the composite kinds, sheet sizes and formats, and the rectangles each component paints.
#include "Game/Const/ConstColor.h"

#include "Engine/Gr/Img/ImgFmt.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ConstComposite : public ::testing::Test {
protected:
    void SetUp () override { ConstStartupInit(); }
};

TEST(ConstCompositeKinds, ComponentOfEachKind) {
    const unsigned want[COMPOSITE_KINDS] = { 8, 8, 8, 3, 6, 4, 5, 7, 7, 7, 0, 0, 2, 2, 6, 3, 4, 2, 5, 1 };
    for (unsigned kind = 0; kind < COMPOSITE_KINDS; ++kind)
        EXPECT_EQ(ConstCompositeGetComponent(kind), want[kind]) << kind;
    EXPECT_EQ(ConstCompositeGetComponent(0), (unsigned)COMPOSITE_COMPONENT_NONE);
    EXPECT_ASSERTION(ConstCompositeGetComponent(COMPOSITE_KINDS), "type < arrsize(s_components)");
}

// The formats are the image library's numbers.
TEST(ConstCompositeKinds, SheetSizesAndFormats) {
    struct Case {
        u32      width, height;
        unsigned format;
    };
    const Case cases[MODEL_NUM_TEX_BLITIDS] = {
        { 512, 256, GR_FORMAT_DXT1 }, { 512, 512, GR_FORMAT_DXT5 }, { 256, 128, GR_FORMAT_DXT5 },
        { 0, 0, GR_FORMATS },         { 0, 0, GR_FORMATS },         { 0, 0, GR_FORMATS },
    };
    for (unsigned blitId = 0; blitId < MODEL_NUM_TEX_BLITIDS; ++blitId) {
        ConstCompositeDims dims = ConstCompositeGetBlitDims(blitId);
        EXPECT_EQ(dims.width, cases[blitId].width) << blitId;
        EXPECT_EQ(dims.height, cases[blitId].height) << blitId;
        EXPECT_EQ(ConstCompositeGetBlitFormat(blitId), cases[blitId].format) << blitId;
    }
    EXPECT_ASSERTION(ConstCompositeGetBlitDims(MODEL_NUM_TEX_BLITIDS), "blitId < arrsize(s_dims)");
    EXPECT_ASSERTION(ConstCompositeGetBlitFormat(MODEL_NUM_TEX_BLITIDS), "blitId < arrsize(s_format)");
}

bool Overlap (const ConstCompositeBlit & a, const ConstCompositeBlit & b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Every rectangle a component paints lies inside its sheet and paints no
// other component's pixels; the components' lists follow each other in one
// table, split by their boundaries.
TEST_F(ConstComposite, RectanglesStayInsideTheirSheets) {
    for (unsigned profession = 0; profession < CHAR_PROFESSIONS; ++profession) {
        for (unsigned sex = 0; sex < CHAR_APPEARANCE_SEXES; ++sex) {
            for (unsigned blitId = 0; blitId < 2; ++blitId) {
                ConstCompositeDims                      dims = ConstCompositeGetBlitDims(blitId);
                std::vector<std::pair<unsigned, ConstCompositeBlit>> painted;
                const ConstCompositeBlit *              next = nullptr;
                for (unsigned component = 0; component < COMPOSITE_COMPONENTS; ++component) {
                    unsigned                   count = 99;
                    const ConstCompositeBlit * rects =
                        ConstCompositeGetBlitRects(profession, sex, blitId, component, &count);
                    if (next) {
                        EXPECT_EQ(rects, next) << profession << " " << sex << " " << blitId << " " << component;
                    }
                    next = rects + count;
                    // Profession 0 is no character; the emblem paints no skin or armour.
                    bool painting = profession && component < 7;
                    EXPECT_EQ(count != 0, painting) << profession << " " << sex << " " << blitId << " " << component;
                    for (unsigned i = 0; i < count; ++i) {
                        const ConstCompositeBlit & r = rects[i];
                        EXPECT_LT(r.x0, r.x1);
                        EXPECT_LT(r.y0, r.y1);
                        EXPECT_LE(r.x1, dims.width) << profession << " " << blitId << " " << component;
                        EXPECT_LE(r.y1, dims.height) << profession << " " << blitId << " " << component;
                        for (const auto & other : painted) {
                            if (other.first != component) {
                                EXPECT_FALSE(Overlap(r, other.second))
                                    << profession << " " << sex << " " << blitId << " " << component;
                            }
                        }
                        painted.push_back({ component, r });
                    }
                }
            }
        }
    }
}

TEST_F(ConstComposite, EmblemCoversItsSheetAndUnusedSheetsHaveNone) {
    for (unsigned profession = 0; profession < CHAR_PROFESSIONS; ++profession) {
        for (unsigned component = 0; component < COMPOSITE_COMPONENTS; ++component) {
            unsigned                   count = 99;
            const ConstCompositeBlit * rects = ConstCompositeGetBlitRects(profession, 1, 2, component, &count);
            if (component == 7) {
                ASSERT_EQ(count, 1u);
                EXPECT_EQ(rects->x0, 0u);
                EXPECT_EQ(rects->y0, 0u);
                EXPECT_EQ(rects->x1, 256u);
                EXPECT_EQ(rects->y1, 128u);
            }
            else {
                EXPECT_EQ(count, 0u) << component;
            }
            for (unsigned blitId = 3; blitId < MODEL_NUM_TEX_BLITIDS; ++blitId) {
                ConstCompositeGetBlitRects(profession, 0, blitId, component, &count);
                EXPECT_EQ(count, 0u) << blitId;
            }
        }
    }
}

TEST_F(ConstComposite, ProgramSideArgumentsAreFatal) {
    unsigned count;
    EXPECT_ASSERTION(ConstCompositeGetBlitRects(CHAR_PROFESSIONS, 0, 0, 0, &count), "profession < CHAR_PROFESSIONS");
    EXPECT_ASSERTION(ConstCompositeGetBlitRects(1, CHAR_APPEARANCE_SEXES, 0, 0, &count),
                     "sex < CHAR_APPEARANCE_SEXES");
    EXPECT_ASSERTION(ConstCompositeGetBlitRects(1, 0, MODEL_NUM_TEX_BLITIDS, 0, &count),
                     "blitId < MODEL_NUM_TEX_BLITIDS");
    EXPECT_ASSERTION(ConstCompositeGetBlitRects(1, 0, 0, COMPOSITE_COMPONENTS, &count),
                     "component < COMPOSITE_COMPONENTS");
    EXPECT_ASSERTION(ConstCompositeGetBlitRects(1, 0, 0, 0, nullptr), "count");
}

// Profession and sex from a server's appearance word: a profession field
// holds 0..15.
TEST_F(ConstComposite, CheckedRectsRefuseWhatNoCharacterHas) {
    CTestLogCapture log;
    struct Case {
        unsigned profession, sex;
    };
    for (const Case & c : { Case{ 11, 0 }, Case{ 15, 1 }, Case{ 3, 2 } }) {
        unsigned count = 99;
        EXPECT_EQ(ConstCompositeGetBlitRectsChecked(c.profession, c.sex, 1, 3, &count), nullptr);
        EXPECT_EQ(count, 0u);
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && line.second.find(L"ConstCompositeGetBlitRects") != std::wstring::npos;
        EXPECT_EQ(errors, 1) << c.profession << " " << c.sex;
    }
    unsigned checkedCount, count;
    EXPECT_EQ(ConstCompositeGetBlitRectsChecked(10, 1, 1, 6, &checkedCount),
              ConstCompositeGetBlitRects(10, 1, 1, 6, &count));
    EXPECT_EQ(checkedCount, count);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
