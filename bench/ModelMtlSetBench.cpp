// ModelMtlSetBench: ModelMtlSetAcquire for 1,000 instances of one model file (each a hit on the file's shared set),
// against building that file's set once, into the recording back-end.
#include "Bench.h"
#include "BenchDevice.h"

#include "../tests/Engine/Gr/GrTestBackend.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Model/ModelMatInt.h"

#include <vector>

static const unsigned kInstances = 1000;
static const unsigned kMaterials = 24;      // layered materials of two to four layers
static const unsigned kTextures  = 12;

int main () {
    CBenchDevice device("ModelMtlSetBench");
    if (!device.Ok())
        return 1;

    // A character-sized file: its materials, layers and textures.
    std::vector<ModelLayeredMtl> layered;
    std::vector<u32>             selector, flags, unused, path;
    std::vector<i32>             a, b, ops;
    for (unsigned m = 0; m < kMaterials; ++m) {
        ModelLayeredMtl mtl = {};
        mtl.shaderCount     = 2 + m % 3;
        layered.push_back(mtl);
        for (unsigned l = 0; l < mtl.shaderCount; ++l) {
            selector.push_back(6);
            flags.push_back(0);
            a.push_back(0);
            unused.push_back(0);
            b.push_back(0);
            ops.push_back(l ? 13 : 0);
            path.push_back((m + l) % kTextures);
        }
    }
    std::vector<const wchar_t *> names(kTextures, L"t.dds");
    ModelMtlFile                 file;
    file.path                         = L"C:\\models\\bench.mdl";
    file.texCount                     = kTextures;
    file.texNames                     = names.data();
    file.layeredCount                 = kMaterials;
    file.layered                      = layered.data();
    file.layerTotal                   = (u32)ops.size();
    file.layers                       = {selector.data(), flags.data(), a.data(), unused.data(), b.data(), ops.data(),
                                         path.data()};
    for (unsigned t = 0; t < kTextures; ++t) {
        u32 argb = 0xFF000000 | (t * 0x151515);
        file.baseTexs.Add(GrBuildSolidColorTexture(&argb));
    }
    HGrTexture none[MODEL_NUM_TEX_BLITIDS] = {};

    // The file's set built afresh each run: released and freed after.
    double build = BenchTime([&] {
        ModelMtlSet * set      = nullptr;
        u32           setFlags = 0;
        ModelMtlSetAcquire(&file, 0, none, kTextures, &set, &setFlags);
        ModelMtlSetRelease(&file, set);
        ModelMtlSetFreeAll();
        device.Backend().calls.clear();
    });

    std::vector<ModelMtlSet *> holders(kInstances, nullptr);
    std::vector<u32>           holderFlags(kInstances, 0);
    // One instance holds the set throughout: every other acquisition is a hit.
    ModelMtlSet * keeper      = nullptr;
    u32           keeperFlags = 0;
    ModelMtlSetAcquire(&file, 0, none, kTextures, &keeper, &keeperFlags);
    double hits = BenchTime([&] {
        for (unsigned i = 0; i < kInstances; ++i)
            ModelMtlSetAcquire(&file, 0, none, kTextures, &holders[i], &holderFlags[i]);
        device.Backend().calls.clear();
        for (unsigned i = 0; i < kInstances; ++i) {
            ModelMtlSetRelease(&file, holders[i]);
            holders[i] = nullptr;
        }
    });
    // The hit figure includes the release that follows each acquisition.
    BenchReport("ModelMtlSetAcquire hit (and release)", hits / kInstances, "building the file's set once", build, 1);
    double ratio = build / (hits / kInstances);
    printf("goal: each hit at least 50x cheaper than a build: %.0fx, %s\n", ratio, ratio >= 50.0 ? "met" : "missed");
    printf("checks: %u materials in the set, %u layers\n", ModelMtlSetCount(keeper), file.layerTotal);

    ModelMtlSetRelease(&file, keeper);
    ModelMtlFileRelease(&file);
    ModelTexShutdown();
    return 0;
}
