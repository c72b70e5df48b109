// ModelDecompressBench: a 2 MB stored model file expanded into its archive streams, against copying the same bytes from one archive stream to another.
#include "Bench.h"
#include "BenchArchive.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelBloatInt.h"
#include "ModelPackedWriter.h"

#include <string>
#include <windows.h>

namespace {

namespace Pw = ModelPackedWriter;

// Sixteen grids of 64 x 64 vertices and a skeleton of 40 animated bones,
// without level-of-detail targets: about 2 MB stored.
std::string StoredModel () {
    Pw::Header header;
    header.flags = 0x8;
    for (int g = 0; g < 16; ++g)
        header.geosets.push_back(Pw::GridGeoset(64, 64, 0.5f + g));
    Pw::Skeleton skel;
    skel.cylinders = { { 0, 10, 20, 30 } };
    for (int b = 0; b < 40; ++b) {
        Pw::Bone bone;
        for (uint32_t k = 0; k < 60; ++k) {
            bone.tTimes.push_back(k * 3333);
            bone.rTimes.push_back(k * 3333);
            bone.rWords.push_back({ (uint16_t)(20000 + 97 * k), (uint16_t)(32767 - 31 * k), (uint16_t)(1000 * b) });
        }
        skel.bones.push_back(bone);
    }
    skel.sequences = { { 1, 0, 200000 } };
    return Pw::File({ Pw::HeaderChunk(header), Pw::SkeletonChunk(skel) });
}

void Copy (FileId id) {
    HFile        from  = FileOpenArchive(nullptr, id, 0, FILE_OPEN_READ, nullptr);
    unsigned     bytes = 0;
    const void * data  = FileRead(from, &bytes);
    HFile        to    = FileOpenArchive(nullptr, id, 3, FILE_OPEN_WRITE, nullptr);
    FileWrite(to, data, bytes);
    HandleClose(to);
    FileReadRelease(from, data);
    HandleClose(from);
}

}  // namespace

int main () {
    BenchArchive scratch(L"VdModelDecompressBench");
    if (!scratch.archive)
        return 1;
    const std::string stored = StoredModel();
    const FileId      id     = 0x4242;
    HFile             file   = FileOpenArchive(nullptr, id, 0, FILE_OPEN_WRITE, nullptr);
    FileWrite(file, stored.data(), (unsigned)stored.size());
    HandleClose(file);
    printf("stored model: %.2f MB\n", stored.size() / 1e6);

    int          ok      = 1;
    const double expand  = BenchTime([&] { ok &= ModelFileDecompress(id, (unsigned)stored.size(), stored.data(), nullptr); });
    const double copy    = BenchTime([&] { Copy(id); });
    BenchReport("ModelFileDecompress (2 MB)", expand, "archive stream copy", copy, 1);
    // The share of the expansion itself, without the archive's writes.
    const double inMemory = BenchTime([&] {
        HRiff      riff = RiffOpenData(RIFF_OPEN_IN_PLACE, (unsigned)stored.size(), stored.data());
        TArray<u8> mainBytes, infoBytes;
        ok &= MdlBloatFile(L"bench", riff, 2, &mainBytes, &infoBytes);
        HandleClose(riff);
    });
    BenchReport("expansion in memory", inMemory, "archive stream copy", copy, 1);
    if (!ok)
        printf("ModelDecompressBench: the model did not expand\n");
    return ok ? 0 : 1;
}
