// FrameDefProcTest: the frame quad's vertices, and the default procedure's element drawing.
#include "FrameTestFixture.h"

#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"

namespace {

struct DefProcVertex {
    float x, y, z, u, v;
};

std::vector<DefProcVertex> DefProcVertices (HGrModel model) {
    const CGrGeosetData * data = IGrModelFromHandle(model)->m_submodel[0].geoset->data;
    EXPECT_EQ(data->vertexSize, sizeof(DefProcVertex));
    const DefProcVertex * first = (const DefProcVertex *)data->vertices.Data();
    return std::vector<DefProcVertex>(first, first + data->vertexCount);
}

class FrameDefProcTest : public FrameSystemTest {};

TEST_F(FrameDefProcTest, TheQuadRunsItsVerticesAndUvAsTheFrameDraws) {
    In([] {
        const u32   white    = 0xFFFFFFFF;
        HGrMaterial material = GrBuildSolidColorMaterial(&white, FRAME_MATERIAL_FLAGS, 0);
        HGrModel    model    = FrameModelCreateQuad(FrameRectF { 10, 20, 30, 50 }, FrameUv { 0.25f, 0.5f },
                                                    FrameUv { 0.75f, 1.0f }, material);
        HandleClose(material);
        const CGrModel * object = IGrModelFromHandle(model);
        EXPECT_EQ(object->m_tag, 0x66726D65u) << "'frme'";
        EXPECT_EQ(object->m_sortGroup, 6u);
        ASSERT_EQ(object->m_submodel.Count(), 1u);
        const CGrGeosetData * data = object->m_submodel[0].geoset->data;
        EXPECT_EQ(data->vertexFvf, 0x101u);
        // Bottom-left, bottom-right, top-left, top-right; v runs against y.
        const DefProcVertex expected[4] = {
            { 10, 20, 0, 0.25f, 1.0f }, { 30, 20, 0, 0.75f, 1.0f },
            { 10, 50, 0, 0.25f, 0.5f }, { 30, 50, 0, 0.75f, 0.5f },
        };
        std::vector<DefProcVertex> vertices = DefProcVertices(model);
        ASSERT_EQ(vertices.size(), 4u);
        for (unsigned i = 0; i < 4; ++i) {
            EXPECT_EQ(vertices[i].x, expected[i].x) << i;
            EXPECT_EQ(vertices[i].y, expected[i].y) << i;
            EXPECT_EQ(vertices[i].z, expected[i].z) << i;
            EXPECT_EQ(vertices[i].u, expected[i].u) << i;
            EXPECT_EQ(vertices[i].v, expected[i].v) << i;
        }
        std::vector<u16> indices(data->indices.begin(), data->indices.end());
        EXPECT_EQ(indices, (std::vector<u16> { 0, 2, 1, 1, 2, 3 }));
        HandleClose(model);
    });
}

TEST_F(FrameDefProcTest, AnElementIsASolidQuadSnappedUpToWholePixels) {
    struct Case {
        FrameRectF rect;
        FrameRectF snapped;
    };
    // One frame unit per pixel until the metrics exist; a hundredth of a pixel of noise does not round up.
    const Case cases[] = {
        { { 0.0f, 0.0f, 4.0f, 2.0f }, { 0.0f, 0.0f, 4.0f, 2.0f } },
        { { 0.3f, 1.5f, 4.2f, 2.001f }, { 1.0f, 2.0f, 5.0f, 2.0f } },
        { { -1.5f, -0.2f, 3.995f, 7.02f }, { -1.0f, 0.0f, 4.0f, 8.0f } },
    };
    In([&] {
        FrameId a = FrameCreate(0, 0, 0, FrameDefProc, nullptr, nullptr);
        for (const Case & c : cases) {
            HGrModel         model = nullptr;
            FrameDrawElement add   = { 0, 0, c.rect.x0, c.rect.y0, c.rect.x1, c.rect.y1, 3, &model };
            FrameMsgDispatch(FrameLookup(a), FRAME_MSG_DRAW_ELEMENT, &add, nullptr);
            ASSERT_NE(model, nullptr);
            std::vector<DefProcVertex> v = DefProcVertices(model);
            ASSERT_EQ(v.size(), 4u);
            EXPECT_EQ(v[0].x, c.snapped.x0);
            EXPECT_EQ(v[0].y, c.snapped.y0);
            EXPECT_EQ(v[3].x, c.snapped.x1);
            EXPECT_EQ(v[3].y, c.snapped.y1);
            EXPECT_EQ(IGrModelFromHandle(model)->m_tag, 0x66726D65u);
            HandleClose(model);
        }
        FrameDrawElement bad = { 0, 0, 0, 0, 1, 1, 10, nullptr };
        EXPECT_ASSERTION(FrameMsgDispatch(FrameLookup(a), FRAME_MSG_DRAW_ELEMENT, &bad, nullptr),
                         "add.layer < arrsize(s_layerColor)");
    });
}

TEST_F(FrameDefProcTest, EveryOtherMessageGoesToTheClassBelow) {
    In([] {
        FrameId a = Make("a");
        FrameAddClass(a, FrameDefProc, 0);
        FrameScripts().log.clear();
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 { return 44; };
        EXPECT_EQ(FrameSend(a, FRAME_MSG_EX + 3, nullptr, nullptr), 44);
        HGrModel         model = nullptr;
        FrameDrawElement add   = { 1, 0, 0, 0, 2, 2, 0, &model };
        FrameMsgDispatch(FrameLookup(a), FRAME_MSG_DRAW_ELEMENT, &add, nullptr);
        EXPECT_NE(model, nullptr);
        HandleClose(model);
        EXPECT_EQ(Log(), "a:" + std::to_string(FRAME_MSG_EX + 3)) << "the element stays with the default procedure";
    });
}

}  // namespace
