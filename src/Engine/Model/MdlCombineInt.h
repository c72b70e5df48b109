// MdlCombineInt: the model combiner's own records: combo sets, the combine table, the geometry merge's pools and the steps its files call between them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelLoadInt.h"

// Transforms a vertex group may blend.
#define MAX_TRANSFORM_IDS          4
// A layered material of a part file may have at most this many shaders, a
// binary one this many textures (a combo set holds one entry each).
#define MDL_COMBINE_MAX_SHADERS    15
#define MDL_COMBINE_MAX_TEXTURES   16
#define MDL_COMBINE_MAX_TEX        16
// Bone flags words: pop count, action point count, no-transform bit.
#define MDLEXP_GEOANIMFLAG_POPCOUNTMASK    0xffu
#define MDLEXP_CHUNKFLAG_LASTPOPCOUNTMASK  0xffu
#define MDLEXP_MAX_ANIM_ACTIONPOINTS       31
#define MDL_COMBINE_NO_TRANSFORM           0x10000000u
#define MDL_COMBINE_CARRIED_BONE_FLAGS     0xc0000000u
// The geometry flag that takes the skeleton's own action points away and
// leaves out what needs an empty blit slot.
#define MDL_COMBINE_GEOM_BLIT_RULE         0x10u
// Material types of a combo set.
enum : u32 {
    LAYERED_MTL = 0,
    BINARY_MTL  = 1,
};

struct ComboSet;
struct ComboTable;

//============================================================================
// A part file as the combiner reads it: the loaded record and what its
// loader kept beside it (signatures, seams, raw emitter words).
//============================================================================
struct MdlCombinePart {
    const CModelGeom *      geom;
    const ModelHeaderInfo * info;       // null: the file has no loader data and is left out
    const wchar_t *         name;       // the file's name as the builder gave it
    u32                     index;      // in the caller's order
    // The file's folder with a trailing separator, or empty for an
    // archive-id path (its relative paths stay as they are).
    wchar_t                 folder[MODEL_PATH_CHARS];
    // Per mesh part, cloth and cloud of the file its visibility track
    // (1-based, 0 none).
    TArray<u32>             partTracks;
    TArray<u32>             clothTracks;
    TArray<u32>             cloudTracks;
};

