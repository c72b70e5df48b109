// ModelLoadBench: model files loaded from their expanded archive streams into their header and skeleton records, against a plain read of the same streams.
#include "Bench.h"
#include "BenchArchive.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelLoadInt.h"
#include "ModelChunkWriter.h"

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>

namespace {

namespace Cw = ModelChunkWriter;
namespace Mw = ModelFileWriter;

const unsigned kModels = 64;
const FileId   kFirst  = 0x5100;

// A character-sized expanded file: four geosets of 1500 vertices and 2400,
// 1200 and 600 indices at the three levels, one material; 30 bones of 40
// position and rotation keys, 8 sequences.
std::string ExpandedModel () {
    Cw::Header h;
    h.layered.resize(1);
    for (int g = 0; g < 4; ++g) {
        Cw::Geoset geoset;
        geoset.vertexCount = 1500;
        geoset.counts[0]   = 2400;
        geoset.counts[1]   = 1200;
        geoset.counts[2]   = 600;
        for (int level = 0; level < 3; ++level) {
            geoset.lists[level].clear();
            for (uint32_t i = 0; i < geoset.counts[level]; ++i)
                geoset.lists[level].push_back((uint16_t)((i * 7 + level) % 1500));
        }
        h.geosets.push_back(geoset);
    }
    Cw::Skeleton s;
    s.cylinders = { Cw::Cylinder { 0, 30, 90, 0 } };
    s.bones.clear();
    for (int b = 0; b < 30; ++b) {
        Cw::Bone bone;
        // A chain of siblings: each pops the one before.
        bone.flags = b ? 1 : 0;
        for (uint32_t k = 0; k < 40; ++k) {
            bone.position.times.push_back(k * 2500);
            bone.position.values.insert(bone.position.values.end(), { (float)k, 0, 0 });
            bone.rotation.times.push_back(k * 2500);
            bone.rotation.values.insert(bone.rotation.values.end(), { 0, 0, 0, 1 });
        }
        s.bones.push_back(bone);
    }
    s.sequences.clear();
    for (uint32_t q = 0; q < 8; ++q)
        s.sequences.push_back(Cw::Sequence { 0, q + 1, q * 10000, q * 10000 + 9000 });
    return Mw::File({ Cw::HeaderChunk(h), Cw::SkeletonChunk(s), Mw::NameList(4005, { u"\x100\x101" }) });
}

std::wstring Path (FileId id) {
    wchar_t path[3];
    MakeArchiveFilePath(id, path);
    return std::wstring(path, 2);
}

// Every record the load made goes again: onto the unused list, then away.
void DropRecords () {
    for (unsigned m = 0; m < kModels; ++m) {
        const std::wstring name = Path(kFirst + m);
        for (u32 kind : { (u32)CModelFile::KIND_GEOMETRY, (u32)CModelFile::KIND_SKELETON })
            if (CModelFile * file = ModelFileFind(kind, name.c_str())) {
                ModelFileTakeInstance(file);
                ModelFileReleaseInstance(file);
            }
    }
    ModelShutdown();
}

}  // namespace

int main () {
    BenchArchive scratch(L"VdModelLoadBench");
    if (!scratch.archive)
        return 1;
    const std::string model = ExpandedModel();
    for (unsigned m = 0; m < kModels; ++m) {
        HFile file = FileOpenArchive(nullptr, kFirst + m, 2, FILE_OPEN_WRITE, nullptr);
        FileWrite(file, model.data(), (unsigned)model.size());
        HandleClose(file);
    }
    printf("%u expanded models of %.1f KB\n", kModels, model.size() / 1e3);

    // The fewest models any load found whole, and the chunk reads refused.
    unsigned valid   = kModels;
    unsigned refused = 0;
    auto loadAll = [&] {
        unsigned whole = 0;
        for (unsigned m = 0; m < kModels; ++m) {
            CModelGeom * geom = nullptr;
            CModelSkel * skel = nullptr;
            whole += ModelFileLoad(Path(kFirst + m).c_str(), &geom, &skel);
        }
        valid = std::min(valid, whole);
    };
    auto readAll = [&] {
        for (unsigned m = 0; m < kModels; ++m) {
            HFile        file  = FileOpenArchive(nullptr, kFirst + m, 2, FILE_OPEN_READ, nullptr);
            unsigned     bytes = 0;
            const void * data  = FileRead(file, &bytes);
            BenchKeep(data);
            FileReadRelease(file, data);
            HandleClose(file);
        }
    };
    // The share of the chunks' reading into the records, without the archive
    // and the runtime's validation pass.
    auto chunksAll = [&] {
        for (unsigned m = 0; m < kModels; ++m) {
            HRiff         riff = RiffOpenData(RIFF_OPEN_IN_PLACE, (unsigned)model.size(), model.data());
            ModelFileData geom {};
            ModelSkeletonData skel {};
            ModelGeomLoad geomLoad;
            ModelSkelLoad skelLoad;
            refused += ModelLoadHeaderChunks(riff, &geom, &geomLoad) != 0;
            refused += ModelLoadSkelChunks(riff, &skel, &skelLoad) != 0;
            ModelGeomLoadFree(&geomLoad);
            ModelSkelLoadFree(&skelLoad);
            HandleClose(riff);
        }
    };
    // One untimed pass of each warms the archive's pages, the heap and the
    // code alike on every side. Then the sides take turns, each kept at its
    // best over the rounds: a spell of load from the machine's other work
    // falls on all of them, rather than on whichever ran during it.
    DropRecords();
    loadAll();
    readAll();
    chunksAll();
    const int kRounds = 15;
    double    load = 1e30, read = 1e30, chunks = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        load   = std::min(load, BenchTimeAfter(DropRecords, loadAll, 1));
        read   = std::min(read, BenchTime(readAll, 1));
        chunks = std::min(chunks, BenchTime(chunksAll, 1));
    }
    BenchReport("ModelFileLoad (per model)", load, "archive read of stream 2", read, kModels);
    BenchReport("chunks read into records", chunks, "archive read of stream 2", read, kModels);
    const bool ok = valid == kModels && !refused;
    if (!ok) {
        CModelGeom * geom = nullptr;
        CModelSkel * skel = nullptr;
        ModelFileLoad(Path(kFirst).c_str(), &geom, &skel);
        printf("ModelLoadBench: %u of %u models loaded whole (header %d, skeleton %d), %u chunk reads refused\n",
               valid, kModels, geom->m_valid, skel->m_valid, refused);
    }
    DropRecords();
    return ok ? 0 : 1;
}
