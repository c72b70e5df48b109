// MdlCombineFixture: part files and composited skeletons written to a scratch folder, and characters built from them, for the combiner's tests.
#pragma once

#include "ModelChunkWriter.h"
#include "ModelFileWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include "Engine/Model/MdlCombineInt.h"

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace MdlCombineFixture {

namespace Mw = ModelFileWriter;
namespace Cw = ModelChunkWriter;

// The combiner's vertex layout: position, group, normal, one texture set.
constexpr uint32_t kModelFvf    = 0x17;
constexpr uint32_t kVertexBytes = 36;

struct Vertex {
    float    position[3];
    uint32_t group;
    float    normal[3];
    float    uv[2];
};
static_assert(sizeof(Vertex) == kVertexBytes, "the combiner's vertex");

inline std::string VertexBytes (const std::vector<Vertex> & vertices) {
    return std::string((const char *)vertices.data(), vertices.size() * sizeof(Vertex));
}

// One triangle of one group bound to the bone, at x.
inline Cw::Geoset Triangle (uint16_t material, uint32_t bone, float x = 0) {
    Cw::Geoset g;
    g.material   = material;
    g.modelFvf   = kModelFvf;
    g.vertices   = VertexBytes({ { { x, 0, 0 }, 0, { 0, 0, 1 }, { 0, 0 } },
                                 { { x + 1, 0, 0 }, 0, { 0, 0, 1 }, { 1, 0 } },
                                 { { x, 1, 0 }, 0, { 0, 0, 1 }, { 0, 1 } } });
    g.transforms = { bone };
    return g;
}

// The stored slot byte of a texture: 0 the file's own texture, n + 1 blit slot n.
constexpr uint8_t kOwnTexture = 6;
inline uint8_t SlotByte (uint8_t slot) {
    return slot == kOwnTexture ? 0 : (uint8_t)(slot + 1);
}

// A layered material of one shader reading the texture path, from the
// file's own texture unless a blit slot (0 to 5) is given.
inline Cw::LayeredMtl Layered (uint8_t path = 0, uint8_t slot = kOwnTexture, uint8_t op = 0) {
    Cw::LayeredMtl m;
    m.shaders[0].path = path;
    m.shaders[0].slot = SlotByte(slot);
    m.shaders[0].op   = op;
    return m;
}

// A part file: its header and its texture and material-file names.
struct Part {
    Cw::Header                header;
    std::vector<std::u16string> textures { u"skin.tex" };
    std::vector<std::u16string> mtlFiles;
    std::string Bytes () const {
        std::vector<Mw::Chunk> chunks { Cw::HeaderChunk(header), Mw::NameList(4005, textures) };
        if (!mtlFiles.empty())
            chunks.push_back(Mw::NameList(4013, mtlFiles));
        return Mw::File(chunks);
    }
};

// A part of one triangle of the material on the bone.
inline Part OneTriangle (uint32_t bone, const Cw::LayeredMtl & material = Layered(), float x = 0) {
    Part p;
    p.header.option = 1;   // texture slots stored
    p.header.layered.push_back(material);
    p.header.geosets.push_back(Triangle(0, bone, x));
    return p;
}

// A composited skeleton: bone i's parent number (1-based, 0 root), one
// sequence of id 10.
inline Cw::Skeleton Composited (const std::vector<uint32_t> & parents) {
    Cw::Skeleton s;
    s.sectionFlags = 0x1;
    s.bones.clear();
    for (uint32_t parent : parents) {
        Cw::Bone b;
        b.flags = parent;
        s.bones.push_back(b);
    }
    s.sequences[0].id = 10;
    return s;
}
// An action point {kind, three words, bone, track}.
inline std::array<uint32_t, 6> Point (uint32_t kind, uint32_t bone, uint32_t track = 0) {
    return { kind, 0, 0, 0, bone, track };
}

// A served part's mesh as the combiner takes it: one triangle of position,
// group, normal and a texture set on bone 0.
inline const ModelMeshGeometry * CombinableTriangle () {
    static const Vertex   s_v[3]   = { { { 0, 0, 0 }, 0, { 0, 0, 1 }, { 0, 0 } },
                                       { { 1, 0, 0 }, 0, { 0, 0, 1 }, { 1, 0 } },
                                       { { 0, 1, 0 }, 0, { 0, 0, 1 }, { 0, 1 } } };
    static const u16      s_idx[3] = { 0, 1, 2 };
    static const u32      s_one[1] = { 1 };
    static const u32      s_bone[1] = { 0 };
    static const ModelMeshGeometry s_g = { 3, GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TEXCOORD0, s_v,
                                           { s_idx, s_idx, s_idx }, 1, s_one, 1, s_bone };
    return &s_g;
}

class Fixture : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        m_folder = TestScratchFolder(L"MdlCombine");
        ModelTestFile::Fixture::SetUp();
    }
    void TearDown () override {
        ModelTestFile::Fixture::TearDown();
        TestRemoveTree(m_folder);
    }
    // A file under the scratch folder (sub-folders made); its full path.
    std::wstring Write (const std::wstring & name, const std::string & bytes) {
        const std::wstring path = m_folder + L"\\" + name;
        for (size_t at = path.find(L'\\', m_folder.size() + 1); at != std::wstring::npos; at = path.find(L'\\', at + 1))
            CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
        FILE * out = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(out);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        return path;
    }
    std::wstring WriteSkeleton (const std::wstring & name, const Cw::Skeleton & s) {
        return Write(name, Mw::File({ Cw::SkeletonChunk(s) }));
    }
    std::wstring WritePart (const std::wstring & name, const Part & p) { return Write(name, p.Bytes()); }

    // A character of the skeleton built from the part files; results[i] per file.
    HModel Build (const std::wstring & skeleton, const std::vector<std::wstring> & parts, std::vector<u32> * results = nullptr,
                  u32 createFlags = 0, const HGrTexture * blits = nullptr) {
        HModel handle = ModelCreateFromSkeleton(skeleton.c_str(), Vec3 {}, createFlags, blits);
        m_models.push_back(handle);
        std::vector<const wchar_t *> names;
        for (const std::wstring & p : parts)
            names.push_back(p.c_str());
        std::vector<u32> got(parts.size(), 7);
        ModelBuildFromFiles(handle, (u32)names.size(), names.data(), got.data());
        if (results)
            *results = got;
        return handle;
    }
    static const CModelGeom * Geom (HModel model) { return Obj(model)->m_geom; }
    static const CModelSkel * Skel (HModel model) { return Obj(model)->m_skel; }

    std::wstring m_folder;
};

} // namespace MdlCombineFixture