//============================================================================
// The geometry merge's small records. They come from the table's pools and
// are all freed in one go at the end of a combination.
//============================================================================
namespace MdlCombine {

struct GroupData;
struct SeamVertex;

// A list of a few pointers in place, more beyond them on the heap: a seam
// vertex is met in two part files, so most of its lists hold one or two,
// and a heap block for each of thousands of them costs more than the merge.
template <class T, u32 N>
struct SmallList {
    T         inPlace[N] = {};
    u32       count      = 0;
    TArray<T> beyond;
    void Add (T item) {
        if (count < N)
            inPlace[count] = item;
        else
            beyond.Add(item);
        ++count;
    }
    u32 Count () const { return count; }
    T operator[] (u32 i) const {
        ASSERT(i < count);
        return i < N ? inPlace[i] : beyond[i - N];
    }
    struct Iter {
        const SmallList * list;
        u32               at;
        T      operator* () const { return (*list)[at]; }
        Iter & operator++ () {
            ++at;
            return *this;
        }
        bool operator!= (const Iter & other) const { return at != other.at; }
    };
    Iter begin () const { return Iter { this, 0 }; }
    Iter end () const { return Iter { this, count }; }
};

// A run of vertices of one geoset of a combo set, all in one group.
struct CopyVertex {
    const u8 *   src;           // the geoset's first vertex
    u32          first;         // first source vertex index
    u32          count;         // vertices in the run
    u32          geoset;        // index of the geoset within its combo set
    SeamVertex * seam;          // the seam vertex the run stands for (one vertex), or null
};

// One distinct transform set of one combo set.
enum : u32 {
    GROUP_HAS_VERTICES = 0x1,
    GROUP_CLOTH        = 0x2,
};
struct GroupData {
    u32                  transformCount;                 // 0 .. MAX_TRANSFORM_IDS
    u32                  transforms[MAX_TRANSFORM_IDS];  // bone indices, ascending
    u32                  flags;                          // GROUP_*
    i32                  outIndex;                       // -1 until numbered
    u32                  key;                            // the hash key of the sorted transforms
    TArray<CopyVertex *> copies;                         // in the order they were added
};

struct SeamGroup {
    GroupData * group;
};

struct SeamCopyCmd {
    CopyVertex *                  copy;     // the vertex written
    SmallList<CopyVertex *, 2>    verts;    // welded onto it
    GroupData *          group;
    ComboSet *           combo;
};

// One per seam key pair over the whole combination.
struct SeamVertex {
    u32                   keyA;
    u32                   keyB;
    float                 position[4];  // the fourth is 1
    float                 normal[3];
    SmallList<SeamGroup *, 2>   groups;
    SmallList<SeamCopyCmd *, 2> cmds;
};

// One entry per bone of the skeleton, all zero at the start.
enum : u32 {
    BONE_UNUSED = 0,
    BONE_USED   = 1,   // gets a transform
    BONE_HOLDER = 2,   // kept only as an ancestor or action point holder
};
struct TransformRemap {
    Vec3 rest;          // the bone's three carried words
    u32  flags;         // new bone flags word
    u32  BoneFlags;     // BONE_*
    i32  bone;          // new bone number, -1 dropped
    i32  transform;     // new transform index, -1 none
    u32  actionPtCount;
};

// A pool of one kind of small record: each New is zeroed, Clear frees all.
// The records come in slabs: a character's combination makes thousands of
// them, and a heap block each cost more than the merge's own work.
template <class T>
struct Pool {
    static constexpr u32 kSlab = 256;
    TArray<T *> slabs;
    u32         used = kSlab;   // records made in the last slab
    T * New () {
        if (used == kSlab) {
            slabs.Add((T *)MemAlloc(sizeof(T) * kSlab, 0, __FILE__, __LINE__));
            used = 0;
        }
        return new (slabs[slabs.Count() - 1] + used++) T();
    }
    void Clear () {
        for (u32 s = 0; s < slabs.Count(); ++s) {
            const u32 made = s + 1 == slabs.Count() ? used : kSlab;
            for (u32 i = 0; i < made; ++i)
                slabs[s][i].~T();
            MemFree(slabs[s]);
        }
        slabs.SetCountExact(0);
        used = kSlab;
    }
    Pool () = default;
    Pool (const Pool &) = delete;
    Pool & operator= (const Pool &) = delete;
    ~Pool () {
        Clear();
    }
};

} // namespace MdlCombine

//============================================================================
// A chained index of u32 keys to entry positions (creation order). Many
// entries may share a key; the caller compares the entries themselves.
//============================================================================
struct MdlCombineIndex {
    TArray<i32> heads;   // per bucket its newest entry, -1 none
    TArray<i32> next;    // per entry the next entry of its bucket
    TArray<u32> keys;    // per entry its key
};
void MdlCombineIndexInit (MdlCombineIndex * index, u32 buckets);
void MdlCombineIndexTruncate (MdlCombineIndex * index, u32 count);
// Adds an entry of the key; returns its position (0, 1, ...).
u32  MdlCombineIndexAdd (MdlCombineIndex * index, u32 key);
// The oldest entry of the key (then the next older-to-newer with Next), -1 none.
i32  MdlCombineIndexFirst (const MdlCombineIndex * index, u32 key);
i32  MdlCombineIndexNext (const MdlCombineIndex * index, i32 at);
inline u32 MdlCombineRotl3 (u32 key) {
    return (key << 3) | (key >> 29);
}

//============================================================================
// Combo sets: one per material and visibility track
//============================================================================
struct ComboGeoset {
    const MdlCombinePart *    file;
    u32                       part;       // mesh part index in the file
    const ModelMeshPart *     hdr;
    const ModelMeshGeometry * geo;
    u32                       seamCount;
    const ModelSeam *         seams;      // increasing vertex order
};
struct ComboCloth {
    const MdlCombinePart * file;
    const ModelClothRec *  cloth;
};
struct ComboCloud {
    const MdlCombinePart * file;
    const ModelCloudRec *  cloud;
    u32                    firstEmitter;  // into the combo set's emitters
    u32                    emitterCount;
    u32                    firstOb;       // into the combo set's ob lists
    u32                    obCount;
};
struct ComboEmitter {
    const MdlCombinePart *  file;
    const ModelEmitterRec * emitter;
    u32                     bone;         // the bone the emitter hangs on (0-based)
    u32                     cloud;        // index among the combo set's clouds
};

