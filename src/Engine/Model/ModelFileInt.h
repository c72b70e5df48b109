// ModelFileInt: the layout of model files: their chunk-file types, the streams of their archive id, the chunk ids and the readers and writers of the small chunks.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Base/Services/Riff.h"

// A model file is a chunk file of one of these types; a pictured model also
// carries the images of its interface picture (MDL_CHUNK_UI_IMAGE and
// MDL_CHUNK_UI_IMAGE2). The expanded main file keeps the stored file's type;
// the info file is always MDL_FILE_TYPE.
enum : unsigned {
    MDL_FILE_TYPE          = 2,
    MDL_FILE_TYPE_PICTURED = 5,
};

// The streams of a model's archive file id.
enum : unsigned {
    MDL_STREAM_STORED    = 0,    // the compact form as received
    MDL_STREAM_UI_IMAGE  = 1,    // MDL_CHUNK_UI_IMAGE's bytes as they stand
    MDL_STREAM_MAIN      = 2,    // the expanded main file, the only one the loader reads
    MDL_STREAM_INFO      = 11,   // outlines, bounding cylinders, collision planes, class flags
    MDL_STREAM_UI_IMAGE2 = 12,   // MDL_CHUNK_UI_IMAGE2's bytes as they stand
};

// Chunks of the expanded files (4002 is not used).
enum : u32 {
    MDL_CHUNK_HEADER             = 4000,
    MDL_CHUNK_SKELETON           = 4001,
    MDL_CHUNK_UI_IMAGE           = 4003,
    MDL_CHUNK_OUTLINES           = 4004,
    MDL_CHUNK_TEXTURE_NAMES      = 4005,
    MDL_CHUNK_SOUND_PATHS        = 4006,
    MDL_CHUNK_BOUNDING_CYLINDERS = 4007,
    MDL_CHUNK_ANIM_FILES         = 4008,
    MDL_CHUNK_NODES              = 4009,
    MDL_CHUNK_UI_IMAGE2          = 4010,
    MDL_CHUNK_COLLISION_PLANES   = 4011,
    MDL_CHUNK_CLASS_FLAGS        = 4012,
    MDL_CHUNK_MATERIAL_FILES     = 4013,
    MDL_CHUNK_SKEL_NAMES         = 4014,
};

// Chunks of the stored compact file.
enum : u32 {
    MDL_PACKED_HEADER           = 3000,
    MDL_PACKED_SKELETON         = 3001,
    MDL_PACKED_OUTLINES         = 3002,
    MDL_PACKED_TEXTURE_NAMES    = 3003,
    MDL_PACKED_SOUND_PATHS      = 3004,
    MDL_PACKED_ANIM_FILES       = 3005,
    MDL_PACKED_NODES            = 3006,
    MDL_PACKED_COLLISION_PLANES = 3007,
    MDL_PACKED_MATERIAL_FILES   = 3008,
    MDL_PACKED_SKEL_NAMES       = 3009,
};

// Versions of the small chunks.
enum : u32 {
    MDL_NAME_LIST_VERSION   = 1,   // stored name lists and the animation file list
    MDL_UI_IMAGE_VERSION    = 1,
    MDL_OUTLINES_VERSION    = 2,
    MDL_CYLINDERS_VERSION   = 1,
    MDL_NODES_VERSION       = 1,
    MDL_PLANES_VERSION      = 1,
    MDL_CLASS_FLAGS_VERSION = 1,
};

// Outline points and bounding cylinders are records of this size.
#define MDL_LIST_RECORD_BYTES 16
// A node record's head: key, 32 bytes of its own, three key counts.
#define MDL_NODE_HEAD_BYTES   48
#define MDL_CLASS_FLAGS_BYTES 12

//============================================================================
// The file
//============================================================================
// The file's chunk-file type when it is a model file, else 0 with
// "Model: invalid model file '%S'" logged for the name (nothing of such a
// file is read).
unsigned ModelFileType (const wchar_t * fileName, const void * data, unsigned bytes);
// The model file's bytes opened in place (flags as RiffOpenData's, in place
// added), or null when ModelFileType refuses them.
HRiff    ModelFileOpen (const wchar_t * fileName, const void * data, unsigned bytes, unsigned flags);

//============================================================================
// Name lists: a count, then the names, UTF-16 and zero-terminated
//============================================================================
struct ModelNameList {
    u32        count;
    wchar_t ** names;   // one block (ModelNameListFree): count pointers, then the names
};

// Reads the name list chunk of that id (null for an absent one). A chunk that is too
// short for its count, or whose names run past its end, is logged and gives
// the empty list (false); an absent chunk gives the empty list (true).
bool ModelNameListRead (u32 id, const void * chunk, unsigned bytes, ModelNameList * list);
void ModelNameListFree (ModelNameList * list);

// A stored name list, and the stored animation file list, is the version
// word and then the expanded list's bytes. The expanded bytes in place, or
// false, logged, for a chunk without the version; an absent chunk gives none.
bool ModelStoredNameList (u32 id, const void * chunk, unsigned bytes, const void ** list, unsigned * listBytes);
// Reads a stored list's names (the animation file list).
bool ModelStoredNameListRead (u32 id, const void * chunk, unsigned bytes, ModelNameList * list);
// Appends the stored list's expanded chunk (nothing for an absent one).
bool ModelStoredNameListExpand (u32 id, const void * chunk, unsigned bytes, TArray<u8> * out);

//============================================================================
// Interface pictures
//============================================================================
// The image file that MDL_CHUNK_UI_IMAGE carries, up to the chunk's end;
// false for an absent chunk and, logged, when the chunk's head is not the
// picture's.
bool ModelUiImageFind (const void * chunk, unsigned bytes, const void ** image, unsigned * imageBytes);

//============================================================================
// Lists of 16-byte records: version, count, records
//============================================================================
// The records in place, or false, logged, for another version or a count
// that does not fit in the chunk; an absent chunk gives none (true).
bool ModelRecordListFind (u32 id, u32 version, const void * chunk, unsigned bytes, const void ** records,
                          u32 * count);
void ModelRecordListWrite (TArray<u8> * out, u32 version, u32 count, const void * records);

//============================================================================
// Animated nodes
//============================================================================
// Turns the node chunk's key times from seconds into ticks of 1/100000 s in
// place (truncated) once every record is found whole: the version, records
// that end where the chunk ends, times the ticks can hold. False, logged,
// with the chunk unchanged, otherwise.
bool ModelNodesConvert (void * chunk, unsigned bytes, u32 * count);
// The stored node chunk is the expanded one: false, logged, for another
// version; an absent chunk gives none.
bool ModelStoredNodesExpand (const void * chunk, unsigned bytes, TArray<u8> * out);

//============================================================================
// Class flags: the header's and the skeleton's class-flag words
//============================================================================
// False for an absent chunk and, logged, for a bad one.
bool ModelClassFlagsRead (const void * chunk, unsigned bytes, u32 * headerFlags, u32 * skelFlags);
void ModelClassFlagsWrite (TArray<u8> * out, u32 headerFlags, u32 skelFlags);
