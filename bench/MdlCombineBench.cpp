// MdlCombineBench: a character's eight part files of 5,000 vertices combined onto its composited skeleton, against copying their vertex and index buffers once.
#include "Bench.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Model/MdlCombineInt.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelInt.h"
#include "ModelChunkWriter.h"
#include "ModelFileWriter.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

namespace Cw = ModelChunkWriter;
namespace Mw = ModelFileWriter;

const u32 kParts    = 8;
const u32 kVertices = 5000;
const u32 kBones    = 32;
const u32 kGroups   = 8;      // one bone each, in runs of the part's vertices
const u32 kSeams    = 50;     // shared with each neighbouring part
const u32 kIndices[3] = { 9000, 4500, 2250 };

// Position, group, normal, one texture set.
struct Vertex {
    float pos[3];
    u32   group;
    float normal[3];
    float uv[2];
};

std::string Part (u32 p) {
    Cw::Header h;
    h.option = 1;
    h.layered.resize(1);
    h.layered[0].shaders[0].slot = 0;   // the file's own texture, no blit slot
    Cw::Geoset g;
    g.modelFvf    = 0x17;
    g.vertexCount = kVertices;
    std::vector<Vertex> vertices(kVertices);
    for (u32 v = 0; v < kVertices; ++v) {
        const float a = 0.01f * (float)v;
        vertices[v]   = { { cosf(a) * (float)(p + 1), sinf(a), (float)v * 0.001f }, v * kGroups / kVertices,
                          { 0, 0, 1 }, { (float)(v % 64) / 64, (float)(v / 64) / 80 } };
    }
    // Both sides of a seam carry its texture coordinates: they weld.
    for (u32 k = 0; k < kSeams; ++k) {
        vertices[k].uv[0]                      = (float)k / kSeams;
        vertices[k].uv[1]                      = (float)p / kParts;
        vertices[kVertices - kSeams + k].uv[0] = (float)k / kSeams;
        vertices[kVertices - kSeams + k].uv[1] = (float)((p + 1) % kParts) / kParts;
    }
    g.vertices.assign((const char *)vertices.data(), vertices.size() * sizeof(Vertex));
    g.groupTransforms.assign(kGroups, 1);
    g.transforms.clear();
    for (u32 i = 0; i < kGroups; ++i)
        g.transforms.push_back(1 + (p * 3 + i) % (kBones - 1));
    // The first vertices meet the part before, the last ones the part after.
    for (u32 k = 0; k < kSeams; ++k)
        g.seams.push_back({ k, p, k });
    for (u32 k = 0; k < kSeams; ++k)
        g.seams.push_back({ kVertices - kSeams + k, (p + 1) % kParts, k });
    for (u32 level = 0; level < 3; ++level) {
        g.counts[level] = kIndices[level];
        g.lists[level].clear();
        for (u32 i = 0; i < kIndices[level]; ++i)
            g.lists[level].push_back((u16)((i * 7 + level) % kVertices));
    }
    h.geosets.push_back(g);
    // Half the parts share one texture, so two combo sets of four files.
    return Mw::File({ Cw::HeaderChunk(h), Mw::NameList(4005, { p < kParts / 2 ? u"skin.tex" : u"mail.tex" }) });
}

std::string Skeleton () {
    Cw::Skeleton s;
    s.sectionFlags = 0x1;   // composited
    s.bones.clear();
    for (u32 b = 0; b < kBones; ++b) {
        Cw::Bone bone;
        bone.flags = b ? 1 : 0;   // every other bone a child of the root
        s.bones.push_back(bone);
    }
    s.sequences[0].id = 10;
    return Mw::File({ Cw::SkeletonChunk(s) });
}

std::wstring Write (const std::wstring & path, const std::string & bytes) {
    FILE * out = _wfopen(path.c_str(), L"wb");
    if (out) {
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
    return path;
}

}  // namespace

