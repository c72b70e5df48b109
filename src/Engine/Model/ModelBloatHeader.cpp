// ModelBloatHeader: the expansion of the stored header chunk: its sections copied with their counts moved into the head, cloths expanded, and geosets rebuilt from packed normals, coordinate runs and reduced index lists.
#include "Engine/Model/ModelBloatInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Services/MeshReduce/GrMeshAdj.h"
#include "Engine/Services/MeshReduce/GrMeshReduce.h"

#include <math.h>

#define GEOSET_STORED_HEAD   32
#define GEOSET_EXPANDED_HEAD 36
#define GEOSET_MAX           254
#define GEOSET_MAX_TEX_SETS  8
#define LIGHT_MAX            4
#define LIGHT_BYTES          28
#define LEVEL_TOLERANCE      0.1f
// A reduced list is kept only when it saves at least a tenth of the indices.
#define LEVEL_KEEP_RATIO     0.9

enum : u32 {
    SECTION_GROUP_FLAG = 0x1,
    SECTION_LIGHTS     = 0x2,
    SECTION_CLOUDS     = 0x4,
    SECTION_GEOSETS    = 0x8,
    SECTION_COLLISION  = 0x10,
    SECTION_CLOTHS     = 0x20,
    SECTION_LIGHT_ANIM = 0x40,
    SECTION_LIGHTNING  = 0x80,
    SECTION_VIS_LISTS  = 0x100,
    SECTION_STREAKS    = 0x200,
    SECTION_400        = 0x400,
};

enum : u32 {
    GEOSET_NO_LEVEL1   = 0x2,
    GEOSET_NO_LEVEL2   = 0x4,
    GEOSET_TANGENTS    = 0x8,
    GEOSET_BITANGENTS  = 0x10,
    GEOSET_MARK        = 0x20,
};

static MdlLevelReduceProc s_reduceForTest;

void MdlBloatSetReducerForTest (MdlLevelReduceProc proc) {
    s_reduceForTest = proc;
}

static bool HeaderRefused (const char * why) {
    LogPrint(LOG_ERROR, "Model: stored header refused (%s)", why);
    return false;
}

