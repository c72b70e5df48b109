// FuzzSeedsDrivers: the seeds of the drivers' targets: a model's animation files, the model loader, the skeleton's cameras and the map's download expansion, written by the tests' own writers.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "../Engine/Map/MapFileWriter.h"
#include "../Engine/Map/Terrain/TrnTileWriter.h"
#include "../Engine/Model/ModelChunkWriter.h"
#include "../Engine/Model/ModelPackedWriter.h"

#include <string>
#include <vector>

static void Seed (const char * target, const char * name, const std::string & bytes) {
    WriteSeed(target, name, bytes.data(), bytes.size());
}

// Files as FuzzNextPart reads them.
static std::string Parts (const std::vector<std::string> & files) {
    std::string out;
    for (const std::string & file : files) {
        const uint32_t count = (uint32_t)file.size();
        for (int i = 0; i < 4; ++i)
            out += (char)(count >> (8 * i));
        out += file;
    }
    return out;
}

// A stored model naming two animation files, the first naming a third; one
// shares a sequence id with the model. Then files the walk skips: one of
// another model, one naming the model and itself, a name that leaves the folder.
static void ModelAnimSeeds () {
    namespace Pw = ModelPackedWriter;
    Pw::Skeleton skel;
    Pw::Bone     bone;
    bone.tTimes = { 0, 100 };
    bone.rTimes = { 0, 500 };
    bone.rWords = { { 20000, 32767, 32767 }, { 1000, 32767, 32767 } };
    bone.sTimes = { 9 };
    skel.bones     = { bone };
    skel.keyTimes  = { 1, 2 };
    skel.keyValues = { 4, 5 };
    skel.sequences = { { 1, 0, 100, 0, 1 }, { 2, 100, 200, 1, 2 } };
    const auto anim = [](const std::vector<Pw::Sequence> & seqs, const std::vector<std::u16string> & names,
                         uint32_t skelSig = 0x51) {
        std::vector<Pw::Chunk> chunks { Pw::ExpandedSkeletonChunk(skelSig, 0x52, 1, seqs, { 5, 6 }, { 3, 4 }) };
        if (!names.empty())
            chunks.push_back(Pw::AnimList(names));
        return Pw::File(chunks);
    };
    std::string model = Pw::File({ Pw::SkeletonChunk(skel), Pw::AnimList({ u"anim1.mdl", u"anim2.mdl" }) });
    Seed("ModelAnimFuzz", "chain",
         Parts({ model, anim({ { 3, 0, 10, 0, 2 }, { 2, 0, 10, 1, 2 } }, { u"anim3.mdl" }),
                 anim({ { 4, 0, 20, 0, 1 } }, {}), anim({ { 5, 0, 30, 0, 2 } }, {}) }));
    model = Pw::File({ Pw::SkeletonChunk(skel),
                       Pw::AnimList({ u"anim1.mdl", u"anim2.mdl", u"..\\anim3.mdl", u"anim4.mdl" }) });
    Seed("ModelAnimFuzz", "skipped",
         Parts({ model, anim({ { 6, 0, 10, 0, 1 } }, {}, 0x99), anim({ { 7, 0, 10, 0, 1 } }, { u"model.mdl", u"anim2.mdl" }),
                 anim({ { 8, 0, 10, 0, 1 } }, {}), "not a chunk file" }));
}

