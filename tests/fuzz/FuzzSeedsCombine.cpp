// FuzzSeedsCombine: the seeds of the combiner's target: a composited skeleton and part files written by the tests' chunk writer.
#include "FuzzSeeds.h"

#include "../Engine/Model/ModelChunkWriter.h"

namespace {

namespace Cw = ModelChunkWriter;
namespace Mw = ModelFileWriter;

void Blob (std::string * out, const std::string & bytes) {
    const uint32_t n = (uint32_t)bytes.size();
    for (int i = 0; i < 4; ++i)
        out->push_back((char)(n >> (8 * i)));
    *out += bytes;
}

// One triangle of position, group, normal and one texture set on the bone.
Cw::Geoset Triangle (uint32_t bone, uint16_t material) {
    Cw::Geoset g;
    g.material   = material;
    g.modelFvf   = 0x17;
    g.transforms = { bone };
    g.seams      = { { 0, 1, 2 } };
    return g;
}

} // namespace

void MdlCombineSeeds () {
    Cw::Skeleton s;
    s.sectionFlags = 0x1;
    s.bones.clear();
    for (uint32_t parent : { 0u, 1u, 2u, 1u }) {
        Cw::Bone b;
        b.flags = parent;
        s.bones.push_back(b);
    }
    s.visTracks.push_back(Cw::VisTrack());
    s.actionPoints.push_back({ 100, 0, 0, 0, 3, 1 });
    Cw::TexAnim anim;
    anim.id = 8;
    s.texAnims.push_back(anim);

    std::string input(1, (char)2);   // three part files
    Blob(&input, Mw::File({ Cw::SkeletonChunk(s) }));
    for (uint32_t i = 0; i < 3; ++i) {
        Cw::Header h;
        h.option = 1;
        Cw::LayeredMtl m;
        m.shaders[0].slot = i == 2 ? 3 : 6;
        m.shaders[0].op   = (uint8_t)i;
        h.layered.push_back(m);
        Cw::BinaryMtl b;
        b.textures.push_back(Cw::BinaryTexture { 0, 0, 6 });
        h.binary.push_back(b);
        h.geosets.push_back(Triangle(i, 0));
        h.geosets.push_back(Triangle(i + 1, 1));
        h.visLists = { { { 0, 1 }, { 1, 0 } } };
        Blob(&input, Mw::File({ Cw::HeaderChunk(h), Mw::NameList(4005, { u"skin.tex" }), Mw::NameList(4013, { u"mat.qmat" }) }));
    }
    WriteSeed("MdlCombineFilesFuzz", "character", input.data(), input.size());
}
