// MdlCombine: combines a character's part files onto its composited skeleton: each part file is checked, gathered into combo sets, and the steps of the merge run in order.
#include "Engine/Model/MdlCombineInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

//============================================================================
// Chained index
//============================================================================
void MdlCombineIndexInit (MdlCombineIndex * index, u32 buckets) {
    ASSERT(buckets && !(buckets & (buckets - 1)));
    index->heads.SetCountExact(buckets);
    for (i32 & head : index->heads)
        head = -1;
    index->next.SetCountExact(0);
    index->keys.SetCountExact(0);
}

// Entries are appended to their bucket's tail so that a walk meets them in
// creation order: heads hold the oldest, next the following one.
u32 MdlCombineIndexAdd (MdlCombineIndex * index, u32 key) {
    if (!index->heads.Count())
        MdlCombineIndexInit(index, 64);
    const u32 at     = index->keys.Count();
    const u32 bucket = key & (index->heads.Count() - 1);
    index->keys.Add(key);
    index->next.Add(-1);
    i32 * link = &index->heads[bucket];
    while (*link >= 0)
        link = &index->next[(u32)*link];
    *link = (i32)at;
    return at;
}

static i32 FromEntry (const MdlCombineIndex * index, i32 at, u32 key) {
    while (at >= 0 && index->keys[(u32)at] != key)
        at = index->next[(u32)at];
    return at;
}

i32 MdlCombineIndexFirst (const MdlCombineIndex * index, u32 key) {
    if (!index->heads.Count())
        return -1;
    return FromEntry(index, index->heads[key & (index->heads.Count() - 1)], key);
}

i32 MdlCombineIndexNext (const MdlCombineIndex * index, i32 at) {
    return FromEntry(index, index->next[(u32)at], index->keys[(u32)at]);
}

// Drops the entries from count on (a file's gathering undone).
void MdlCombineIndexTruncate (MdlCombineIndex * index, u32 count) {
    if (count >= index->keys.Count())
        return;
    for (i32 & head : index->heads)
        if (head >= (i32)count)
            head = -1;
    for (u32 i = 0; i < count; ++i)
        if (index->next[i] >= (i32)count)
            index->next[i] = -1;
    index->keys.SetCountExact(count);
    index->next.SetCountExact(count);
}

void * MdlCombineAlloc (ComboTable * table, u64 bytes) {
    ASSERT(bytes < 0x80000000ull);
    void * block = MEM_ALLOCZ((size_t)(bytes ? bytes : 1));
    table->store->blocks.Add(block);
    return block;
}

//============================================================================
// Part files: what the combiner reads of each, and the checks that keep the
// merge from meeting data it cannot place
//============================================================================
static const char * MaterialProblem (const MdlCombinePart * part) {
    const ModelFileData * g = part->geom;
    u32                   layer = 0;
    for (u32 m = 0; m < g->m_layeredMtlCount; ++m) {
        const ModelLayeredMtl & mtl = g->m_layeredMtls[m];
        if (mtl.shaderCount > MDL_COMBINE_MAX_SHADERS)
            return "too many shaders in a material";
        if ((u64)layer + mtl.shaderCount > g->m_layerCount)
            return "material layers";
        for (u32 s = 0; s < mtl.shaderCount; ++s, ++layer) {
            if ((g->m_layers.pathIndex[layer] & 0x7f) >= g->m_texCount)
                return "texture path index";
            if (g->m_layers.valueB[layer] && !(g->m_layers.flags[layer] & GR_TEXFLAG_TRANSFORM))
                return "texture transform without its flag";
        }
    }
    u32 ref = 0, consts = 0, uvAnims = 0;
    for (u32 m = 0; m < g->m_binaryMtlCount; ++m) {
        const ModelBinaryMtl & mtl = g->m_binaryMtls[m];
        if (mtl.texRefCount > MDL_COMBINE_MAX_TEXTURES)
            return "too many textures in a material";
        if (mtl.nameIndex >= g->m_mtlFileCount)
            return "material file index";
        if ((u64)ref + mtl.texRefCount > g->m_texRefCount)
            return "material textures";
        for (u32 t = 0; t < mtl.texRefCount; ++t, ++ref)
            if ((g->m_texRefs[ref].pathIndex & 0x7f) >= g->m_texCount)
                return "texture path index";
        if (mtl.firstAnimConst != consts || mtl.endAnimConst != consts + mtl.constCount)
            return "material constants";
        consts += mtl.constCount;
        uvAnims += mtl.unused1[1];
    }
    const ModelHeaderInfo * info = part->info;
    if ((consts || uvAnims) && (!info || info->binaryConstCount != consts || info->uvAnimCount != uvAnims))
        return "material constants";
    for (u32 i = 0; i < g->m_texCount; ++i)
        if (!g->m_texPaths[i] || StrLen(g->m_texPaths[i]) + StrLen(part->folder) >= MODEL_PATH_CHARS)
            return "texture path";
    for (u32 i = 0; i < g->m_mtlFileCount; ++i)
        if (!g->m_mtlFileNames[i] || StrLen(g->m_mtlFileNames[i]) + StrLen(part->folder) >= MODEL_PATH_CHARS)
            return "material file path";
    return nullptr;
}

