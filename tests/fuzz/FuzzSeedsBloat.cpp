// FuzzSeedsBloat: the seeds of the model expander: stored model files from the tests' own stored-form writer.
#include "../Engine/Model/ModelPackedWriter.h"
#include "FuzzSeeds.h"

void ModelBloatSeeds () {
    namespace Pw = ModelPackedWriter;
    Pw::Header header;
    header.flags   = 0x8 | 0x20 | 0x2;
    header.target1 = 0.5f;
    header.target2 = 0.25f;
    header.geosets = { Pw::GridGeoset(4, 4) };
    Pw::Out lights;
    lights.U32(1);
    lights.Zeros(28);
    header.lights = lights.data;
    Pw::Cloth cloth;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            cloth.vertices.insert(cloth.vertices.end(), { (float)x, 0.0f, (float)y });
    cloth.indices = { 0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4, 3, 4, 6, 4, 7, 6, 4, 5, 7, 5, 8, 7 };
    cloth.locked  = 3;
    cloth.bend    = 1;
    cloth.softs   = { { 5, 128 } };
    header.cloths = Pw::ClothSection({ cloth });

    Pw::Skeleton skel;
    skel.cylinders = { { 0, 10, 20, 30 } };
    Pw::Bone bone;
    bone.tTimes = { 0, 100, 250 };
    bone.rTimes = { 0, 500 };
    bone.rWords = { { 20000, 32767, 32767 }, { 1000, 32767, 32767 } };
    bone.sTimes = { 9 };
    skel.bones     = { bone };
    skel.keyTimes  = { 1, 2 };
    skel.keyValues = { 4, 5 };
    skel.sequences = { { 5, 0, 100, 0, 1 }, { 9, 100, 200, 1, 2 } };
    skel.sounds    = { { 10, 9, 0, 0 }, { 0, 0xD3BDF2C9u, 0, 1 } };
    skel.visTracks = { { 1, 2, 3 } };

    std::string bytes = Pw::File({ Pw::HeaderChunk(header), Pw::SkeletonChunk(skel),
                                   ModelFileWriter::StoredNameList(3003, { u"a.dds" }),
                                   Pw::AnimList({ u"walk.anm" }) });
    WriteSeed("ModelBloatFuzz", "whole", bytes.data(), bytes.size());
    bytes = Pw::File({ Pw::SkeletonChunk(skel), Pw::Chunk { 4003, "picture" } }, 5);
    WriteSeed("ModelBloatFuzz", "pictured", bytes.data(), bytes.size());
    header.geosets[0].indices.pop_back();
    bytes = Pw::File({ Pw::HeaderChunk(header) });
    WriteSeed("ModelBloatFuzz", "refused", bytes.data(), bytes.size());
}