struct ComboSet {
    u32                    mtlType;            // LAYERED_MTL or BINARY_MTL
    const MdlCombinePart * file;               // the source material's file
    u32                    srcMtl;             // index among the file's layered or binary materials
    u32                    firstShader;        // layered: the first of its layers in the per-layer arrays; binary: its first texture reference
    u32                    visTrack;           // 1-based, 0 none
    u32                    texCount;           // shaders or textures
    i32                    texPathIndex[MDL_COMBINE_MAX_TEX];   // into the combined texture path table
    u32                    srcPathWord[MDL_COMBINE_MAX_TEX];
    u32                    texTransformId[MDL_COMBINE_MAX_TEX]; // layered: per shader
    i32                    qmatIndex;          // binary: into the combined material-file path table
    i32                    mtlIndex;           // output material index, -1 until numbered
    u32                    key;
    // Vertex format of its geosets (0 until the first) and the sums over them.
    GrFvf                  fvf;
    u32                    vertexSize;
    u32                    texCoordSetCount;
    u32                    vertexCount;
    u32                    indexCounts[3];
    TArray<ComboGeoset>    geosets;
    TArray<ComboCloth>     cloths;
    TArray<ComboCloud>     clouds;
    TArray<ComboEmitter>   emitters;
    TArray<const float *>  obPlanes;           // four floats each
    TArray<float>          obDrags;
    TArray<u32>            obTypes;

    // The geometry merge's state.
    MdlCombineIndex                        groupIndex;   // groups by the hash of their sorted transforms
    TArray<MdlCombine::GroupData *>        groups;       // creation order
    TArray<TArray<MdlCombine::GroupData *>> clothGroups; // per cloth, its groups in order
    TArray<TArray<MdlCombine::GroupData *>> geosetGroups;// per geoset, its groups in the geoset's order
    TArray<TArray<u32>>                    vertexMaps;   // per geoset: source vertex -> output vertex
    TArray<u8>                             verts;        // the output vertices
    TArray<u16>                            tris[3];      // the output index lists
};

//============================================================================
// The combine table: one per combination
//============================================================================
// A path is told apart by its form resolved against its part file's folder;
// the combined geometry names it as the part file did (model texture names
// are relative by rule, and the combined geometry has no folder of its own).
struct MdlCombinePath {
    u32       index;
    wchar_t * path;    // resolved
    wchar_t * name;    // as the part file gives it
};
struct MdlCombinePathTable {
    TArray<MdlCombinePath> entries;   // creation order
    MdlCombineIndex        index;     // by the case-insensitive hash of the path
    u64                    bytes = 0;   // the names' sizes including terminators     // the paths' sizes including terminators
};

struct ComboTable {
    TArray<ComboSet *>   sets;        // creation order
    MdlCombineIndex      setIndex;    // by material key
    MdlCombinePathTable  texPaths;
    MdlCombinePathTable  qmatPaths;
    i32                  blitSlots[MODEL_NUM_TEX_BLITIDS] = { -1, -1, -1, -1, -1, -1 };   // texture path index, -1 until met
    bool                 blitUsed[MODEL_NUM_TEX_BLITIDS] = {};
    u32                  blitUsedCount = 0;
    u32                  layeredMtlCount = 0;
    u32                  shaderCount = 0;
    u32                  binaryMtlCount = 0;
    u32                  binaryTextureCount = 0;
    u32                  binaryMtlConstCount = 0;
    u32                  binaryMtlUVAnimCount = 0;
    // The seam table of the geometry merge: seam vertices by keyA + keyB.
    MdlCombineIndex                    seamIndex;
    TArray<MdlCombine::SeamVertex *>   seams;       // creation order
    // Pools.
    MdlCombine::Pool<MdlCombine::CopyVertex>  copyPool;
    MdlCombine::Pool<MdlCombine::GroupData>   groupPool;
    MdlCombine::Pool<MdlCombine::SeamVertex>  seamPool;
    MdlCombine::Pool<MdlCombine::SeamGroup>   seamGroupPool;
    MdlCombine::Pool<MdlCombine::SeamCopyCmd> seamCmdPool;
    // The skeleton's display name for messages, and the skeleton.
    const wchar_t *      skelName = nullptr;
    const CModelSkel *   skel = nullptr;
    // The destination and its store: every output block is allocated here.
    CModelGeom *         dest = nullptr;
    ModelChunkStore *    store = nullptr;
};

