// GrMatFile: material data from material files and bytes: its chunks, the check and technique choice of its precompiled shaders, and the stages of the shaders built over it.
#pragma once

#include "Base/Rtl/Types.h"

#include <vector>

class CIGrMaterialData;

// Chunk tags as u32 read little-endian, so the bytes in the file spell the tag in order.
#define GR_MATFILE_TAG(a, b, c, d) ((u32)(u8)(a) | ((u32)(u8)(b) << 8) | ((u32)(u8)(c) << 16) | ((u32)(u8)(d) << 24))
enum : u32 {
    GR_MATFILE_MAGIC      = GR_MATFILE_TAG('Q', 'M', 'A', 'T'),
    GR_MATFILE_VERSION    = 4,
    GR_MATFILE_CHUNK_GRMT = GR_MATFILE_TAG('G', 'R', 'M', 'T'),
    GR_MATFILE_CHUNK_GRSN = GR_MATFILE_TAG('G', 'R', 'S', 'N'),
    GR_MATFILE_CHUNK_DX9S = GR_MATFILE_TAG('D', 'X', '9', 'S'),
    GR_MATFILE_TECHNIQUE  = GR_MATFILE_TAG('T', 'E', 'C', 'H'),
    GR_MATFILE_PASS       = GR_MATFILE_TAG('P', 'A', 'S', 'S'),
};

//============================================================================
// Chunks. A chunk pointer leads to its header: the u32 tag, the u32 size of
// the data, then the data, all of it inside the bytes it was found in.
//============================================================================
// The first chunk with the tag among the chunks after the 8-byte file header,
// or null. The walk stops at the first chunk that does not fit in the bytes.
const void * IGrMatFindChunkInBytes (const void * bytes, u32 byteCount, u32 tag);
// The same over material data, loading a file that is still to be read first.
const void * IGrMatFindChunk (CIGrMaterialData * data, u32 tag);
u32          IGrMatChunkSize (const void * chunk);
const u8 *   IGrMatChunkData (const void * chunk);

//============================================================================
// The material header (GRMT)
//============================================================================
struct GrMatFileHeader {
    u32 texArrayRange;
    u32 textureCount;       // the textures the material expects
    u32 texTransformRange;
    u32 sortOrder;          // mapped from the file's sort code
    u32 shaderFlags;        // mapped from the file's flag bits
    u32 typeMask;           // bit n: texture n must be a cube texture
    u32 textureMask[4];     // per shader quality level
};

// False when there is no whole header or a range is 9 or more (logged).
bool IGrMatFileReadHeader (const void * bytes, u32 byteCount, GrMatFileHeader * header);

void IGrMaterialDataAddRef (CIGrMaterialData * data);
void IGrMaterialDataRelease (CIGrMaterialData * data);
// The textures the material reads at a shader quality level (0 to 3), known
// once a material over the data is bound.
u32  IGrMaterialDataGetTextureMask (const CIGrMaterialData * data, u32 qualityLevel);

//============================================================================
// Fixed-function stages of a data shader. Every index the file gives is
// checked here: an index beyond what it indexes reads as none.
//============================================================================
struct GrMatFileStages {
    std::vector<i32> texOp;         // as the stage planner takes them
    std::vector<u32> texFlags;
    std::vector<i32> texArray;
    std::vector<i32> texLayer;      // -1: no texture
    std::vector<i32> texTransform;  // an entry of the caller's transform list, or -1
};

// Op codes and flag words of the file as stage ops and stage flags.
i32  IGrMatFileMapOp (u32 fileOp);
u32  IGrMatFileMapStageFlags (u32 fileFlags);

// False (the default pass applies) when the data has no usable stage chunk.
bool IGrMatFileReadStages (CIGrMaterialData * data, unsigned texTransformCount, const i32 texTransform[],
                           GrMatFileStages * stages);
bool IGrMatFileReadStagesFromBytes (const void * bytes, u32 byteCount, unsigned texTransformCount,
                                    const i32 texTransform[], GrMatFileStages * stages);

//============================================================================
// Precompiled shader chunks, for both back-ends.
//============================================================================
// True when everything the back-ends read lies wholly in the chunk and every
// index is below its count; else logs "Invalid shader data for %u.".
bool IGrMatDx9sValidate (const void * chunk, u32 shaderId);

// The technique index for a shader quality level (0 to 3) and the device's
// two capability levels, or -1 for none; the chunk must have been validated.
int  IGrMatDx9sChooseTechnique (const void * chunk, u32 shaderId, u32 qualityLevel, u32 capLevel0, u32 capLevel1);
