// ModelHeaderInt: the state shared by the files of the header chunk parser.
#pragma once

#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelInt.h"

// Bit 0x20 of the geometry flags: the head's flags word holds 0x1000.
enum : u32 {
    MDL_GEOM_FLAG_CLASS_1000 = 0x20,
};

// The material counts of the fixed head.
struct ModelHdrMtlCounts {
    u32 layered;
    u32 binary;
    u32 consts;
    u32 shaders;
    u32 textures;
    u32 uvAnims;
    u32 option;     // nonzero: every texture carries a slot byte
};

struct ModelHdrParse {
    ModelChunkCursor  c;
    ModelChunkStore * store;
    ModelFileData *   geom;
    ModelHeaderInfo * info;
    ModelHeaderLists  lists;
    // The material records, writable while the clouds mark theirs.
    ModelLayeredMtl * layered = nullptr;
    ModelBinaryMtl *  binary  = nullptr;
};

float  ModelHdrF32 (const u8 * p);
void * ModelHdrAlloc (ModelHdrParse * p, u64 bytes);
void * ModelHdrCopy (ModelHdrParse * p, const void * from, u64 bytes);

// The material sections; false when malformed.
bool ModelHdrReadLayered (ModelHdrParse * p, const ModelHdrMtlCounts & counts);
bool ModelHdrReadBinary (ModelHdrParse * p, const ModelHdrMtlCounts & counts);
// A cloud's material (layered first, then binary; the index is checked)
// draws as a particle material.
void ModelHdrMarkCloudMaterial (ModelHdrParse * p, u32 material);
// The cloth section; false when malformed.
bool ModelHdrReadCloths (ModelHdrParse * p);
// The runtime records of the effect blocks the walk kept (clouds, emitters,
// streaks, lightning systems).
void ModelHdrReadEffects (ModelHdrParse * p);

// Value tables of the materials, for the tests too.
u32 ModelHdrMtlFlags (u32 stored, u32 * second);
u32 ModelHdrShaderIndex (u32 stored);
u32 ModelHdrTexOp (u32 stored);
u32 ModelHdrTexSlot (u32 slotByte, u32 pathWord);