// The tracks of the part's objects from its visibility lists.
static const char * VisibilityProblem (MdlCombinePart * part) {
    const ModelFileData * g = part->geom;
    part->partTracks.SetCountExact(g->m_meshPartCount);
    part->clothTracks.SetCountExact(g->m_clothCount);
    part->cloudTracks.SetCountExact(g->m_cloudCount);
    for (u32 & t : part->partTracks)
        t = 0;
    for (u32 & t : part->clothTracks)
        t = 0;
    for (u32 & t : part->cloudTracks)
        t = 0;
    if (g->m_visListCount > 255)
        return "visibility tracks";
    bool unsupported = false;
    for (u32 t = 0; t < g->m_visListCount; ++t) {
        const ModelVisList & list = g->m_visLists[t];
        if (list.count && !list.objects)
            return "visibility list";
        for (u32 k = 0; k < list.count; ++k) {
            const ModelVisObject & o = list.objects[k];
            switch (o.type) {
                case MODEL_VIS_MESH:
                    if (o.index >= g->m_meshPartCount)
                        return "visibility object index";
                    part->partTracks[o.index] = t + 1;
                    break;
                case MODEL_VIS_CLOUD:
                    if (o.index >= g->m_cloudCount)
                        return "visibility object index";
                    part->cloudTracks[o.index] = t + 1;
                    break;
                case MODEL_VIS_CLOTH:
                    if (o.index >= g->m_clothCount)
                        return "visibility object index";
                    part->clothTracks[o.index] = t + 1;
                    break;
                case MODEL_VIS_ATTACHMENT:
                    break;
                case MODEL_VIS_LIGHT:
                    unsupported = true;
                    break;
                default:
                    return "visibility object type";
            }
        }
    }
    if (unsupported)
        LogPrint(LOG_ERROR, "unsupported visobject");
    return nullptr;
}