int main () {
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"VdMdlCombineBench";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::wstring> paths;
    for (u32 p = 0; p < kParts; ++p)
        paths.push_back(Write(folder + L"\\part" + std::to_wstring(p) + L".mdl", Part(p)));
    const std::wstring skelPath = Write(folder + L"\\body.skl", Skeleton());

    CModelSkel * skel = nullptr;
    ModelFileLoad(skelPath.c_str(), nullptr, &skel);
    std::vector<CModelGeom *> files(kParts);
    bool loaded = skel && skel->m_valid && (skel->m_skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED);
    for (u32 p = 0; p < kParts; ++p) {
        ModelFileLoad(paths[p].c_str(), &files[p], nullptr);
        loaded = loaded && files[p] && files[p]->m_valid && files[p]->m_meshPartCount == 1;
    }
    if (!loaded) {
        printf("MdlCombineBench: the part files did not load\n");
        return 1;
    }
    ModelFileTakeInstance(skel);
    for (CModelGeom * file : files)
        ModelFileTakeInstance(file);

    // Each run combines onto a fresh private skeleton into an empty record.
    const HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
    u32              flags[kParts];
    u8               combined[kParts];
    CModelSkel *     copy = nullptr;
    CModelGeom *     dest = nullptr;
    u32              good = 0;
    auto release = [&] {
        if (copy) {
            ModelSkelReleaseContents(copy);
            delete copy;
        }
        delete dest;
        copy = nullptr;
        dest = nullptr;
    };
    const double combine = BenchTimeAfter(
        [&] {
            release();
            copy = ModelSkelMakePrivate(skel);
            dest = new CModelGeom(L"combined");
        },
        [&] {
            good = MdlCombineFiles(dest, kParts, files.data(), copy, blits, flags, combined) ? 1 : 0;
        });
    u32 parts = dest->m_meshPartCount, vertices = 0;
    for (u32 i = 0; i < parts; ++i)
        vertices += dest->m_meshParts[i].geoset->vertexCount;
    u32 taken = 0;
    for (u32 p = 0; p < kParts; ++p)
        taken += combined[p];
    release();

    // The reference: every part's vertex buffer and index lists copied once
    // into blocks made beforehand, as the combination writes into the blocks
    // its last output left; and, for scale, the same copy into new blocks.
    auto copyParts = [&](std::vector<std::vector<u8>> & into) {
        for (u32 p = 0; p < kParts; ++p) {
            const ModelMeshPart &     part = files[p]->m_meshParts[0];
            const ModelMeshGeometry * g    = part.geoset;
            std::vector<u8> &         v    = into[4 * p];
            v.resize((size_t)g->vertexCount * GrFvfGetVertexSize(g->vertexFvf));
            memcpy(v.data(), g->vertices, v.size());
            BenchKeep(v[0]);
            for (u32 level = 0; level < 3; ++level) {
                std::vector<u8> & i = into[4 * p + 1 + level];
                i.resize(2 * (size_t)part.indexCounts[level]);
                memcpy(i.data(), g->indices[level], i.size());
                BenchKeep(i[0]);
            }
        }
    };
    std::vector<std::vector<u8>> fresh, kept(4 * kParts);
    const double copyOnce = BenchTimeAfter([&] { fresh.assign(4 * kParts, std::vector<u8>()); },
                                           [&] { copyParts(fresh); });
    const double copyKept = BenchTime([&] { copyParts(kept); });
    // What the output's own blocks cost: one vertex block per combo set of
    // that size taken from the heap, written and given back.
    const size_t block = (size_t)vertices * sizeof(Vertex) / (parts ? parts : 1);
    const double heap  = BenchTime([&] {
        for (u32 k = 0; k < parts; ++k) {
            void * b = MEM_ALLOC(block);
            memset(b, 1, block);
            BenchKeep(b);
            MemFree(b);
        }
    });
    printf("%u part files of %u vertices: %u combined into %u geosets of %u vertices\n", kParts, kVertices, taken,
           parts, vertices);
    BenchReport("MdlCombineFiles (per part file)", combine, "vertex and index copy", copyOnce, kParts);
    BenchReport("MdlCombineFiles (per part file)", combine, "copy into blocks made before", copyKept, kParts);
    BenchReport("MdlCombineFiles (per part file)", combine, "its vertex blocks from the heap", heap, kParts);
    // A character is combined again at every change of equipment, into the
    // blocks its last combination left: the copy into blocks made before is
    // the work it must do.
    const double ratio = copyKept > 0 ? combine / copyKept : 0;
    printf("goal: within 10x of the copy into blocks made before: %s (%.2fx)\n", ratio <= 10 ? "met" : "missed", ratio);

    for (CModelGeom * file : files)
        ModelFileReleaseInstance(file);
    ModelFileReleaseInstance(skel);
    ModelShutdown();
    for (const std::wstring & path : paths)
        DeleteFileW(path.c_str());
    DeleteFileW(skelPath.c_str());
    RemoveDirectoryW(folder.c_str());
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return good && taken == kParts ? 0 : 1;
}
