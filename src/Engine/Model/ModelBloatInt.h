// ModelBloatInt: the expander of stored model files: its byte cursor, the cloth expansion, the header and skeleton expansions, the animation-time and angle codes, and the combining of animation files.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"
#include "Base/Services/Riff.h"
#include "Engine/Model/ModelChunkInt.h"

//============================================================================
// Reading stored bytes
//============================================================================
// A cursor over downloaded bytes: every take is checked against the end in
// 64 bits, so a count times a size from the file cannot wrap past it.
struct MdlCursor {
    const u8 * p;
    const u8 * end;
};

inline MdlCursor MdlCursorMake (const void * data, unsigned bytes) {
    const u8 * p = (const u8 *)data;
    return MdlCursor { p, p + (data ? bytes : 0) };
}

inline u64 MdlCursorLeft (const MdlCursor & c) {
    return (u64)(c.end - c.p);
}

// The next `bytes` bytes, or null (the cursor unmoved) when fewer are left.
inline const u8 * MdlCursorTake (MdlCursor * c, u64 bytes) {
    if (bytes > MdlCursorLeft(*c))
        return nullptr;
    const u8 * at = c->p;
    c->p += bytes;
    return at;
}

inline bool MdlCursorWord (MdlCursor * c, u32 * word) {
    const u8 * at = MdlCursorTake(c, sizeof(u32));
    if (at)
        MemCopy(word, at, sizeof(u32));
    return at != nullptr;
}

inline u32 MdlGet32 (const u8 * p) {
    u32 word;
    MemCopy(&word, p, sizeof(word));
    return word;
}

inline u16 MdlGet16 (const u8 * p) {
    u16 word;
    MemCopy(&word, p, sizeof(word));
    return word;
}

inline void MdlPut32 (u8 * p, u32 word) {
    MemCopy(p, &word, sizeof(word));
}

inline void MdlPut16 (u8 * p, u16 word) {
    MemCopy(p, &word, sizeof(word));
}

// An empty array has no storage: nothing is copied to or from it.
inline void MdlCopy (void * dest, const void * source, size_t bytes) {
    if (bytes)
        MemCopy(dest, source, bytes);
}

// Model positions lie well within this; beyond it (or not finite) the
// squared distances of the mesh reduction overflow.
#define MDL_MAX_COORD 1.0e6f

// Whether count positions, stride bytes apart, are all finite and in range.
inline bool MdlPositionsSound (const u8 * positions, u32 count, u32 stride) {
    for (u32 v = 0; v < count; ++v)
        for (u32 k = 0; k < 3; ++k) {
            float f;
            MemCopy(&f, positions + (size_t)v * stride + 4 * k, sizeof(f));
            if (!(f >= -MDL_MAX_COORD && f <= MDL_MAX_COORD))
                return false;
        }
    return true;
}

// Expanded chunks grow by blocks of every size: the allocation doubles, so
// a big block after a small one does not leave the next append a copy.
inline void MdlAppend (TArray<u8> * out, const void * data, u64 bytes) {
    if (!bytes)
        return;
    const u64 need = out->Count() + bytes;
    if (need > out->Alloc()) {
        u64 want = 2 * (u64)out->Alloc();
        want     = want < need ? need : want > 0xFFFFFFFFu ? need : want;
        out->Resize((unsigned)want, out->Count());
    }
    MemCopy(out->GrowBy((unsigned)bytes), data, (size_t)bytes);
}

inline void MdlAppend32 (TArray<u8> * out, u32 word) {
    MdlAppend(out, &word, sizeof(word));
}

inline void MdlAppend16 (TArray<u8> * out, u16 word) {
    MdlAppend(out, &word, sizeof(word));
}

//============================================================================
// Cloth
//============================================================================
// Sizes of the stored and the expanded cloth record heads.
#define MDL_CLOTH_STORED_HEAD   31
#define MDL_CLOTH_EXPANDED_HEAD 46

enum : u8 {
    MDL_CLOTH_NO_REDUCED   = 0x02,   // the cloth has no reduced level of detail
    MDL_CLOTH_GROUP_ALL    = 0x40,   // every vertex has a group, not only the locked ones
};

// Expands clothCount stored cloth records lying back to back in the
// storedBytes bytes at stored, appending the expanded records to *out.
// False, logged, for a record that is not sound cloth data.
bool MdlClothExpand (u32 clothCount, const void * stored, unsigned storedBytes, TArray<u8> * out);

// Whether every edge of the triangles is reached from a locked vertex
// (vertices 0 .. lockCount - 1); logs the first edge that is not.
bool MdlClothValidate (u32 vertexCount, u32 indexCount, const u16 * indices, u32 lockCount);

