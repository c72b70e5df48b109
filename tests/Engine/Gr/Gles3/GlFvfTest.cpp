// GlFvfTest: vertex formats become the attribute arrays and locations the shaders expect.
#include "Engine/Gr/Gles3/GlFvf.h"

#include "Base/Rtl/Math.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "TestUtil.h"

#include <vector>

namespace GlFvfTestNs {

struct Pointer {
    GLuint    index;
    GLint     size;
    GLenum    type;
    GLboolean normalized;
    GLsizei   stride;
    uintptr_t offset;

    bool operator== (const Pointer &) const = default;
};

static std::vector<GLuint>  s_enabled;
static std::vector<Pointer> s_pointers;

static void GL_APIENTRY Enable (GLuint index) {
    s_enabled.push_back(index);
}

static void GL_APIENTRY Point (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                               const void * pointer) {
    s_pointers.push_back({ index, size, type, normalized, stride, (uintptr_t)pointer });
}

// Points the two entries GlFvfSetAttributes calls at recorders for the fixture's life.
class GlFvfAttribTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_enable                  = glEnableVertexAttribArray;
        m_point                   = glVertexAttribPointer;
        glEnableVertexAttribArray = Enable;
        glVertexAttribPointer     = Point;
        s_enabled.clear();
        s_pointers.clear();
    }
    void TearDown () override {
        glEnableVertexAttribArray = m_enable;
        glVertexAttribPointer     = m_point;
    }

    decltype(glEnableVertexAttribArray) m_enable;
    decltype(glVertexAttribPointer)     m_point;
};

const GLenum F = GL_FLOAT, B = GL_UNSIGNED_BYTE;

struct LayoutCase {
    u32                  fvf;
    u32                  base;
    u32                  stride;
    std::vector<Pointer> pointers;
};

// Offsets and strides added up by hand from the component sizes, in the order the core's converters write a
// vertex: position 12, group 4, normal 12, diffuse 4, tangent and bitangent 12 each, tangent frame 3 x 4, each
// coordinate set 8.
static const LayoutCase s_layouts[] = {
    // Position and two coordinate sets.
    { 0x301, 0, 28, { { 0, 3, F, 0, 28, 0 }, { 1, 2, F, 0, 28, 12 }, { 2, 2, F, 0, 28, 20 } } },
    // Position, group, normal, diffuse.
    { 0x0F, 0, 32, { { 0, 3, F, 0, 32, 0 }, { 1, 4, B, 1, 32, 12 }, { 2, 3, F, 0, 32, 16 }, { 3, 4, B, 1, 32, 28 } } },
    // Tangent frame and one coordinate set: the frame takes locations 1 to 3.
    { 0x141,
      0,
      32,
      { { 0, 3, F, 0, 32, 0 },
        { 1, 4, B, 1, 32, 12 },
        { 2, 4, B, 1, 32, 16 },
        { 3, 4, B, 1, 32, 20 },
        { 4, 2, F, 0, 32, 24 } } },
    // The base offset moves every attribute.
    { 0x301, 1000, 28, { { 0, 3, F, 0, 28, 1000 }, { 1, 2, F, 0, 28, 1012 }, { 2, 2, F, 0, 28, 1020 } } },
    // Only set 2: the sets below it still take their place.
    { 0x401, 0, 36, { { 0, 3, F, 0, 36, 0 }, { 1, 2, F, 0, 36, 12 }, { 2, 2, F, 0, 36, 20 }, { 3, 2, F, 0, 36, 28 } } },
    // The diffuse colour between the normal and the tangents.
    { 0x3D,
      0,
      52,
      { { 0, 3, F, 0, 52, 0 },
        { 1, 3, F, 0, 52, 12 },
        { 2, 4, B, 1, 52, 24 },
        { 3, 3, F, 0, 52, 28 },
        { 4, 3, F, 0, 52, 40 } } },
    // A format without the position bit still gets location 0.
    { 0x100, 0, 20, { { 0, 3, F, 0, 20, 0 }, { 1, 2, F, 0, 20, 12 } } },
};

