// ModelChunkInt: model vertex formats and the parsers of the expanded header and skeleton chunks.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrFvf.h"

struct ModelFileData;
struct ModelSkeletonData;

//============================================================================
// Vertex formats
//============================================================================
// A geoset's 16-bit vertex-format word as the files store it. Texture sets
// and the tangent pair sit elsewhere than in the graphics word.
enum : u32 {
    MDL_FVF_POSITION   = 0x1,
    MDL_FVF_GROUP      = 0x2,
    MDL_FVF_NORMAL     = 0x4,
    MDL_FVF_DIFFUSE    = 0x8,
    MDL_FVF_TEXCOORD0  = 0x10,     // set i is 0x10 << i, i = 0..7
    MDL_FVF_TANGENT    = 0x1000,
    MDL_FVF_BITANGENT  = 0x2000,
};
#define MDL_FVF_TEXCOORD_SETS 8

// The graphics word of a model word; bits 0x4000 and 0x8000 are not carried.
GrFvf MdlFvfToGrFvf (u32 modelFvf);
// The model word of an expanded geoset and its graphics vertex size. The
// group element is there when asked for or when there is more than one group.
// More than 8 texture sets give the word 0 and the size 0 (no position):
// the caller rejects the geoset.
u32   MdlFvfMake (bool hasNormal, bool hasTangent, bool hasBitangent, bool hasGroupFlag, u32 texCoordSetCount,
                  u32 groupCount, u32 * grVertexSize);
// Writes the separate streams into vertexCount vertices of destStride bytes:
// positions, normals, texture sets (while their bits run from 0x100 up),
// tangents and bitangents as raw words, and the group index of each vertex
// from the run lengths groupSizes[0..groupCount). Streams the word lacks may
// be null. False, with nothing written, when an element of the word would
// not fit in the stride: the caller rejects the geoset.
bool  MdlFvfInterleave (void * dest, GrFvf grFvf, u32 destStride, u32 vertexCount, const void * positions,
                        const void * normals, const void * tangents, const void * bitangents,
                        const void * const texCoordSets[], u32 groupCount, const u32 groupSizes[]);
// Whether every texture coordinate of the two vertices agrees within 1/256.
// The word must carry a texture set.
bool  MdlFvfTexCoordsEqual (GrFvf grFvf, u32 vertexSize, const void * vertexA, const void * vertexB);
// The view distance of a skeleton that stores none, from cylinder slot 0
// (radius, height): 3000 to 16000.
float MdlSkeletonDefaultViewDistance (const ModelSkeletonData * skel);

//============================================================================
// Chunk parsers
//============================================================================
// The storage of a parsed chunk: copies of its arrays (light animation
// times converted to ticks) and the records built from them. The geometry
// or skeleton record points into it, so it lives as long as that record's
// contents.
struct ModelChunkStore {
    TArray<void *> blocks;
    // Large blocks that go back to the kept blocks below when the store is
    // freed, so that the next one of their size costs no fresh pages.
    TArray<void *> reusable;
};
void ModelChunkStoreFree (ModelChunkStore * store);

// A few large blocks kept between the stores that make them again and
// again (a character's combined vertices at every change of equipment):
// mapping and unmapping them each time costs more than the copy into them.
// Take returns a kept block of at least `bytes` (and not much more), with
// its old contents, or null; the kept blocks are bounded in number and bytes,
// and ModelChunkStoreFreeKept (at model shutdown) frees them.
void * ModelChunkStoreTakeKept (size_t bytes);
void   ModelChunkStoreFreeKept ();
u32    ModelChunkStoreKeptCountForTest ();

// Parse codes: 0 success; a nonzero code means the record was not filled
// and is to be reset ("Model: load failed on '%S' (%u)").
enum : u32 {
    MDL_PARSE_OK               = 0,
    MDL_PARSE_SHORT_HEAD       = 3,
    MDL_PARSE_SIZE             = 4,    // sections do not end at the chunk's end
    MDL_PARSE_VERSION          = 6,
    MDL_PARSE_SEQUENCES        = 8,
    MDL_PARSE_ACTION_POINTS    = 9,
    MDL_PARSE_MATERIALS        = 11,
    MDL_PARSE_BONES            = 12,
    MDL_PARSE_TEX_ANIMS        = 13,
    MDL_PARSE_GEOSETS          = 14,
    MDL_PARSE_CLOUDS           = 15,   // the header's clouds; the skeleton's section 0x400
    MDL_PARSE_CLOTHS           = 16,
    MDL_PARSE_VIS_TRACKS       = 17,
    MDL_PARSE_SECTION_40       = 18,
    MDL_PARSE_CYLINDERS        = 19,
    MDL_PARSE_LIGHTS           = 20,
    MDL_PARSE_SEQ_KEYS         = 23,
    MDL_PARSE_SOUND_EFFECTS    = 25,
    MDL_PARSE_LIGHTNING        = 27,
    MDL_PARSE_VIS_LISTS        = 28,
    MDL_PARSE_STREAKS          = 29,
    MDL_PARSE_SECTION_800      = 30,
    MDL_PARSE_SECTION_2000     = 31,
    MDL_PARSE_SECTION_1000     = 32,
    MDL_PARSE_BONE_LISTS       = 33,
    MDL_PARSE_SECTION_8000     = 34,
};

#define MDL_CHUNK_VERSION 38