static const char * PartProblem (MdlCombinePart * part, const CModelSkel * skel) {
    const ModelFileData * g = part->geom;
    if (!part->geom->m_valid)
        return "not loaded";
    if (g->m_lightCount || g->m_lightningCount || g->m_streakSystemCount)
        return "lights, lightning or streaks";
    const u32 materials = g->m_layeredMtlCount + g->m_binaryMtlCount;
    for (u32 i = 0; i < g->m_meshPartCount; ++i) {
        const ModelMeshPart & p = g->m_meshParts[i];
        if (!p.geoset || p.material >= materials)
            return "geoset material";
        const GrFvf fvf = p.geoset->vertexFvf;
        if (!(fvf & GR_FVF_POSITION) || !(fvf & GR_FVF_GROUP) || !(fvf & GR_FVF_NORMAL) || (fvf & GR_FVF_DIFFUSE))
            return "geoset vertex format";
        if (p.geoset->vertexCount > 0xffff)
            return "geoset vertex count";
    }
    for (u32 i = 0; i < g->m_clothCount; ++i)
        if (g->m_cloths[i].material >= materials)
            return "cloth material";
    for (u32 i = 0; i < g->m_cloudCount; ++i) {
        const ModelCloudRec & c = g->m_clouds[i];
        if (!(c.scale >= 0))
            return "cloud scale";
        if (c.material >= materials)
            return "cloud material";
        if (c.transformSlot > 0 && (u32)c.transformSlot >= skel->m_boneCount)
            return "cloud transform";
    }
    for (u32 i = 0; i < g->m_emitterCount; ++i)
        if (g->m_emitters[i].cloud >= g->m_cloudCount)
            return "emitter cloud";
    if (part->info && g->m_emitterCount && part->info->emitterBlock && part->info->emitterCount == g->m_emitterCount)
        for (u32 i = 0; i < g->m_emitterCount; ++i)
            if (ModelChunkU32((const u8 *)part->info->emitterBlock + 80 * i) >= skel->m_boneCount)
                return "emitter bone";
    if (const char * problem = MaterialProblem(part))
        return problem;
    if (const char * problem = VisibilityProblem(part))
        return problem;
    return MdlCombineGeomProblem(part, skel->m_boneCount);
}

// The folder of a disk file's name, with its separator; none for an
// archive-id path.
static void PartFolder (MdlCombinePart * part) {
    part->folder[0] = 0;
    if (!part->name || ExtractArchiveFileId(part->name))
        return;
    const unsigned length = StrLen(part->name);
    unsigned       cut    = 0;
    for (unsigned i = 0; i < length; ++i)
        if (part->name[i] == L'\\' || part->name[i] == L'/')
            cut = i + 1;
    if (cut >= MODEL_PATH_CHARS)
        return;
    StrCopy(part->folder, part->name, cut + 1);
}

// A name for messages: the file id of an archive-id path, else the path.
static void ShownName (const wchar_t * name, wchar_t * out, unsigned chars) {
    wchar_t * shown = FileDisplayName(name ? name : L"");
    StrCopy(out, shown, chars);
    MemFree(shown);
}

//============================================================================
// Gathering
//============================================================================
// What a file's gathering may have to take back: a conflict with the files
// before it leaves the whole file out.
struct SetMark {
    u32 geosets, cloths, clouds, emitters, obs;
    GrFvf fvf;
    u32 vertexSize, texCoordSetCount, vertexCount, indexCounts[3];
};
struct TableMark {
    u32             sets, texPaths, qmatPaths;
    u64             texBytes, qmatBytes;
    i32             blitSlots[MODEL_NUM_TEX_BLITIDS];
    bool            blitUsed[MODEL_NUM_TEX_BLITIDS];
    u32             blitUsedCount;
    u32             counts[6];
    TArray<SetMark> setMarks;
    TArray<u32>     pointCounts;
};

static void Mark (const ComboTable * t, const TArray<u32> & pointCounts, TableMark * m) {
    m->sets      = t->sets.Count();
    m->texPaths  = t->texPaths.entries.Count();
    m->qmatPaths = t->qmatPaths.entries.Count();
    m->texBytes  = t->texPaths.bytes;
    m->qmatBytes = t->qmatPaths.bytes;
    for (u32 i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i) {
        m->blitSlots[i] = t->blitSlots[i];
        m->blitUsed[i]  = t->blitUsed[i];
    }
    m->blitUsedCount = t->blitUsedCount;
    const u32 counts[6] = { t->layeredMtlCount, t->shaderCount, t->binaryMtlCount, t->binaryTextureCount,
                            t->binaryMtlConstCount, t->binaryMtlUVAnimCount };
    for (u32 i = 0; i < 6; ++i)
        m->counts[i] = counts[i];
    m->setMarks.SetCountExact(t->sets.Count());
    for (u32 i = 0; i < t->sets.Count(); ++i) {
        const ComboSet * c = t->sets[i];
        SetMark &        s = m->setMarks[i];
        s.geosets          = c->geosets.Count();
        s.cloths           = c->cloths.Count();
        s.clouds           = c->clouds.Count();
        s.emitters         = c->emitters.Count();
        s.obs              = c->obTypes.Count();
        s.fvf              = c->fvf;
        s.vertexSize       = c->vertexSize;
        s.texCoordSetCount = c->texCoordSetCount;
        s.vertexCount      = c->vertexCount;
        for (u32 l = 0; l < 3; ++l)
            s.indexCounts[l] = c->indexCounts[l];
    }
    m->pointCounts = pointCounts;
}

