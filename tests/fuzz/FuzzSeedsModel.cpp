// FuzzSeedsModel: the seeds of the model targets, written by the tests' own QMET and model-file writers.
#include "FuzzSeeds.h"

#include "../Engine/Model/ModelFileWriter.h"
#include "../Engine/Model/ModelQmetWriter.h"

// Effects tables by path and by archive id, with layers of every texture
// kind, binary entries with both constant kinds, and a table with a record
// shared between two keys.
static void EffectsSeeds () {
    QmetTable paths;
    paths.colors      = {0xFFFF0000, 0x8000FF00};
    paths.texPaths    = {u"fx\\glow.dds", u"fx\\wash.dds"};
    paths.keys        = {{3, 0x1, {{0, 0, 1, 0x8, -1}, {12, 1, 0, 0x5, -2}}},
                         {9, 0x2, {{4, 2, 0, 0x800, 3}, {1, 1, 1, 0x3, 0}, {13, 0, 0, 0x10000, -3}}}};
    paths.mtlPaths    = {u"mtl\\a.qmat", u"mtl\\b.qmat"};
    paths.constNames  = {"Glow", "Tint"};
    paths.constValues = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    QmetEntry named;
    named.replacementPath = u"mtl\\fx.qmat";
    named.textures        = {{1, 0}, {2, 1}};
    named.consts          = {{0, 3, 1}, {1, 4, 0}};
    paths.entries         = {{named, QmetEntry()}, {QmetEntry(), named}};
    std::string bytes     = QmetWrite(paths);
    WriteSeed("ModelEffectsFuzz", "paths", bytes.data(), bytes.size());

    QmetTable ids   = paths;
    ids.flags       = 1;
    ids.texIds      = {0x100, 0x200};
    ids.mtlIds      = {0x300, 0x400};
    QmetEntry byId  = named;
    byId.replacementId = 0x500;
    ids.entries     = {{byId, QmetEntry()}, {byId, byId}};
    bytes           = QmetWrite(ids);
    WriteSeed("ModelEffectsFuzz", "archive-ids", bytes.data(), bytes.size());

    QmetTable   shared = paths;
    shared.keys.push_back({12, 0, {}});
    QmetLayout  layout;
    MatfBytes   w{QmetWrite(shared, &layout)};
    size_t      recTable = 28 + (i32)w.Get(28);
    w.Link(recTable + 8, recTable + 4 + (i32)w.Get(recTable + 4));
    WriteSeed("ModelEffectsFuzz", "shared-record", w.bytes.data(), w.bytes.size());

    QmetTable empty;
    bytes = QmetWrite(empty);
    WriteSeed("ModelEffectsFuzz", "empty", bytes.data(), bytes.size());
}

// Collision data files: every hull kind, the information chunks, and the
// edges the readers refuse (an unknown kind, a hull past its chunk, a list
// whose count wraps in 32 bits).
static void CollisionSeeds () {
    namespace Cw = ModelFileWriter;
    const std::vector<std::vector<uint32_t>> records = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    std::vector<Cw::Hull> hulls;
    for (uint32_t kind = 0; kind < 5; ++kind)
        hulls.push_back(Cw::Hull { kind, Cw::CubePlanes(1.0f + kind) });
    std::string bytes = Cw::File({ Cw::HullChunk(hulls), Cw::InfoChunk(4, 5), Cw::ListChunk(4004, 2, records),
                                   Cw::ListChunk(4007, 1, records) });
    WriteSeed("ModelCollisionFuzz", "whole", bytes.data(), bytes.size());

    Cw::Hull cut { 1, Cw::CubePlanes(1) };
    cut.countOverride = 9;
    bytes = Cw::File({ Cw::HullChunk({ Cw::Hull { 7, Cw::CubePlanes(2) }, Cw::Hull { 0, Cw::CubePlanes(1) }, cut }) });
    WriteSeed("ModelCollisionFuzz", "refused-hulls", bytes.data(), bytes.size());

    bytes = Cw::File({ Cw::ListChunk(4004, 2, { records[0] }, 0x10000001u), Cw::ListChunk(4007, 1, {}),
                       Cw::InfoChunk(1, 1, 2) });
    WriteSeed("ModelCollisionFuzz", "refused-lists", bytes.data(), bytes.size());

    Cw::CameraDesc moving { 7, { 1, 2, 3, 0, 0, 0, 1, 0.5f },
                            { { { 0, 0.01f }, { 0, 0, 0, 10, 20, 30 } },
                              { { 0, 0.01f }, { 0, 0, 0, 1, 0, 0, 1, 0 } },
                              { { 0, 0.01f }, { 0.5f, 1.5f } } } };
    Cw::CameraDesc still { 9, { 4, 5, 6, 0, 1, 0, 0, 0.25f }, {} };
    bytes = Cw::CameraChunk({ moving, still }).data;
    WriteSeed("ModelCollisionFuzz", "cameras", bytes.data(), bytes.size());
}