//============================================================================
// Geosets
//============================================================================
static void DecodeDirection (const u8 * packed, float * out) {
    const u16 w0 = MdlGet16(packed), w1 = MdlGet16(packed + 2);
    const float x = w0 * (2.0f / 65535.0f) - 1.0f;
    const float y = (w1 & 0x7fff) * (2.0f / 32767.0f) - 1.0f;
    float       m = x * x + y * y;
    if (m > 1.0f)
        m = 1.0f;
    float z = sqrtf(1.0f - m);
    if (w1 & 0x8000)
        z = -z;
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

static void DecodeDirections (const u8 * packed, u32 count, TArray<float> * out) {
    out->SetCount(3 * count);
    for (u32 v = 0; v < count; ++v)
        DecodeDirection(packed + 4 * v, out->Data() + 3 * v);
}

// Walks one axis's runs: value i is that of the run covering coordinate i.
struct RunWalk {
    const u8 * lengths;
    const u8 * values;
    u32        runs, run, left;
};

static bool RunStart (RunWalk * w, const u8 * lengths, const u8 * values, u32 runs, u64 needed) {
    u64 covered = 0;
    for (u32 r = 0; r < runs; ++r)
        covered += MdlGet16(lengths + 2 * r);
    if (covered < needed)
        return false;
    *w = RunWalk { lengths, values, runs, 0, runs ? MdlGet16(lengths) : 0u };
    return true;
}

static i16 RunNext (RunWalk * w) {
    while (!w->left) {
        ++w->run;
        w->left = MdlGet16(w->lengths + 2 * w->run);
    }
    --w->left;
    return (i16)MdlGet16(w->values + 2 * w->run);
}

static float Coordinate (i16 run, u16 fraction) {
    return (float)(run + fraction * 65537.0 / 4294967296.0);
}

static bool ExpandGeoset (MdlCursor * c, u32 headerFlags, float target1, float target2, TArray<u8> * out) {
    const u8 * h = MdlCursorTake(c, GEOSET_STORED_HEAD);
    if (!h)
        return HeaderRefused("geoset head");
    const u32 flags = MdlGet32(h), indexCount = MdlGet32(h + 8), vertexCount = MdlGet32(h + 12);
    const u32 sets = MdlGet32(h + 16), groups = MdlGet32(h + 20), transforms = MdlGet32(h + 24);
    const u32 seams = MdlGet32(h + 28);
    if (!indexCount || !vertexCount || !groups || !transforms)
        return HeaderRefused("geoset counts");
    if (indexCount % 3)
        return HeaderRefused("geoset indices not whole triangles");
    // A ninth set would spill into the tangent bit of the format word.
    if (sets > GEOSET_MAX_TEX_SETS)
        return HeaderRefused("geoset texture sets");
    const u8 *indices, *positions, *normals, *tangents = nullptr, *bitangents = nullptr;
    if (!(indices = MdlCursorTake(c, 2 * (u64)indexCount)) || !(positions = MdlCursorTake(c, 12 * (u64)vertexCount))
        || !(normals = MdlCursorTake(c, 4 * (u64)vertexCount))
        || ((flags & GEOSET_TANGENTS) && !(tangents = MdlCursorTake(c, 4 * (u64)vertexCount)))
        || ((flags & GEOSET_BITANGENTS) && !(bitangents = MdlCursorTake(c, 4 * (u64)vertexCount))))
        return HeaderRefused("geoset past the chunk");
    const u8 * runCounts = MdlCursorTake(c, 4);
    if (!runCounts)
        return HeaderRefused("geoset runs");
    const u32  uRuns = MdlGet16(runCounts), vRuns = MdlGet16(runCounts + 2);
    const u64  coords = (u64)sets * vertexCount;
    const u8 * uLengths = MdlCursorTake(c, 2 * (u64)uRuns);
    const u8 * vLengths = MdlCursorTake(c, 2 * (u64)vRuns);
    const u8 * uValues  = MdlCursorTake(c, 2 * (u64)uRuns);
    const u8 * vValues  = MdlCursorTake(c, 2 * (u64)vRuns);
    const u8 * fractions = MdlCursorTake(c, 4 * coords);
    const u8 * groupSizes = MdlCursorTake(c, 2 * (u64)groups);
    const u8 * groupTransforms = MdlCursorTake(c, groups);
    const u8 * transformIndices = MdlCursorTake(c, transforms);
    const u8 * seamRecords = MdlCursorTake(c, 12 * (u64)seams);
    if (!uLengths || !vLengths || !uValues || !vValues || !fractions || !groupSizes || !groupTransforms
        || !transformIndices || !seamRecords)
        return HeaderRefused("geoset past the chunk");
    for (u32 i = 0; i < indexCount; ++i)
        if (MdlGet16(indices + 2 * i) >= vertexCount)
            return HeaderRefused("geoset index past its vertices");
    if (!MdlPositionsSound(positions, vertexCount, 12))
        return HeaderRefused("geoset position out of range");
    u64 grouped = 0, groupedTransforms = 0;
    for (u32 g = 0; g < groups; ++g) {
        grouped += MdlGet16(groupSizes + 2 * g);
        groupedTransforms += groupTransforms[g];
    }
    if (grouped != vertexCount || groupedTransforms > transforms)
        return HeaderRefused("geoset groups");
    for (u32 s = 0; s < seams; ++s)
        if (MdlGet32(seamRecords + 12 * s) >= vertexCount)
            return HeaderRefused("geoset seam vertex");

    RunWalk uWalk, vWalk;
    if (!RunStart(&uWalk, uLengths, uValues, uRuns, coords) || !RunStart(&vWalk, vLengths, vValues, vRuns, coords))
        return HeaderRefused("geoset coordinate runs short");
    TArray<float> uv;
    uv.SetCount((unsigned)(2 * coords));
    for (u64 i = 0; i < coords; ++i) {
        uv[(unsigned)(2 * i)]     = Coordinate(RunNext(&uWalk), MdlGet16(fractions + 4 * i));
        uv[(unsigned)(2 * i + 1)] = Coordinate(RunNext(&vWalk), MdlGet16(fractions + 4 * i + 2));
    }
    TArray<float> normalArr, tangentArr, bitangentArr;
    DecodeDirections(normals, vertexCount, &normalArr);
    if (tangents)
        DecodeDirections(tangents, vertexCount, &tangentArr);
    if (bitangents)
        DecodeDirections(bitangents, vertexCount, &bitangentArr);

    u32       grSize;
    const u32 word   = MdlFvfMake(true, tangents != nullptr, bitangents != nullptr,
                                  (headerFlags & SECTION_GROUP_FLAG) != 0, sets, groups, &grSize);
    const u32 stride = 24 + (tangents ? 12 : 0) + (bitangents ? 12 : 0) + 8 * sets + ((word & 0x2) ? 4 : 0);
    ASSERT_TEXT(stride == grSize, "mdlVertexStride==grVertexStride");
    const GrFvf grFvf = MdlFvfToGrFvf(word);
    TArray<u8>  vertices;
    vertices.SetCount((unsigned)((u64)vertexCount * grSize));
    MemZero(vertices.Data(), vertices.Bytes());
    TArray<u32> sizes;
    sizes.SetCount(groups);
    for (u32 g = 0; g < groups; ++g)
        sizes[g] = MdlGet16(groupSizes + 2 * g);
    const void * setStreams[GEOSET_MAX_TEX_SETS];
    for (u32 i = 0; i < sets; ++i)
        setStreams[i] = uv.Data() + 2 * (size_t)i * vertexCount;
    TArray<float> positionArr;
    positionArr.SetCount(3 * vertexCount);
    MemCopy(positionArr.Data(), positions, positionArr.Bytes());
    if (!MdlFvfInterleave(vertices.Data(), grFvf, grSize, vertexCount, positionArr.Data(), normalArr.Data(),
                          tangentArr.Data(), bitangentArr.Data(), setStreams, groups, sizes.Data()))
        return HeaderRefused("geoset element past its stride");

    TArray<u16> level0;
    level0.SetCount(indexCount);
    MemCopy(level0.Data(), indices, level0.Bytes());
    TArray<u16> level1, level2;
    u32         count1 = indexCount, count2 = indexCount;
    const float want1  = (flags & GEOSET_NO_LEVEL1) ? 0.0f : target1;
    const float want2  = (flags & GEOSET_NO_LEVEL2) ? 0.0f : target2;
    if (want1 != 0 || want2 != 0) {
        MeshAdjacency adj;
        if (MeshReduceBuildAdjacency(grSize, vertexCount, vertices.Data(), indexCount, level0.Data(),
                                     LEVEL_TOLERANCE, &adj)
            == MESH_ADJ_REFUSED)
            return HeaderRefused("geoset adjacency");
        TArray<u16> kept;
        kept.SetCount(seams);
        for (u32 s = 0; s < seams; ++s)
            kept[s] = (u16)MdlGet32(seamRecords + 12 * s);
        const float wants[2] = { want1, want2 };
        TArray<u16> * lists[2] = { &level1, &level2 };
        u32 *         counts[2] = { &count1, &count2 };
        for (int level = 0; level < 2; ++level) {
            *counts[level] = level ? count1 : indexCount;
            if (wants[level] == 0)
                continue;
            TArray<u16> reduced;
            if (s_reduceForTest)
                s_reduceForTest(level + 1, indexCount, level0.Data(), wants[level], &reduced);
            else
                MeshReduceRun(grFvf, vertexCount, vertices.Data(), indexCount, level0.Data(), seams, kept.Data(), adj,
                          wants[level], 100.0f, 100.0f, &reduced);
            // The expanded head keeps the count for 16-bit triangle lists.
            if (reduced.Count() >= MDLEXP_GEOSET_MAX_TRIS)
                return HeaderRefused(level ? "ib2->Count()<MDLEXP_GEOSET_MAX_TRIS" : "ib1->Count()<MDLEXP_GEOSET_MAX_TRIS");
            if (reduced.Count() < LEVEL_KEEP_RATIO * indexCount) {
                *counts[level] = reduced.Count();
                *lists[level]  = static_cast<TArray<u16> &&>(reduced);
            }
        }
    }

    u8 * e = out->GrowBy(GEOSET_EXPANDED_HEAD);
    MdlPut16(e, MdlGet16(h + 4));
    MdlPut16(e + 2, (flags & GEOSET_MARK) ? 1 : 0);
    MdlPut32(e + 4, indexCount);
    MdlPut32(e + 8, count1);
    MdlPut32(e + 12, count2);
    MdlPut32(e + 16, vertexCount);
    MdlPut32(e + 20, word);
    MdlPut32(e + 24, groups);
    MdlPut32(e + 28, transforms);
    MdlPut32(e + 32, seams);
    MdlAppend(out, level0.Data(), level0.Bytes());
    if (count1 != indexCount)
        MdlAppend(out, level1.Data(), level1.Bytes());
    // A level whose count equals the one before shares that level's list.
    if (count2 != count1)
        MdlAppend(out, level2.Data(), level2.Bytes());
    MdlAppend(out, vertices.Data(), vertices.Bytes());
    for (u32 g = 0; g < groups; ++g)
        MdlAppend32(out, groupTransforms[g]);
    for (u32 t = 0; t < transforms; ++t)
        MdlAppend32(out, transformIndices[t]);
    MdlAppend(out, seamRecords, 12 * (u64)seams);
    return true;
}

//============================================================================
// Materials: the stored bytes are the expanded ones
//============================================================================
static bool CopyTake (MdlCursor * c, u64 bytes, TArray<u8> * out, const u8 ** at = nullptr) {
    const u8 * p = MdlCursorTake(c, bytes);
    if (!p)
        return false;
    MdlAppend(out, p, bytes);
    if (at)
        *at = p;
    return true;
}

static bool CopyLayered (MdlCursor * c, const u8 * head, TArray<u8> * out) {
    const u32 materials = head[24], shaders = head[28], option = MdlGet32(head + 32);
    const u8 *records, *texArrays;
    if (!CopyTake(c, 8 * (u64)materials, out, &records))
        return false;
    u32 sum = 0;
    for (u32 m = 0; m < materials; ++m) {
        // 8 is the binary materials' pixel shader.
        if (records[8 * m + 6] == 8)
            return false;
        sum += records[8 * m + 7];
    }
    if (sum != shaders)
        return false;
    if (!CopyTake(c, 2 * (u64)shaders, out) || !CopyTake(c, shaders, out, &texArrays))
        return false;
    for (u32 s = 0; s < shaders; ++s)
        if ((i8)texArrays[s] < -3)
            return false;
    return CopyTake(c, 4 * (u64)shaders, out) && CopyTake(c, shaders, out) && CopyTake(c, shaders, out)
           && CopyTake(c, option ? shaders : 0, out);
}

static bool CopyBinary (MdlCursor * c, const u8 * head, TArray<u8> * out) {
    const u32 materials = head[25], constants = MdlGet16(head + 26), textures = head[29];
    const u32 uvAnims = MdlGet16(head + 30), option = MdlGet32(head + 32);
    const u8 * records;
    if (!CopyTake(c, 9 * (u64)materials, out, &records))
        return false;
    u32 texSum = 0, constSum = 0, uvSum = 0;
    for (u32 m = 0; m < materials; ++m) {
        texSum += records[9 * m + 6];
        constSum += records[9 * m + 7];
        uvSum += records[9 * m + 8];
    }
    if (texSum != textures || constSum != constants || uvSum != uvAnims)
        return false;
    if (!CopyTake(c, 3 * (u64)textures, out) || !CopyTake(c, option ? textures : 0, out)
        || !CopyTake(c, 8 * (u64)constants, out))
        return false;
    for (u32 k = 0; k < constants; ++k) {
        const u8 * name = c->p;
        while (c->p < c->end && *c->p)
            ++c->p;
        if (c->p == c->end)
            return false;
        ++c->p;
        MdlAppend(out, name, (u64)(c->p - name));
    }
    return CopyTake(c, 8 * (u64)uvAnims, out);
}

//============================================================================
// The chunk
//============================================================================
// Copies `count` records of a head of headBytes whose word at countAt gives
// the number of entries of entryBytes that follow it.
static bool CopyCountedRecords (MdlCursor * c, u32 count, u32 headBytes, u32 countAt, u64 entryBytes,
                                TArray<u8> * out) {
    for (u32 i = 0; i < count; ++i) {
        const u8 * h;
        if (!CopyTake(c, headBytes, out, &h) || !CopyTake(c, entryBytes * MdlGet32(h + countAt), out))
            return false;
    }
    return true;
}

static bool ExpandSections (MdlCursor * c, u8 * head, TArray<u8> * out) {
    const u32 sections = MdlGet32(head + 8);
    u32       count;
    if (sections & SECTION_LIGHTS) {
        if (!MdlCursorWord(c, &count) || count > LIGHT_MAX || !CopyTake(c, LIGHT_BYTES * (u64)count, out))
            return HeaderRefused("lights");
        head[48] = (u8)count;
    }
    if (sections & SECTION_LIGHT_ANIM) {
        if (!MdlCursorWord(c, &count) || count > 0xFFFF)
            return HeaderRefused("light animations");
        for (u32 i = 0; i < count; ++i) {
            const u8 * h = MdlCursorTake(c, 24);
            if (!h)
                return HeaderRefused("light animations");
            const u64 size = 7 * (u64)MdlGet32(h + 8)
                             + 8 * ((u64)MdlGet32(h + 12) + MdlGet32(h + 16) + MdlGet32(h + 20));
            MdlAppend(out, h, 24);
            if (!CopyTake(c, size, out))
                return HeaderRefused("light animations");
        }
        MdlPut16(head + 80, (u16)count);
    }
    if (head[24] == 255 || head[25] == 255 || MdlGet16(head + 26) >= 256 || head[28] >= 128
        || MdlGet16(head + 30) >= 256 || MdlGet32(head + 32) > 7)
        return HeaderRefused("material counts");
    if (!CopyLayered(c, head, out))
        return HeaderRefused("layered materials");
    if (!CopyBinary(c, head, out))
        return HeaderRefused("binary materials");
    if (sections & SECTION_CLOTHS) {
        u32 size, cloths;
        if (!MdlCursorWord(c, &size) || !MdlCursorWord(c, &cloths) || !cloths)
            return HeaderRefused("cloths");
        const u8 * stored = MdlCursorTake(c, size);
        if (!stored)
            return HeaderRefused("cloths past the chunk");
        const unsigned at = out->Count();
        MdlAppend32(out, 0);
        MdlAppend32(out, cloths);
        if (!MdlClothExpand(cloths, stored, size, out))
            return HeaderRefused("cloths");
        MdlPut32(out->Data() + at, out->Count() - at - 8);
    }
    if (sections & SECTION_LIGHTNING) {
        const u8 * h = MdlCursorTake(c, 12);
        if (!h)
            return HeaderRefused("lightning");
        const u32 a = MdlGet32(h), b = MdlGet32(h + 4), t = MdlGet32(h + 8);
        if (!a || !b || !t || a > 0xFFFF || !CopyTake(c, 48 * (u64)a + 24 * (u64)b + 16 * (u64)t, out))
            return HeaderRefused("lightning");
        MdlPut16(head + 82, (u16)a);
    }
    if (sections & SECTION_GEOSETS) {
        if (!MdlCursorWord(c, &count) || count > GEOSET_MAX)
            return HeaderRefused("geoset count");
        float target1, target2;
        MemCopy(&target1, head + 40, 4);
        MemCopy(&target2, head + 44, 4);
        for (u32 g = 0; g < count; ++g)
            if (!ExpandGeoset(c, sections, target1, target2, out))
                return false;
        MdlPut32(head + 68, count);
    }
    if (sections & SECTION_COLLISION) {
        if (!MdlCursorWord(c, &count) || count > 0xFFFF)
            return HeaderRefused("collision meshes");
        for (u32 i = 0; i < count; ++i) {
            const u8 * h = MdlCursorTake(c, 8);
            const u8 * idx;
            if (!h || !MdlGet32(h) || !MdlGet32(h + 4))
                return HeaderRefused("collision meshes");
            MdlAppend(out, h, 8);
            if (!CopyTake(c, 2 * (u64)MdlGet32(h), out, &idx) || !CopyTake(c, 12 * (u64)MdlGet32(h + 4), out))
                return HeaderRefused("collision meshes");
            for (u32 k = 0; k < MdlGet32(h); ++k)
                if (MdlGet16(idx + 2 * k) >= MdlGet32(h + 4))
                    return HeaderRefused("collision mesh index");
        }
        MdlPut16(head + 76, (u16)count);
    }
    if (sections & SECTION_400) {
        if (!MdlCursorWord(c, &count) || count > 0xFFFF)
            return HeaderRefused("section 0x400");
        for (u32 i = 0; i < count; ++i) {
            const u8 * h = MdlCursorTake(c, 12);
            if (!h || !MdlGet32(h + 4) || !MdlGet32(h + 8))
                return HeaderRefused("section 0x400");
            MdlAppend(out, h, 12);
            if (!CopyTake(c, 12 * (u64)MdlGet32(h + 8) + 2 * (u64)MdlGet32(h + 4), out))
                return HeaderRefused("section 0x400");
        }
        MdlPut16(head + 78, (u16)count);
    }
    if (sections & SECTION_STREAKS) {
        u32 systems, records;
        if (!MdlCursorWord(c, &systems) || !MdlCursorWord(c, &records) || systems < 1 || systems > 32
            || records < 1 || records > 255 || !CopyTake(c, 16 * (u64)systems + 84 * (u64)records, out))
            return HeaderRefused("streaks");
        head[49] = (u8)systems;
        head[50] = (u8)records;
    }
    if (sections & SECTION_VIS_LISTS) {
        if (!MdlCursorWord(c, &count) || !CopyCountedRecords(c, count, 4, 0, 8, out))
            return HeaderRefused("visibility lists");
        MdlPut32(head + 72, count);
    }
    if (sections & SECTION_CLOUDS) {
        const u8 * h = MdlCursorTake(c, 16);
        if (!h || !MdlGet32(h + 4) || !MdlGet32(h + 8) || !CopyTake(c, MdlGet32(h), out))
            return HeaderRefused("clouds");
        MemCopy(head + 52, h, 16);
    }
    if (c->p != c->end)
        return HeaderRefused("bytes after the last section");
    return true;
}

bool MdlBloatHeader (const void * src, unsigned bytes, TArray<u8> * out, u32 * classFlags) {
    out->Clear();
    if (!src || bytes < 5)
        return true;
    MdlCursor  c    = MdlCursorMake(src, bytes);
    const u8 * head = MdlCursorTake(&c, MDL_HEADER_STORED_HEAD);
    if (!head)
        return HeaderRefused("head");
    *classFlags = MdlGet32(head + 36);
    MdlAppend(out, head, MDL_HEADER_STORED_HEAD);
    MemZero(out->GrowBy(MDL_HEADER_EXPANDED_HEAD - MDL_HEADER_STORED_HEAD),
            MDL_HEADER_EXPANDED_HEAD - MDL_HEADER_STORED_HEAD);
    // The counts go into a head of our own: the sections append after it and
    // may move the array.
    u8 expanded[MDL_HEADER_EXPANDED_HEAD];
    MemCopy(expanded, out->Data(), sizeof(expanded));
    const bool ok = ExpandSections(&c, expanded, out);
    if (!ok) {
        out->Clear();
        return false;
    }
    MemCopy(out->Data(), expanded, sizeof(expanded));
    return true;
}
