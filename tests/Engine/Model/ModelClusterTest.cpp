// ModelClusterTest: the geosets, shared textures and flags handed out for the simple models of a cluster, and the models refused.
#include "ModelTestFile.h"

#include <memory>

namespace ModelClusterTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

// One triangle with one texture coordinate set.
static const ModelMeshGeometry * TexturedTriangle () {
    static const float             s_v[3][5] = { { 0, 0, 0, 0, 0 }, { 1, 0, 0, 1, 0 }, { 0, 1, 0, 0, 1 } };
    static const u16               s_idx[3]  = { 0, 1, 2 };
    static const ModelMeshGeometry s_g       = { 3, GR_FVF_POSITION | 0x100, s_v, { s_idx, s_idx, s_idx }, 0, nullptr,
                                                 0, nullptr };
    return &s_g;
}

class ModelClusterFixture : public ModelTestFile::Fixture {
protected:
    void TearDown () override {
        for (HGrGeoset g : m_geosets)
            if (g)
                HandleClose(g);
        for (HGrTexture t : m_textures)
            if (t)
                HandleClose(t);
        ModelTestFile::Fixture::TearDown();
    }
    // A model a cluster takes: one geoset, one layered material without
    // culling, of one plain texture.
    File & Simple (const wchar_t * name, const wchar_t * texture) {
        m_sources.emplace_back(new File(name, 1, 1));
        File & f = *m_sources.back();
        f.texPaths = { texture };
        f.layered[0].flags = 0x80;
        f.layerOps[0]      = 7;
        f.layerFlags[0]    = 0x40000;
        return f;
    }
    void Run (const std::vector<const wchar_t *> & names) {
        for (const std::unique_ptr<File> & f : m_sources)
            Serve(*f);
        const size_t n = names.size();
        m_geosets.assign(n, nullptr);
        m_indices.assign(n, 99);
        m_textures.assign(n, (HGrTexture)1);
        m_flags.assign(n, 99);
        m_count = 99;
        ModelClusterCreate((u32)n, names.data(), m_geosets.data(), &m_count, m_indices.data(), m_textures.data(),
                           m_flags.data());
    }

    std::vector<std::unique_ptr<File>> m_sources;
    std::vector<HGrGeoset>             m_geosets;
    std::vector<u32>                   m_indices;
    std::vector<HGrTexture>            m_textures;
    std::vector<u32>                   m_flags;
    u32                                m_count = 0;
};

TEST_F(ModelClusterFixture, TexturesAreSharedByNameAndFolderAndTheSlotsPastTheCountAreCleared) {
    Simple(L"Zone\\Fern.mdl", L"Leaf.tex");
    Simple(L"zone\\Moss.mdl", L"LEAF.TEX");
    Simple(L"Other\\Fern.mdl", L"Leaf.tex");
    Simple(L"Zone\\Rock.mdl", L"Stone.tex");
    Run({ L"Zone\\Fern.mdl", L"zone\\Moss.mdl", L"Other\\Fern.mdl", L"Zone\\Rock.mdl", L"Zone\\Absent.mdl" });
    EXPECT_EQ(m_count, 3u);
    const u32 indices[] = { 0, 0, 1, 2, 0 };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(m_indices[i], indices[i]) << i;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(m_textures[i]) << i;
    EXPECT_EQ(m_textures[3], nullptr);
    EXPECT_EQ(m_textures[4], nullptr);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(m_geosets[i]) << i;
    EXPECT_EQ(m_geosets[4], nullptr) << "a file that did not load";
}

TEST_F(ModelClusterFixture, ModelsThatAreNotSimpleAreRefusedWithALine) {
    File & twoGeosets = Simple(L"Two.mdl", L"Leaf.tex");
    twoGeosets.meshParts.push_back(twoGeosets.meshParts[0]);
    File & culling = Simple(L"Culls.mdl", L"Bark.tex");
    culling.layered[0].flags = 0;
    File & twoSided = Simple(L"TwoSided.mdl", L"Bark.tex");
    twoSided.layered[0].flags = 0x80 | 0x20000;
    File & blended = Simple(L"Blended.mdl", L"Bark.tex");
    blended.layerOps[0] = 5;
    File & flagged = Simple(L"Flagged.mdl", L"Bark.tex");
    flagged.layerFlags[0] = 0x40000 | 0x8;
    LogReader log;
    Run({ L"Two.mdl", L"Culls.mdl", L"TwoSided.mdl", L"Blended.mdl", L"Flagged.mdl" });
    const std::vector<std::string> lines = log.Lines(LOG_ERROR);
    auto count = [&lines](const std::string & part) {
        size_t n = 0;
        for (const std::string & line : lines)
            n += line.find(part) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("ClusterModel 'Culls.mdl' doesn't use GR_MATERIAL_DISABLE_CULLING"), 1u);
    for (const char * name : { "Two.mdl", "TwoSided.mdl", "Blended.mdl", "Flagged.mdl" })
        EXPECT_EQ(count(std::string("Model: GetClusterInfo failed on '") + name + "' (undefined)"), 1u) << name;
    EXPECT_EQ(count("GetClusterInfo failed on 'Culls.mdl'"), 0u);
    EXPECT_EQ(m_count, 1u) << "only the culling model's texture";
    EXPECT_TRUE(m_geosets[1]);
    for (size_t i : { 0u, 2u, 3u, 4u }) {
        EXPECT_EQ(m_indices[i], 0u) << i;
        EXPECT_EQ(m_geosets[i], nullptr) << i;
    }
}

TEST_F(ModelClusterFixture, ClusterFlagsComeFromTheHeaderFlagsAndTheTextureCoordinates) {
    File & plain    = Simple(L"Plain.mdl", L"Leaf.tex");
    File & textured = Simple(L"Textured.mdl", L"Leaf.tex");
    textured.meshParts[0].geoset = TexturedTriangle();
    textured.geom.m_geometryFlags = 0x20;
    (void)plain;
    Run({ L"Plain.mdl", L"Textured.mdl" });
    EXPECT_EQ(m_flags[0], 0u);
    EXPECT_EQ(m_flags[1], 0x3u);
    EXPECT_EQ(m_count, 1u);
}

} // namespace ModelClusterTest