// Model files: a pictured expanded file with every small chunk, a stored
// file with its stored lists and nodes, and the edges the readers refuse (a
// name past its chunk, a picture offset past the end, nodes with bytes after
// their records).
static void FileSeeds () {
    namespace Mf = ModelFileWriter;
    const std::vector<std::vector<uint32_t>> records = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    const std::vector<std::u16string>        names   = { u"Art\\a.dds", u"b.dds" };
    Mf::CameraDesc node { 3, { 1, 2, 3, 0, 0, 0, 1, 0 },
                          { { { 0.5f, 1.25f }, { 1, 2, 3, 4, 5, 6 } },
                            { { 0, 2.0f }, { 0, 0, 0, 1, 0, 0, 0, 1 } },
                            { { 0.25f, 0.5f }, { 1, 2 } } } };
    std::string bytes = Mf::File({ Mf::UiImageChunk({ "BM image", 4 }), Mf::ListChunk(4004, 2, records),
                                   Mf::NameList(4005, names), Mf::NameList(4006, { u"snd.wav" }),
                                   Mf::ListChunk(4007, 1, records), Mf::NameList(4008, { u"run.mdl" }),
                                   Mf::CameraChunk({ node, Mf::CameraDesc { 9, {}, {} } }),
                                   Mf::UiImageChunk({ "second" }, 4010), Mf::InfoChunk(1, 2),
                                   Mf::NameList(4013, { u"m.qmat" }), Mf::NameList(4014, names) },
                                 5);
    WriteSeed("ModelFileFuzz", "expanded", bytes.data(), bytes.size());

    bytes = Mf::File({ Mf::ListChunk(3002, 2, records), Mf::StoredNameList(3003, names),
                       Mf::StoredNameList(3004, { u"snd.wav" }), Mf::StoredNameList(3005, { u"run.mdl", u"walk.mdl" }),
                       Mf::CameraChunk({ node }, UINT32_MAX, 3006), Mf::StoredNameList(3008, { u"m.qmat" }),
                       Mf::StoredNameList(3009, names, 2) });
    WriteSeed("ModelFileFuzz", "stored", bytes.data(), bytes.size());

    bytes = Mf::File({ Mf::UiImageChunk({ "BM", 0, 40 }), Mf::Chunk { 4005, Mf::NameListBytes(names, 3) },
                       Mf::Chunk { 4006, Mf::NameListBytes(names, UINT32_MAX, false) },
                       Mf::Chunk { 4009, Mf::CameraChunk({ node }).data + "tail" },
                       Mf::ListChunk(4007, 1, records, 0x10000001u) },
                     5);
    WriteSeed("ModelFileFuzz", "refused", bytes.data(), bytes.size());
}

void ModelSeeds () {
    EffectsSeeds();
    CollisionSeeds();
    FileSeeds();
}
