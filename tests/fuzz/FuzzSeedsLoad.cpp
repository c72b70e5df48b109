// FuzzSeedsLoad: the seeds of the loader's target: expanded model files written by the tests' chunk writer.
#include "FuzzSeeds.h"

#include "../Engine/Model/ModelChunkWriter.h"

void ModelLoadSeeds () {
    namespace Cw = ModelChunkWriter;
    namespace Mw = ModelFileWriter;
    Cw::Header h;
    h.layered.resize(1);
    Cw::Geoset g;
    g.counts[0] = g.counts[1] = g.counts[2] = 6;
    g.lists[0]  = { 0, 1, 2, 2, 1, 0 };
    h.geosets   = { g };
    Cw::Skeleton s;
    s.sectionFlags = 0x2;
    s.cylinders    = { Cw::Cylinder { 0, 40, 100, 0 } };
    s.keys         = { { 10, 1 }, { 20, 2 }, { 30, 3 } };
    s.sequences    = { Cw::Sequence { 0, 4, 0, 50000, 0, 2, 0, 0.5f }, Cw::Sequence { 0, 9, 0, 90000, 2, 3, 0, 1 } };
    std::string bytes = Mw::File({ Cw::HeaderChunk(h), Cw::SkeletonChunk(s), Mw::NameList(4005, { u"skin.tex" }),
                                   Mw::NameList(4006, { u"step.wav" }), Mw::NameList(4008, { u"anims\\walk.mdl" }) });
    WriteSeed("ModelLoadFuzz", "whole", bytes.data(), bytes.size());
    bytes = Mw::File({ Cw::SkeletonChunk(s) }, 5);
    WriteSeed("ModelLoadFuzz", "skeleton", bytes.data(), bytes.size());
}