TEST_F(GlFvfAttribTest, FormatsBecomeTheirAttributeArrays) {
    for (const LayoutCase & c : s_layouts) {
        SCOPED_TRACE(::testing::Message() << "fvf 0x" << std::hex << c.fvf << " base " << std::dec << c.base);
        s_enabled.clear();
        s_pointers.clear();
        GlFvfSetAttributes(nullptr, c.fvf, c.base);
        EXPECT_EQ(GlFvfStride(c.fvf), c.stride);
        EXPECT_TRUE(s_pointers == c.pointers);
        std::vector<GLuint> expectEnabled;
        for (const Pointer & p : c.pointers)
            expectEnabled.push_back(p.index);
        EXPECT_EQ(s_enabled, expectEnabled);
    }
}

TEST_F(GlFvfAttribTest, TangentFrameBesideSeparateVectorsIsFatal) {
    for (u32 fvf : { 0x45u, 0x51u, 0x61u }) {
        EXPECT_ASSERTION(
            GlFvfSetAttributes(nullptr, fvf, 0),
            "!(fvf & GR_FVF_TANGENT_FRAME) || !(fvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))");
        EXPECT_TRUE(s_pointers.empty());
    }
}

struct IndexCase {
    u32 fvf;
    u32 component;
    u32 location;
};

static const IndexCase s_indices[] = {
    { 0x141, 0x100, 4 },
    { 0x141, 0x40, 1 },
    { 0x301, 0x1, 0 },
    { 0x301, 0x100, 1 },
    { 0x301, 0x200, 2 },
    { 0x0F, 0x2, 1 },
    { 0x0F, 0x4, 2 },
    { 0x0F, 0x8, 3 },
    { 0x401, 0x400, 3 },
    { 0x34B, 0x200, 7 },
    // The diffuse colour comes before the tangents, as in the vertex.
    { 0x3D, 0x8, 2 },
    { 0x3D, 0x10, 3 },
    { 0x3D, 0x20, 4 },
};

TEST(GlFvfIndex, LocationsOfComponents) {
    for (const IndexCase & c : s_indices)
        EXPECT_EQ(GlFvfAttribIndex(c.fvf, c.component), c.location)
            << "fvf 0x" << std::hex << c.fvf << " component 0x" << c.component;
}

// The locations answered must be the ones the arrays were pointed at: find each component's attribute by its
// offset in the vertex and compare.
TEST_F(GlFvfAttribTest, IndexAgreesWithTheArraysOfEveryFormat) {
    const u32 sizes[] = { 12, 4, 12, 4, 12, 12, 12 }; // by flag bit 0..6
    const u32 order[] = { 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40 };   // as the core's converters write them
    for (u32 fvf = 0; fvf < 0x10000; fvf += 0x3B) {
        if ((fvf & 0x40) && (fvf & 0x34))
            continue;
        s_pointers.clear();
        GlFvfSetAttributes(nullptr, fvf, 0);
        u32 offset = 0;
        for (u32 flag : order) {
            if (flag != 0x1 && !(fvf & flag))
                continue;
            u32 location = GlFvfAttribIndex(fvf, flag);
            ASSERT_LT(location, s_pointers.size()) << std::hex << fvf;
            EXPECT_EQ(s_pointers[location].offset, offset) << std::hex << "fvf 0x" << fvf << " flag 0x" << flag;
            offset += sizes[MathHighBitPos(flag)];
        }
        u32 sets = fvf & 0xFF00 ? MathHighBitPos(fvf & 0xFF00) - 7 : 0;
        for (u32 k = 0; k < sets; ++k) {
            u32 location = GlFvfAttribIndex(fvf, 0x100u << k);
            ASSERT_LT(location, s_pointers.size());
            EXPECT_EQ(s_pointers[location].offset, offset + 8 * k) << std::hex << "fvf 0x" << fvf << " set " << k;
        }
        EXPECT_EQ(GlFvfStride(fvf), offset + 8 * sets);
    }
}

} // namespace GlFvfTestNs