// A zeroed block of the destination's store (bytes may be 0: a valid pointer).
void * MdlCombineAlloc (ComboTable * table, u64 bytes);

//============================================================================
// The combination (MdlCombine.cpp)
//============================================================================
// Combines the part files into dest (left empty by the caller; it gets a
// store of its own) against the model's composited skeleton, which is
// rewritten in place (its new arrays live in dest's store). fileFlags[i]:
// file i's header flags word, or 0 when it was left out; combined[i] (may be
// null) 1 when it was combined. False (dest empty, the skeleton untouched)
// when nothing could be combined.
bool MdlCombineFiles (CModelGeom * dest, u32 fileCount, CModelGeom * const * files, CModelSkel * skeleton,
                      const HGrTexture blitTextures[MODEL_NUM_TEX_BLITIDS], u32 * fileFlags, u8 * combined);

// Finds or creates the combo set of one material of one part file for one
// visibility track; null when the blit rule leaves the material out.
ComboSet * ComboSetAcquire (ComboTable * table, const MdlCombinePart * file, u32 mtlIndex, u32 geometryFlags,
                            u32 visTrack, const HGrTexture blitTextures[MODEL_NUM_TEX_BLITIDS]);

//============================================================================
// Geometry merge and seam welding (MdlCombineGeom*.cpp). The part files have
// passed MdlCombineGeomProblem and the combo sets hold only geosets of one
// vertex format; remap has one entry per bone of the skeleton.
//============================================================================
// Why the part file's geometry cannot be merged (logged by the caller, which
// leaves the file out), or null: groups of more than MAX_TRANSFORM_IDS
// transforms, transform counts that do not add up, group or transform
// indices out of range, seams out of order or out of range, a vertex format
// without position, group and normal or with diffuse, cloth groups that do
// not add up.
const char * MdlCombineGeomProblem (const MdlCombinePart * file, u32 boneCount);
// Steps 1-3: collects the groups of cloths and geosets, copies the vertices,
// collects the seams and joins the seam groups; marks used bones (BoneFlags 1).
void MdlCombineGeomCollect (ComboTable * table, MdlCombine::TransformRemap * remap, u32 boneCount);
// Step 4: numbers the groups of every combo set; false (and "Too many groups
// for '%S'") when one needs more than a vertex's group byte can name.
bool MdlCombineGeomNumber (ComboTable * table);
// Steps 5-7: writes the vertices and index lists and makes one mesh part per
// combo set with vertices (material = the combo set's mtlIndex), filling the
// destination's m_meshPartCount and m_meshParts from the table's store.
void MdlCombineGeomWrite (ComboTable * table, const MdlCombine::TransformRemap * remap, u32 boneCount);

//============================================================================
// Skeleton, action points and effects (MdlCombineSkel*.cpp, MdlCombineFx*.cpp)
//============================================================================
// Visibility lists of the destination, one per skeleton track.
void MdlCombineVisLists (ComboTable * table, CModelSkel * skel);
// Builds the action points (skeleton's and emitters'), replacing the
// skeleton's list; emitterActPtMap: per emitter (combo set order) its point.
void MdlCombineActionPoints (ComboTable * table, CModelSkel * skel, MdlCombine::TransformRemap * remap,
                             TArray<u32> * emitterActPtMap);
// Prunes and renumbers the bones of the skeleton and its lineage; false for
// data that cannot be encoded (the caller rejects the combination).
bool MdlCombineBones (ComboTable * table, CModelSkel * skel, MdlCombine::TransformRemap * remap, u32 * transformCount);
void MdlCombineTexAnims (ComboTable * table, CModelSkel * skel);
void MdlCombineClouds (ComboTable * table, const MdlCombine::TransformRemap * remap, u32 boneCount,
                       const TArray<u32> & emitterActPtMap);
void MdlCombineCloths (ComboTable * table, const MdlCombine::TransformRemap * remap, u32 boneCount);