void MdlCombinePathsTruncate (MdlCombinePathTable * paths, u32 count, u64 bytes);

static void Undo (ComboTable * t, TArray<u32> * pointCounts, const TableMark & m) {
    for (u32 i = m.sets; i < t->sets.Count(); ++i)
        delete t->sets[i];
    t->sets.SetCountExact(m.sets);
    MdlCombineIndexTruncate(&t->setIndex, m.sets);
    MdlCombinePathsTruncate(&t->texPaths, m.texPaths, m.texBytes);
    MdlCombinePathsTruncate(&t->qmatPaths, m.qmatPaths, m.qmatBytes);
    for (u32 i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i) {
        t->blitSlots[i] = m.blitSlots[i];
        t->blitUsed[i]  = m.blitUsed[i];
    }
    t->blitUsedCount        = m.blitUsedCount;
    t->layeredMtlCount      = m.counts[0];
    t->shaderCount          = m.counts[1];
    t->binaryMtlCount       = m.counts[2];
    t->binaryTextureCount   = m.counts[3];
    t->binaryMtlConstCount  = m.counts[4];
    t->binaryMtlUVAnimCount = m.counts[5];
    for (u32 i = 0; i < m.sets; ++i) {
        ComboSet *      c = t->sets[i];
        const SetMark & s = m.setMarks[i];
        c->geosets.SetCountExact(s.geosets);
        c->cloths.SetCountExact(s.cloths);
        c->clouds.SetCountExact(s.clouds);
        c->emitters.SetCountExact(s.emitters);
        c->obPlanes.SetCountExact(s.obs);
        c->obDrags.SetCountExact(s.obs);
        c->obTypes.SetCountExact(s.obs);
        c->fvf              = s.fvf;
        c->vertexSize       = s.vertexSize;
        c->texCoordSetCount = s.texCoordSetCount;
        c->vertexCount      = s.vertexCount;
        for (u32 l = 0; l < 3; ++l)
            c->indexCounts[l] = s.indexCounts[l];
    }
    *pointCounts = m.pointCounts;
}

// The bone an emitter of the part hangs on: the first word of its stored record.
static u32 EmitterBone (const MdlCombinePart * part, u32 e) {
    const ModelHeaderInfo * info = part->info;
    if (!info || !info->emitterBlock || info->emitterCount != part->geom->m_emitterCount)
        return 0;
    return ModelChunkU32((const u8 *)info->emitterBlock + 80 * e);
}