//============================================================================
// Header and skeleton chunks
//============================================================================
#define MDL_HEADER_STORED_HEAD   48
#define MDL_HEADER_EXPANDED_HEAD 84
#define MDL_SKEL_STORED_HEAD     44
#define MDL_SKEL_EXPANDED_HEAD   88

// Largest reduced index list the expanded geoset can hold.
#define MDLEXP_GEOSET_MAX_TRIS 65535

// Expands the stored header chunk into *out (left empty for a source of
// fewer than 5 bytes); *classFlags gets the header's class flags when the
// head is there. False, logged, when the stored header is broken.
bool MdlBloatHeader (const void * src, unsigned bytes, TArray<u8> * out, u32 * classFlags);

// What the skeleton's expansion hands back beside the chunk.
struct MdlSkelBloatResult {
    u32        classFlags;
    u32        cylinderCount;
    TArray<u8> cylinders;       // cylinderCount records of 16 bytes
    u32        animFileCount;
    TArray<u8> animFiles;       // the combined animation files' names, each zero-terminated
};

// Expands the stored skeleton chunk into *out, combining the sequences of
// the animation files the stored list names (animList, null for none).
// modelName is the model file's path (an archive path or an absolute disk
// path). False, logged, when the stored skeleton is broken.
bool MdlBloatSkeleton (const wchar_t * modelName, const void * src, unsigned bytes, const void * animList,
                       unsigned animBytes, TArray<u8> * out, MdlSkelBloatResult * result);

// Stands in for the mesh reduction of a geoset's levels (1 or 2); null
// restores it.
typedef void (*MdlLevelReduceProc)(u32 level, u32 indexCount, const u16 * indices, float target, TArray<u16> * out);
void MdlBloatSetReducerForTest (MdlLevelReduceProc proc);

// Expands the stored file (open in place, of chunk-file type 2 or 5) into the
// bytes of its main file (of that type) and its info file: 1 when every
// chunk expanded, else 0 with each failed chunk reported. name is the
// model's path, an archive path for an archived model.
int MdlBloatFile (const wchar_t * name, HRiff stored, unsigned type, TArray<u8> * mainBytes, TArray<u8> * infoBytes);

// The checksum the failure report gives of a source chunk.
u32 MdlBloatChecksum (const void * data, unsigned bytes);

//============================================================================
// Codes of the stored skeleton
//============================================================================
// One word coded relative to base; false, logged, when the bytes break off
// or the third byte is too large.
bool ExpandSignedDeltaVLEToWord (const u8 ** cursor, const u8 * end, u16 * out, u16 base);
// count times coded with a changing step into out[0 .. count - 1].
bool ExpandUnsignedDeltaDeltaVLEToDword (u32 * out, const u8 ** cursor, const u8 * end, u32 count);
// The rotation of the three coded angle words as a quaternion (x, y, z, w);
// false when it is too far from unit length.
bool MdlBloatAnglesToQuat (u16 a, u16 b, u16 c, float quat[4]);

//============================================================================
// Expanded skeletons of animation files
//============================================================================
// Where the sections of an expanded skeleton chunk lie.
struct MdlSkelLayout {
    u32        sequenceCount;
    const u8 * sequences;        // 23 bytes each
    u32        keyCount;
    const u8 * keyTimes;         // keyCount u32
    const u8 * keyValues;        // keyCount bytes
};

// Checks that every section of the expanded skeleton fits and that they end
// at the chunk's end; false, logged, otherwise.
bool MdlSkelLayoutRead (const void * chunk, unsigned bytes, MdlSkelLayout * layout);

//============================================================================
// Combining animation files
//============================================================================
#define MDL_SEQ_BYTES 23

// A sequence table being written: 23-byte sequences, the keys' times and bytes.
struct MdlSeqTable {
    TArray<u8>  sequences;
    TArray<u32> keyTimes;
    TArray<u8>  keyValues;
};

// Combines the sequences of the animation files the stored list names (and
// the lists those files name) with the model's own in *table; the files
// taken are listed in result->animFiles. storedHead is the model's stored
// skeleton head (its signatures) and boneCount its bone count.
void MdlAnimFilesCombine (const wchar_t * modelName, const u8 * storedHead, u32 boneCount, const void * animList,
                          unsigned animBytes, MdlSeqTable * table, MdlSkelBloatResult * result);

//============================================================================
// Pictures
//============================================================================
// Writes the stored file's picture chunks to their streams; whether any was
// written.
bool IMdlDecompUnpackUiImpostor (u32 fileId);
