// FuzzSeedsModelChunk: the seeds of the header and skeleton chunk target, written by the tests' chunk writer.
#include "FuzzSeeds.h"

#include "../Engine/Model/ModelChunkWriter.h"

// A header with every section and a skeleton with every section; the first
// byte chooses the parser and the list sizes.
void ModelChunkSeeds () {
    namespace Mcw = ModelChunkWriter;
    Mcw::Header h;
    h.lights = { std::string(28, '\1') };
    Mcw::LightAnim anim;
    anim.colourTimes = { 0.0f, 0.5f };
    anim.colours     = { { 1, 2, 3 }, { 4, 5, 6 } };
    h.lightAnims     = { anim };
    h.option         = 1;
    h.layered.resize(1);
    h.layered[0].shaders = { Mcw::Shader { 0x5, -1, 0, 1, 0x81, 5 } };
    h.binary.resize(1);
    h.binary[0].textures = { { 0x10, 0x85, 2 } };
    h.binary[0].consts   = { { 1, 2, "Glow" } };
    h.binary[0].uvAnims  = { { 1, 0 } };
    h.cloths.resize(1);
    Mcw::Cloth & reduced = h.cloths[0];
    reduced.flags          = 0;
    reduced.vertices       = std::vector<float>(5 * 5, 0.0f);
    reduced.lodVertexCount = 3;
    reduced.lodIndices     = { 0, 1, 2 };
    reduced.weights        = std::vector<float>(6, 0.5f);
    reduced.lodVertices    = { 0, 1, 2, 0, 1, 2 };
    h.lightnings           = { { 1, 2 } };
    h.geosets.resize(2);
    h.geosets[1].counts[2] = 6;
    h.geosets[1].lists[2]  = { 0, 1, 2, 2, 1, 0 };
    h.geosets[1].seams     = { { 1, 2, 3 } };
    h.collisions.resize(1);
    h.streakSystems = { -1, 2 };
    h.visLists      = { { { 0, 1 } } };
    h.clouds        = { { -1, 0, 2, 0 }, { 1, 1, 1, 0 } };
    h.emitters      = { { 0, 3 }, { 1, 1 }, { 2, 2 } };
    h.obEntries     = { { 0, 5 } };
    std::string bytes = std::string(1, (char)((2 << 4 | 5) << 1)) + Mcw::HeaderBytes(h);
    WriteSeed("ModelChunkFuzz", "header", bytes.data(), bytes.size());

    Mcw::Skeleton s;
    s.cylinders    = { { 0, 10, 20, 0 }, { 2, 5, 6, 0 } };
    s.actionPoints = { { 1, 0, 0, 0, 0, 0 } };
    s.bones.resize(2);
    s.bones[0].rotation.times  = { 0, 10 };
    s.bones[0].rotation.values = std::vector<float>(8, 0.5f);
    s.visTracks                = { { 1, 0, { 0, 5 } } };
    s.keys                     = { { 0, 1 }, { 5, 2 } };
    s.sequences[0].endKey      = 2;
    s.boneLists                = { { 0, 0, 0, { 1, 2 } } };
    s.sounds.resize(2);
    s.sounds[1].seqIndex = 0x10000;
    s.soundRecords       = { { 1, 2, 3 } };
    s.texAnims.resize(1);
    s.section40   = { { 0, 1, std::string(8, 'a') } };
    s.section2000 = { { 0, 1, std::string(5, 'b') } };
    s.section8000 = { { 1, 2, 3 } };
    bytes         = std::string(1, (char)(2 << 1 | 1)) + Mcw::SkeletonBytes(s);
    WriteSeed("ModelChunkFuzz", "skeleton", bytes.data(), bytes.size());
}