// Gathers one part file; false (the table as before) when it conflicts with
// the files gathered before it.
static bool Gather (ComboTable * t, MdlCombinePart * part, u32 geometryFlags, const HGrTexture * blitTextures,
                    TArray<u32> * pointCounts, const char ** why) {
    const ModelFileData * g = part->geom;
    TableMark             mark;
    Mark(t, *pointCounts, &mark);

    // Clouds, their emitters (through each emitter's own cloud) and their
    // ob entries, which follow each other in cloud order.
    u32 obAt = 0;
    for (u32 c = 0; c < g->m_cloudCount; ++c) {
        const ModelCloudRec & cloud = g->m_clouds[c];
        ComboSet * combo = ComboSetAcquire(t, part, cloud.material, geometryFlags, part->cloudTracks[c], blitTextures);
        if (!combo)
            continue;
        ComboCloud entry {};
        entry.file         = part;
        entry.cloud        = &cloud;
        entry.firstEmitter = combo->emitters.Count();
        entry.firstOb      = combo->obTypes.Count();
        for (u32 e = 0; e < g->m_emitterCount; ++e) {
            if (g->m_emitters[e].cloud != c)
                continue;
            const u32 bone = EmitterBone(part, e);
            if (++(*pointCounts)[bone] > MDLEXP_MAX_ANIM_ACTIONPOINTS - 1) {
                *why = "too many action points on a bone";
                Undo(t, pointCounts, mark);
                return false;
            }
            combo->emitters.Add(ComboEmitter { part, &g->m_emitters[e], bone, combo->clouds.Count() });
        }
        entry.emitterCount = combo->emitters.Count() - entry.firstEmitter;
        const ModelHeaderInfo * info = part->info;
        if (info && info->cloudCount == g->m_cloudCount && info->cloudBlock) {
            const u32 obs = ModelChunkU32((const u8 *)info->cloudBlock + 88 * c + 84);
            for (u32 k = 0; k < obs && obAt < info->obEntryCount; ++k, ++obAt) {
                const u8 * ob = (const u8 *)info->obEntries + 20 * obAt;
                combo->obPlanes.Add((const float *)ob);
                float drag;
                MemCopy(&drag, ob + 16, 4);
                combo->obDrags.Add(drag);
                combo->obTypes.Add(info->obTypes[obAt]);
            }
        }
        entry.obCount = combo->obTypes.Count() - entry.firstOb;
        combo->clouds.Add(entry);
    }
    for (u32 c = 0; c < g->m_clothCount; ++c) {
        const ModelClothRec & cloth = g->m_cloths[c];
        if (ComboSet * combo = ComboSetAcquire(t, part, cloth.material, geometryFlags, part->clothTracks[c], blitTextures))
            combo->cloths.Add(ComboCloth { part, &cloth });
    }
    for (u32 i = 0; i < g->m_meshPartCount; ++i) {
        const ModelMeshPart & hdr   = g->m_meshParts[i];
        ComboSet *            combo = ComboSetAcquire(t, part, hdr.material, geometryFlags, part->partTracks[i], blitTextures);
        if (!combo)
            continue;
        const GrFvf fvf = hdr.geoset->vertexFvf;
        if (!combo->geosets.Count() && !combo->fvf) {
            combo->fvf              = fvf;
            combo->vertexSize       = GrFvfGetVertexSize(fvf);
            combo->texCoordSetCount = combo->vertexSize >= 28 ? (combo->vertexSize - 28) / 8 : 0;
        }
        else if (combo->fvf != fvf) {
            *why = "a vertex format other than its material's in the files before";
            Undo(t, pointCounts, mark);
            return false;
        }
        const u64 vertices = (u64)combo->vertexCount + hdr.geoset->vertexCount;
        const u64 indices  = (u64)combo->indexCounts[0] + hdr.indexCounts[0];
        if (vertices > 0xffff || indices > 0x7fffffff) {
            *why = "more vertices than one geoset holds";
            Undo(t, pointCounts, mark);
            return false;
        }
        ComboGeoset entry {};
        entry.file = part;
        entry.part = i;
        entry.hdr  = &hdr;
        entry.geo  = hdr.geoset;
        if (part->info && part->info->geosetSeamCounts && part->info->geosetSeams) {
            entry.seamCount = part->info->geosetSeamCounts[i];
            entry.seams     = part->info->geosetSeams[i];
        }
        combo->geosets.Add(entry);
        combo->vertexCount = (u32)vertices;
        for (u32 l = 0; l < 3; ++l)
            combo->indexCounts[l] += hdr.indexCounts[l];
    }
    return true;
}