// An expanded model whose skeleton names animation files, one of them
// naming another; then files the loader refuses or skips: one naming the
// model back, one listed twice, one without sequences.
static void ModelFileLoadSeeds () {
    namespace Cw = ModelChunkWriter;
    namespace Mw = ModelFileWriter;
    Cw::Header h;
    h.layered.resize(1);
    Cw::Geoset g;
    g.counts[0] = g.counts[1] = g.counts[2] = 6;
    g.lists[0]  = { 0, 1, 2, 2, 1, 0 };
    h.geosets   = { g };
    Cw::Skeleton s;
    s.cylinders = { Cw::Cylinder { 0, 40, 100, 0 } };
    s.keys      = { { 10, 1 }, { 20, 2 } };
    s.sequences = { Cw::Sequence { 0, 4, 0, 50000, 0, 2, 0, 0.5f } };
    const auto anim = [](uint32_t id, const std::vector<std::u16string> & names) {
        Cw::Skeleton a;
        a.sequences = { Cw::Sequence { 0, id, 0, 30000, 0, 0, 0, 1 } };
        std::vector<Mw::Chunk> chunks { Cw::SkeletonChunk(a) };
        if (!names.empty())
            chunks.push_back(Mw::NameList(4008, names));
        return Mw::File(chunks);
    };
    std::string model = Mw::File({ Cw::HeaderChunk(h), Cw::SkeletonChunk(s), Mw::NameList(4005, { u"skin.tex" }),
                                   Mw::NameList(4008, { u"anim1.mdl", u"anim2.mdl" }) });
    Seed("ModelFileLoadFuzz", "chain", Parts({ model, anim(7, { u"anim3.mdl" }), anim(8, {}), anim(9, {}) }));
    Cw::Skeleton empty;
    empty.sequences.clear();
    model = Mw::File({ Cw::HeaderChunk(h), Cw::SkeletonChunk(s),
                       Mw::NameList(4008, { u"anim1.mdl", u"anim1.mdl", u"anim2.mdl", u"anim3.mdl" }) });
    Seed("ModelFileLoadFuzz", "skipped",
         Parts({ model, anim(7, { u"model.mdl" }), anim(8, { u"anim2.mdl" }), Mw::File({ Cw::SkeletonChunk(empty) }) }));
}

// Moving and still cameras, and one whose tracks the reader refuses.
static void ModelCameraSeeds () {
    namespace Mw = ModelFileWriter;
    Mw::CameraDesc moving { 7, { 1, 2, 3, 0, 0, 0, 1, 0.5f },
                            { { { 0, 0.01f, 0.5f }, { 0, 0, 0, 10, 20, 30, -5, 0, 2 } },
                              { { 0, 0.01f }, { 0, 0, 0, 1, 1, 0, 0, 0 } },
                              { { 0, 0.01f }, { 0.5f, 1.5f } } } };
    Mw::CameraDesc still { 9, { 4, 5, 6, 0, 1, 0, 0, 0.25f }, {} };
    Seed("ModelCameraFuzz", "cameras", Mw::File({ Mw::CameraChunk({ moving, still }) }));
    Mw::CameraDesc backwards = still;
    backwards.tracks[0]      = { { 0.02f, 0.01f }, { 0, 0, 0, 1, 1, 1 } };
    Seed("ModelCameraFuzz", "refused", Mw::File({ Mw::CameraChunk({ backwards }) }, 5));
}

// A downloaded map, as the download asks for it and with its own tracker,
// and a terrain texture.
static void MapBloatSeeds () {
    MapWFile stripped = MapWClientFile(1);
    stripped.Put(MapWId(4, 1, true), MapWDeps({ u"tree.mdl" }, 0x76981124));
    Seed("MapBloatFuzz", "map", std::string(1, (char)MAP_BLOAT_FUZZ_NO_OUTPUT) + stripped.Bytes());
    MapWFile bare;
    bare.Put(MapWId(0, 1), MapWHeader());
    Seed("MapBloatFuzz", "header-only", std::string(1, (char)MAP_BLOAT_FUZZ_OWN_TRACKER) + bare.Bytes());
    const std::string texture = TrnWPlainTile([](unsigned x, unsigned y) { return TrnWUniform((u16)(x * 64 + y), true); });
    Seed("MapBloatFuzz", "texture", std::string(1, (char)MAP_BLOAT_FUZZ_TEXTURE) + texture);
}

void DriverSeeds () {
    ModelAnimSeeds();
    ModelFileLoadSeeds();
    ModelCameraSeeds();
    MapBloatSeeds();
}
