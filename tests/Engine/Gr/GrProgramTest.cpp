// GrProgramTest: material programs: sharing by bytes and kind, first names kept, the back-end upcalls.
#include "Engine/Gr/GrProgram.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrId.h"

#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>

namespace GrProgramTest {

class GrProgramFixture : public GrTestContext::Fixture {};

// Token streams: version token, one instruction word, end token.
static const u32 kPixelStream[]  = {0xFFFF0101, 0x00000001, 0x0000FFFF};
static const u32 kOtherStream[]  = {0xFFFF0101, 0x00000002, 0x0000FFFF};
static const char * const kNotNullName = "x";
static const char * const * const kNotNull = &kNotNullName;

TEST_F(GrProgramFixture, EqualStreamsShareOneProgramAndId) {
    const char * names[] = {"grWorldViewProjT0", "grFogColor"};
    HGrMaterialProgram a = GrMaterialProgramCreate(0, sizeof(kPixelStream), kPixelStream, 2, names);
    HGrMaterialProgram b = GrMaterialProgramCreate(0, sizeof(kPixelStream), kPixelStream, 2, names);
    HGrMaterialProgram c = GrMaterialProgramCreate(0, sizeof(kOtherStream), kOtherStream, 2, names);
    ASSERT_NE(a, b);
    CIGrMaterialProgram * pa = IGrMaterialProgramFromHandle(a);
    EXPECT_EQ(pa, IGrMaterialProgramFromHandle(b));
    EXPECT_NE(pa, IGrMaterialProgramFromHandle(c));
    EXPECT_NE(IGrMaterialProgramGetId(pa), IGrMaterialProgramGetId(IGrMaterialProgramFromHandle(c)));

    u32 size = 0, count = 0;
    const void * bytes = nullptr;
    const char * const * got = nullptr;
    GrDdiGetPixelProgram(IGrMaterialProgramGetId(pa), &size, &bytes, &count, &got);
    ASSERT_EQ(sizeof(kPixelStream), size);
    EXPECT_EQ(0, memcmp(bytes, kPixelStream, size));
    EXPECT_NE((const void *)kPixelStream, bytes) << "the program keeps its own copy";
    ASSERT_EQ(2u, count);
    EXPECT_STREQ("grWorldViewProjT0", got[0]);
    EXPECT_STREQ("grFogColor", got[1]);
    GrMaterialProgramClose(a);
    GrMaterialProgramClose(b);
    GrMaterialProgramClose(c);
}

TEST_F(GrProgramFixture, TheVertexFlagMakesAnotherKind) {
    HGrMaterialProgram pixel  = GrMaterialProgramCreate(0, sizeof(kPixelStream), kPixelStream, 0, nullptr);
    HGrMaterialProgram vertex = GrMaterialProgramCreate(1, sizeof(kPixelStream), kPixelStream, 0, nullptr);
    CIGrMaterialProgram * p = IGrMaterialProgramFromHandle(pixel);
    CIGrMaterialProgram * v = IGrMaterialProgramFromHandle(vertex);
    ASSERT_NE(p, v);
    EXPECT_EQ((u32)DDI_ID_PIXEL_PROGRAM, ((CGrIdObject *)p)->m_type);
    EXPECT_EQ((u32)DDI_ID_VERTEX_PROGRAM, ((CGrIdObject *)v)->m_type);
    EXPECT_FALSE(IGrMaterialProgramIsVertex(p));
    EXPECT_TRUE(IGrMaterialProgramIsVertex(v));

    u32 size = 0, count = 99;
    const void * bytes = nullptr;
    const char * const * names = kNotNull;
    GrDdiGetVertexProgram(IGrMaterialProgramGetId(v), &size, &bytes, &count, &names);
    EXPECT_EQ(sizeof(kPixelStream), size);
    EXPECT_EQ(0u, count) << "no names given";
    EXPECT_EQ(nullptr, names);
    GrMaterialProgramClose(pixel);
    GrMaterialProgramClose(vertex);
}

TEST_F(GrProgramFixture, LaterNamesDoNotReplaceTheFirst) {
    const char * first[]  = {"waterFresnel"};
    const char * second[] = {"skyHazeScale", "waterFresnel"};
    HGrMaterialProgram a = GrMaterialProgramCreate(0, sizeof(kOtherStream), kOtherStream, 1, first);
    HGrMaterialProgram b = GrMaterialProgramCreate(0, sizeof(kOtherStream), kOtherStream, 2, second);
    u32 size = 0, count = 0;
    const void * bytes = nullptr;
    const char * const * names = nullptr;
    GrDdiGetPixelProgram(IGrMaterialProgramGetId(IGrMaterialProgramFromHandle(b)), &size, &bytes, &count, &names);
    ASSERT_EQ(1u, count);
    EXPECT_STREQ("waterFresnel", names[0]);
    GrMaterialProgramClose(a);
    GrMaterialProgramClose(b);
}

TEST_F(GrProgramFixture, TheLastCloseGivesTheIdBack) {
    HGrMaterialProgram a = GrMaterialProgramCreate(0, sizeof(kPixelStream), kPixelStream, 0, nullptr);
    u32 id = IGrMaterialProgramGetId(IGrMaterialProgramFromHandle(a));
    EXPECT_TRUE(IdMgrIsValid(GrIdGetMgr(DDI_ID_PIXEL_PROGRAM), id));
    GrMaterialProgramClose(a);
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_PIXEL_PROGRAM), id));
    u32 size, count;
    const void * bytes;
    const char * const * names;
    EXPECT_ASSERTION(GrDdiGetPixelProgram(id, &size, &bytes, &count, &names), "ptr");
}

TEST_F(GrProgramFixture, MissingArgumentsAreFatal) {
    EXPECT_ASSERTION(GrMaterialProgramCreate(0, 0, kPixelStream, 0, nullptr), "size");
    EXPECT_ASSERTION(GrMaterialProgramCreate(0, sizeof(kPixelStream), nullptr, 0, nullptr), "data");
    EXPECT_ASSERTION(GrMaterialProgramCreate(0, sizeof(kPixelStream), kPixelStream, 1, nullptr), "!constantCount || constants");
}

} // namespace GrProgramTest