//============================================================================
// The skeleton as the combiner needs it
//============================================================================
// Why the skeleton cannot take combined geometry, or null: parents must come
// before their children, points must name bones and tracks.
static const char * SkeletonProblem (const CModelSkel * skel, TArray<u32> * pointCounts) {
    pointCounts->SetCountExact(skel->m_boneCount);
    for (u32 & c : *pointCounts)
        c = 0;
    if (!skel->m_boneCount || !skel->m_bones)
        return "no bones";
    for (u32 b = 0; b < skel->m_boneCount; ++b)
        if ((skel->m_bones[b].flags & 0xff) > b)
            return "a bone's parent does not come before it";
    for (u32 i = 0; i < skel->m_attachCount; ++i) {
        const ModelAttachRec & a = skel->m_attach[i];
        if (a.words[0] >= skel->m_boneCount)
            return "an action point's bone";
        if (a.words[1] > skel->m_visTrackCount)
            return "an action point's track";
        if (++(*pointCounts)[a.words[0]] > MDLEXP_MAX_ANIM_ACTIONPOINTS - 1)
            return "too many action points on a bone";
    }
    return nullptr;
}

static u32 SkelSignature (const CModelSkel * skel, bool vis) {
    const CModelSkel * source = skel->m_parent ? skel->m_parent : skel;
    if (!source->m_load)
        return 0;
    return vis ? source->m_load->info.visSignature : source->m_load->info.skelSignature;
}

//============================================================================
// The combination
//============================================================================
void MdlCombinePathsFree (MdlCombinePathTable * paths);
void MdlCombineWritePaths (ComboTable * table);
void MdlCombineWriteMaterials (ComboTable * table);

static void TableFree (ComboTable * t) {
    for (ComboSet * set : t->sets)
        delete set;
    t->sets.SetCountExact(0);
    MdlCombinePathsFree(&t->texPaths);
    MdlCombinePathsFree(&t->qmatPaths);
    t->copyPool.Clear();
    t->groupPool.Clear();
    t->seamPool.Clear();
    t->seamGroupPool.Clear();
    t->seamCmdPool.Clear();
    t->seams.SetCountExact(0);
}