// What the header parse needs of the file's other chunks.
struct ModelHeaderLists {
    u32 texPathCount;    // MDL_CHUNK_TEXTURE_NAMES
    u32 mtlFileCount;    // MDL_CHUNK_MATERIAL_FILES
};

// A geoset's seam records.
struct ModelSeam {
    u32 vertex;
    u32 keyA;
    u32 keyB;
};

// What the header chunk gives beyond the geometry record. The records the
// file keeps whole are blocks as stored.
struct ModelHeaderInfo {
    u32               skelSignature;
    u32               visSignature;
    u32               classFlags;          // the head's flags word
    u32               transformCount;      // at least the largest transform index + 1
    // Geosets: per geoset its seams.
    const u32 *       geosetSeamCounts;
    const ModelSeam * const * geosetSeams;
    // Collision meshes as stored.
    const void *      collisionBlock;
    u32               collisionBytes;
    // Cloths: the expanded records (ModelFileData holds them read).
    u32               clothCount;
    u32               clothBytes;
    const void *      clothBlock;
    // Lightning systems: the systems (48 bytes), sources (24), targets (16).
    u32               lightningCount;
    u32               lightningSourceCount;
    u32               lightningTargetCount;
    const void *      lightningBlock;
    // Streak systems (16 bytes each), then the streak records (84 bytes each).
    u32               streakSystemCount;
    u32               streakRecordCount;
    const void *      streakBlock;
    // Clouds (88 bytes), emitters (80 bytes, in action point order, each
    // with its cloud and rank within it), ob entries (20 bytes) and types.
    u32               cloudCount;
    const void *      cloudBlock;
    u32               emitterCount;
    const void *      emitterBlock;
    u32               emitterUsed;         // the first emitters the clouds use; the rest keep cloud 0, rank 0
    const u8 *        emitterCloud;
    const u8 *        emitterRank;
    u32               obEntryCount;
    const void *      obEntries;
    const u32 *       obTypes;             // 0..3
    // Binary material constants: two words each and the hash of its name;
    // uv animations: two words each.
    u32               binaryConstCount;
    const u32 *       binaryConstValues;   // two a constant
    const u32 *       binaryConstNames;    // hashes
    u32               uvAnimCount;
    const u32 *       uvAnims;             // two an animation: the word, the texture animation id
    // Per layered material its converted shader index (the value table).
    const u8 *        layeredShaderIndex;
};

// Parses MDL_CHUNK_HEADER into geom (a zeroed record) and info: 0 or the
// code. Everything the record points to is copied into the store; the
// chunk's bytes may go once the parse returns. The chunk's version and size
// are checked here too (codes 6 and 3). On failure the record may hold
// pointers into the store: the caller resets it and frees the store.
u32 ModelHeaderParse (const void * chunk, unsigned bytes, const ModelHeaderLists & lists, ModelFileData * geom,
                      ModelHeaderInfo * info, ModelChunkStore * store);

// What the skeleton chunk gives beyond the skeleton record.
struct ModelSkelInfo {
    u32          sectionFlags;       // the head's word at 8
    u32          skelSignature;
    u32          visSignature;
    float        viewDistance;       // computed when the stored one is not positive
    u32          word36;
    float        value40;
    i32          lastPopCount;
    u32          seqKeyCount;
    const u32 *  seqKeyTimes;        // as stored (ticks)
    const u8 *   seqKeyValues;
    const void * seqRuntimeKeys;     // 8 bytes a key: u32 value, f32 seconds
    const u32 *  seqKeyCounts;       // per sequence
    const u32 *  seqFirstKeys;       // per sequence
    const float * seqValues;         // per sequence: the f32 at 19
    u32          soundRecordCount;
    const void * soundRecords;       // 12 bytes each
    u32          texAnimWord;        // the head's word at 76
    u32          section8000Count;
    const u32 *  section8000;        // count words, then count pairs of words
    u32          sectionCounts[5];   // 0x40, 0x400, 0x800, 0x2000, 0x1000 records
    const void * sectionBlocks[5];
    u32          sectionBytes[5];
};

// Parses MDL_CHUNK_SKELETON into skel (a zeroed record) and info: 0 or the
// code, the storage as for the header. On failure the caller resets the
// record, its cylinder slots to (36, 72, 0), and frees the store.
// soundPathCount bounds the sound effects' path indices.
u32 ModelSkelParse (const void * chunk, unsigned bytes, u32 soundPathCount, ModelSkeletonData * skel, ModelSkelInfo * info,
                    ModelChunkStore * store);
// Whether the skeleton's sections fill the chunk exactly (the check an
// animation file gets before it is combined): the parse's code, or
// MDL_PARSE_SIZE when bytes are left over.
u32 ModelSkelValidate (const void * chunk, unsigned bytes);

//============================================================================
// Reading a chunk: a cursor that refuses to pass the end
//============================================================================
struct ModelChunkCursor {
    const u8 * base;
    u32        size;
    u32        at;
};
// The next count x each bytes, or null (the cursor unmoved) when they pass
// the end; the product is taken in 64 bits.
inline const u8 * ModelChunkTake (ModelChunkCursor * c, u64 count, u64 each) {
    const u64 bytes = count * each;
    if ((each && count > 0xffffffffull / each) || bytes > (u64)(c->size - c->at))
        return nullptr;
    const u8 * p = c->base + c->at;
    c->at += (u32)bytes;
    return p;
}
inline u32 ModelChunkU32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}
inline u16 ModelChunkU16 (const u8 * p) {
    return (u16)(p[0] | (p[1] << 8));
}