bool MdlCombineFiles (CModelGeom * dest, u32 fileCount, CModelGeom * const * files, CModelSkel * skeleton,
                      const HGrTexture blitTextures[MODEL_NUM_TEX_BLITIDS], u32 * fileFlags, u8 * combined) {
    ASSERT(dest && skeleton && (files || !fileCount));
    for (u32 i = 0; i < fileCount; ++i) {
        if (fileFlags)
            fileFlags[i] = 0;
        if (combined)
            combined[i] = 0;
    }
    wchar_t skelName[MODEL_PATH_CHARS];
    ShownName(skeleton->m_fileName, skelName, MODEL_PATH_CHARS);

    TArray<u32> pointCounts;
    if (const char * problem = SkeletonProblem(skeleton, &pointCounts)) {
        LogPrint(LOG_ERROR, "Model: '%S' cannot take part files: %s", skelName, problem);
        return false;
    }

    // The destination owns everything the combination writes, the
    // skeleton's new arrays among them.
    ModelGeomUnload(dest);
    dest->m_load = new ModelGeomLoad();
    const u32 skelSig = SkelSignature(skeleton, false);
    const u32 visSig  = SkelSignature(skeleton, true);
    dest->m_load->info.skelSignature = skelSig;
    dest->m_load->info.visSignature  = visSig;

    ComboTable table;
    table.skel     = skeleton;
    table.skelName = skelName;
    table.dest     = dest;
    table.store    = &dest->m_load->store;
    MdlCombineIndexInit(&table.setIndex, 64);
    MdlCombineIndexInit(&table.seamIndex, 256);
    MdlCombineIndexInit(&table.texPaths.index, 64);
    MdlCombineIndexInit(&table.qmatPaths.index, 16);

    TArray<MdlCombinePart *> parts;
    u32                      kept = 0;
    for (u32 i = 0; i < fileCount; ++i) {
        CModelGeom * file = files[i];
        if (!file)
            continue;
        MdlCombinePart * part = new MdlCombinePart();
        part->geom            = file;
        part->info            = file->m_load ? &file->m_load->info : nullptr;
        part->name            = file->m_fileName;
        part->index           = i;
        PartFolder(part);
        parts.Add(part);
        wchar_t shown[MODEL_PATH_CHARS];
        ShownName(part->name, shown, MODEL_PATH_CHARS);
        const u32 partSig = part->info ? part->info->skelSignature : 0;
        const u32 partVis = part->info ? part->info->visSignature : 0;
        if (partSig != skelSig) {
            DebugNoop(__FILE__, __LINE__, "Unmatched skeletons for '%S' and '%S'", skelName, shown);
            continue;
        }
        if (partVis != visSig) {
            DebugNoop(__FILE__, __LINE__, "Unmatched visability for '%S' and '%S'", skelName, shown);
            continue;
        }
        if (const char * problem = PartProblem(part, skeleton)) {
            LogPrint(LOG_ERROR, "Model: part file '%S' left out of '%S': %s", shown, skelName, problem);
            continue;
        }
        const char * why = nullptr;
        if (!Gather(&table, part, (dest->m_flags | dest->m_geometryFlags) & MDL_COMBINE_GEOM_BLIT_RULE, blitTextures,
                    &pointCounts, &why)) {
            LogPrint(LOG_ERROR, "Model: part file '%S' left out of '%S': %s", shown, skelName, why);
            continue;
        }
        if (fileFlags)
            fileFlags[i] = file->m_fileFlags;
        if (combined)
            combined[i] = 1;
        dest->m_geometryFlags |= file->m_geometryFlags;
        dest->m_fileFlags |= file->m_fileFlags;
        dest->m_load->info.classFlags |= part->info ? part->info->classFlags : 0;
        dest->m_load->mtlOption |= file->m_load ? file->m_load->mtlOption : 0;
        ++kept;
    }

    bool ok = kept != 0;
    if (ok) {
        const u32 boneCount = skeleton->m_boneCount;
        TArray<MdlCombine::TransformRemap> remap;
        remap.SetCountExact(boneCount);
        for (MdlCombine::TransformRemap & r : remap)
            r = MdlCombine::TransformRemap();
        MdlCombineGeomCollect(&table, remap.Data(), boneCount);
        ok = MdlCombineGeomNumber(&table);
        TArray<u32> emitterActPtMap;
        u32         transformCount = 0;
        if (ok) {
            MdlCombineVisLists(&table, skeleton);
            MdlCombineActionPoints(&table, skeleton, remap.Data(), &emitterActPtMap);
            ok = MdlCombineBones(&table, skeleton, remap.Data(), &transformCount);
        }
        if (ok) {
            MdlCombineWritePaths(&table);
            u32 number = 0;
            for (ComboSet * set : table.sets)
                if (set->mtlType == LAYERED_MTL)
                    set->mtlIndex = (i32)number++;
            for (ComboSet * set : table.sets)
                if (set->mtlType == BINARY_MTL)
                    set->mtlIndex = (i32)number++;
            MdlCombineWriteMaterials(&table);
            MdlCombineTexAnims(&table, skeleton);
            MdlCombineGeomWrite(&table, remap.Data(), boneCount);
            MdlCombineClouds(&table, remap.Data(), boneCount, emitterActPtMap);
            MdlCombineCloths(&table, remap.Data(), boneCount);
            dest->m_lightningCount = 0;
            dest->m_lightnings     = nullptr;
            if (dest->m_geometryFlags & MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM)
                dest->m_load->info.transformCount = transformCount;
        }
    }
    TableFree(&table);
    for (MdlCombinePart * part : parts)
        delete part;
    if (!ok) {
        *static_cast<ModelFileData *>(dest) = ModelFileData();
        ModelGeomUnload(dest);
        for (u32 i = 0; i < fileCount; ++i) {
            if (fileFlags)
                fileFlags[i] = 0;
            if (combined)
                combined[i] = 0;
        }
    }
    return ok;
}
