// ModelMatInt: the effects table, model textures, material construction and material sets, as the model module's files see them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"

#define MDLEXP_MAX_MTL_SHADERS 16
#define MODEL_NUM_TEX_BLITIDS  6
#define MODEL_PATH_CHARS       260     // paths the model runtime builds, with the terminator

//============================================================================
// Effects table (a QMET file held whole and used where it lies)
//============================================================================
enum {
    MODEL_EFFECT_TABLE_1 = 0,
    MODEL_EFFECT_TABLE_2 = 1,
    MODEL_EFFECT_TABLES  = 2,
};

// Effect record flags and what they give the model.
enum : u32 {
    MODEL_EFFECT_TINT      = 0x1,      // result flag 0x1000
    MODEL_EFFECT_TEX_XFORM = 0x2,      // result flag 0x800, value B = texture count
};

enum : u32 {
    MODEL_EFFECT_CONST_NAMED    = 3,
    MODEL_EFFECT_CONST_ANIMATED = 4,
};

struct ModelEffectTable {
    TArray<u8>         bytes;
    const u8 *         table = nullptr;       // bytes.Data() while loaded
    TArray<HGrTexture> textures;
    TArray<HGrTexture> colors;
};

// A binary effect entry, its arrays resolved (all pointers into the table).
struct ModelEffectEntry {
    u32          replacementId;    // archive-id tables
    const wchar_t * replacementPath; // path tables; null for none
    u32          texCount;
    const u32 *  texKind;
    const u32 *  texIndex;
    u32          constCount;
    const u32 *  constName;
    const u32 *  constKind;
    const u32 *  constValue;
};

// The file itself is read by ModelEffectsRead (Engine/Model/Qmet).
// Checks every offset, count, record, entry and name of the table against
// its bytes and then translates operations and layer flags in place. False,
// with nothing written, for a table that does not hold together.
bool ModelEffectsFixup (u8 * bytes, u32 byteCount);

// Texture flags of a model file's layer (and of a table's layers) in the
// graphics core's layer flags.
u32 ModelTexFlagsConvert (u32 fileFlags);

ModelEffectTable * ModelEffectTableGet (u32 table);
// The table that applies to a model file of these geometry flags (bit 0x40: table 2).
ModelEffectTable * ModelEffectTableFor (u32 geomFlags);
bool ModelEffectsInitialize (u32 table, const wchar_t * path);
void ModelEffectTableClear (u32 table);
// The art root of the last successful load ("C:\art\" when ArtRoot is unset).
const wchar_t * ModelEffectsArtRoot ();
bool ModelEffectTableIsArchive (const ModelEffectTable * table);
// The file a table texture entry names: an archive path, or the art root
// joined with its relative name; false (logged) for a name that is refused.
bool ModelEffectTexturePath (const ModelEffectTable * table, u32 index, wchar_t * dest, unsigned destChars);

// Appends the key's layers (up to 16 in all); 0 when the table is not loaded
// or has no such key. *record: the record's flags word.
int ModelEffectLookupLayers (ModelEffectTable * table, u32 key, u32 * layerCount, HGrTexture textures[],
                             i32 texOps[], u32 layerFlags[], i32 valuesA[], i32 valuesB[], u32 textureCount,
                             u32 * resultFlags, u32 * recordFlags);
// True when the table holds the key.
bool ModelEffectHasKey (const ModelEffectTable * table, u32 key, u32 * recordFlags);
// The binary entry of the key for a material key (archive id, or lower-case
// relative path); false when there is none or it is refused.
bool ModelEffectFindBinary (const ModelEffectTable * table, u32 key, u32 materialId, const wchar_t * materialPath,
                            ModelEffectEntry * entry);
// The constant-name and 16-byte value of an entry's named constant; false
// when the table does not hold them.
const char * ModelEffectConstName (const ModelEffectTable * table, u32 nameIndex);
const u32 *  ModelEffectConstValue (const ModelEffectTable * table, u32 valueIndex);

//============================================================================
// A model file's materials as the material side reads them. The model file
// record fills the views (its loader owns that data); the handles below the
// views are the material side's, kept with the file data and released by
// ModelMtlFileRelease.
//============================================================================
struct ModelLayeredMtl {        // 28 bytes
    u32 flags;
    u32 texFlags;               // bit 0x8: the blit-slot textures open with flags 0x20
    u32 shaderCount;            // layer count
    u32 sortOrder;
    u32 unused[2];
    u32 pixelShaderId;          // 0, 1 or 2
};
static_assert(sizeof(ModelLayeredMtl) == 28, "a layered material record is 28 bytes");

// The seven per-layer arrays, indexed by the running layer index.
struct ModelMtlLayers {
    const u32 * selector;       // low 5 bits: blit slot 0..5, 6 and above the file's own texture; 0x20 second texture
    const u32 * flags;
    const i32 * valueA;
    const u32 * unused;
    const i32 * valueB;
    const i32 * texOp;
    const u32 * pathIndex;      // low 7 bits; 0x80 cube
};

struct ModelBinaryMtl {         // 36 bytes
    u32 flags;
    u32 unused0;
    u32 nameIndex;              // into the material file names
    u32 texRefCount;
    u32 unused1[2];
    u32 firstAnimConst;
    u32 endAnimConst;
    u32 constCount;
};
static_assert(sizeof(ModelBinaryMtl) == 36, "a binary material record is 36 bytes");

struct ModelTexRef {            // 12 bytes
    u32 unused;
    u32 pathIndex;
    u32 selector;
};

// A binary material's texture transform (12 bytes): the slot it reads is
// the value. The instance build resolves it once per geometry: the slot of
// the skeleton texture animation of the name, or without a name a reserved
// slot (flag bit 0: the projection slot, else the identity slot).
struct ModelConstRec {
    u32 name;
    u32 value;
    u32 flags;
};

struct ModelMtlSet;

struct ModelMtlFile {
    const wchar_t *         path           = nullptr;   // archive path or disk path of the model file
    u32                     geomFlags      = 0;         // 0x4, 0x8, 0x40 (table 2)
    u32                     texCount       = 0;
    const wchar_t * const * texNames       = nullptr;
    u32                     layeredCount   = 0;
    const ModelLayeredMtl * layered        = nullptr;
    u32                     layerTotal     = 0;         // length of each per-layer array
    ModelMtlLayers          layers         = {};
    u32                     binaryCount    = 0;
    const ModelBinaryMtl *  binary         = nullptr;
    u32                     texRefTotal    = 0;
    const ModelTexRef *     texRefs        = nullptr;
    u32                     animConstCount = 0;         // `m_binaryMtls.constCount`
    u32                     constTotal     = 0;
    const ModelConstRec *   consts         = nullptr;
    u32                     mtlFileCount   = 0;
    const wchar_t * const * mtlFileNames   = nullptr;

    // The material side's own, opened on first need.
    TArray<HGrTexture>      baseTexs;
    HGrTexture              slotTexs[MODEL_NUM_TEX_BLITIDS]   = {};
    HGrTexture              secondTexs[MODEL_NUM_TEX_BLITIDS] = {};
    TArray<HGrTexture>      debugTexs;
    ModelMtlSet *           mtls = nullptr;             // the file's material sets, most recently released last
};

// Closes the file's textures and frees its unreferenced material sets; the
// file data goes away after.
void ModelMtlFileRelease (ModelMtlFile * file);
// The reason the file's material records cannot be built from (logged by
// the caller's validation pass, which refuses the file), or null: layer
// counts, sort orders, operations, shader ids, texture, name and constant
// indices and material file names.
const char * ModelMtlFileProblem (const ModelMtlFile * file);

//============================================================================
// Model textures
//============================================================================
// The path a model file's texture name resolves to; false (logged) for a
// name the model may not use.
bool       ModelTexResolve (const wchar_t * modelPath, const wchar_t * name, wchar_t * dest, unsigned destChars);
HGrTexture ModelTexLoad (const wchar_t * modelPath, const wchar_t * name, bool cube, u32 texFlags);
// The mip-level debug form of a texture.
HGrTexture MdlTex (const wchar_t * modelPath, const wchar_t * name);
HGrTexture ModelTexCreateWhiteDxt (u32 texFlags);
void       ModelTexLoadForFile (ModelMtlFile * file, u32 slotFlag, HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS],
                                u32 modelFlags);
// The file's debug textures, made on first use of texture mode 1.
void       ModelTexMakeDebug (ModelMtlFile * file);
u32        ModelTexGetNestSyncLoad ();

//============================================================================
// Material construction
//============================================================================
// The shared materials the placeholders make.
enum {
    MODEL_MTL_RED,
    MODEL_MTL_GREEN,
    MODEL_MTL_WHITE,
    MODEL_MTL_WHITE_40,             // layer flags 0x400000
    MODEL_MTL_FALLBACK,             // handed out whenever an effect or a material cannot be had
    MODEL_MTL_TRANSLUCENT_RED,
    MODEL_MTL_TRANSLUCENT_GREEN,
    MODEL_MTL_TRANSLUCENT_BLUE,
    MODEL_MTL_DEBUG_WHITE,
    MODEL_MTL_SHARED_COUNT,
};

// The built-in material images (material file bytes), each two-layer image
// followed by its quality-mode variant.
enum {
    MODEL_MTL_IMAGE_TRANSLUCENT,    // two layers
    MODEL_MTL_IMAGE_TRANSLUCENT_Q,
    MODEL_MTL_IMAGE_OPAQUE,         // two layers, sort order 2 of the opaque set
    MODEL_MTL_IMAGE_OPAQUE_Q,
    MODEL_MTL_IMAGE_THREE,          // three layers, quality mode only
    MODEL_MTL_IMAGE_IMPOSTOR,       // one texture, its colour blended over the frame by its alpha
    MODEL_MTL_IMAGES,
};
const void * ModelMtlBuiltinImage (u32 image, u32 * bytes);
// The built-in program's bytes and constant names; returns the name count.
u32          ModelMtlBuiltinProgram (u32 * bytes, const void ** data, const char * const ** names);

// The layers of one material (with room for effect layers and the extra layer).
struct ModelMtlLayerSet {
    u32        count = 0;
    HGrTexture textures[MDLEXP_MAX_MTL_SHADERS + 1];
    i32        texOps[MDLEXP_MAX_MTL_SHADERS + 1];
    u32        layerFlags[MDLEXP_MAX_MTL_SHADERS + 1];
    i32        valuesA[MDLEXP_MAX_MTL_SHADERS + 1];
    i32        valuesB[MDLEXP_MAX_MTL_SHADERS + 1];
};

void        ModelTexCreateDefaults ();
bool        ModelTexIsInitialized ();
// 0 transparent, 1 missing, 2 white (made when missing).
HGrTexture  ModelMtlPlaceholder (u32 which);
HGrTexture  ModelMtlWhiteTexture ();
HGrMaterial ModelMtlShared (u32 which);
// A new handle on the fallback material.
HGrMaterial ModelMtlFallback ();

u32         ModelMtlSortOrder (u32 sortOrder, i32 firstOp);
HGrMaterial ModelMtlCreateLayers (u32 count, const HGrTexture textures[], const i32 texOps[], const u32 layerFlags[],
                                  const i32 valuesA[], const i32 valuesB[], u32 mtlFlags, u32 sortOrder);
HGrMaterial ModelMtlCreatePasses (const ModelMtlLayerSet & layers, u32 mtlFlags, u32 sortOrder,
                                  const u32 * recordFlags, u32 flag);
HGrMaterial ModelMtlCreateProgrammable (const ModelMtlLayerSet & layers, u32 mtlFlags, u32 sortOrder,
                                        const u32 * recordFlags, u32 flag);
HGrTexture  ModelMtlLayerTexture (const ModelMtlFile * file, u32 selector, u32 pathIndex,
                                  const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS]);
// False (logged) for a material the runtime cannot build: its layers then
// draw with the fallback.
bool        ModelMtlGatherLayers (const ModelMtlFile * file, u32 mtlIndex, u32 firstLayer,
                                  const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], ModelMtlLayerSet * layers);

HGrMaterial ModelMtlBuildLayered (const ModelMtlFile * file, u32 mtlIndex, u32 firstLayer, u32 key,
                                  const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], u32 texCount, u32 buildFlags,
                                  u32 * resultFlags);
HGrMaterial ModelMtlBuildTranslucent (const ModelMtlFile * file, u32 firstLayer, u32 mtlIndex,
                                      const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], u32 texCount, u32 buildFlags,
                                      u32 * resultFlags);
HGrMaterial ModelMtlBuildExtraLayer (const ModelMtlFile * file, u32 firstLayer,
                                     const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], u32 mtlIndex, u32 buildFlags);
HGrMaterial ModelMtlBuildMipDebug (const ModelMtlFile * file, u32 firstLayer, u32 mtlIndex);
// *entry gets the effect entry the material was built with (found false when none).
HGrMaterial ModelMtlBuildBinary (const ModelMtlFile * file, u32 mtlIndex, u32 firstTexRef,
                                 const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], u32 firstConst, u32 buildFlags,
                                 u32 key, const ModelEffectTable * table, ModelEffectEntry * entry, bool * found);
HGrMaterial ModelMtlBuildBinaryMipDebug (const ModelMtlFile * file, u32 mtlIndex, u32 firstTexRef, u32 firstConst);
HGrMaterial ModelMtlLoadFile (const wchar_t * basePath, const wchar_t * materialFile, u32 textureCount,
                              const HGrTexture textures[], u32 constCount, const i32 constants[], u32 flags);

//============================================================================
// Material sets
//============================================================================
// Build flags of a set from the holder's flags word.
u32  ModelMtlSetBuildFlags (u32 flags);
// *holder becomes the file's set for the key, the previous one released;
// its result flags replace the previous set's in *flags.
void ModelMtlSetAcquire (ModelMtlFile * file, u32 variant, const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS],
                         u32 texCount, ModelMtlSet ** holder, u32 * flags);
void ModelMtlSetRelease (ModelMtlFile * file, ModelMtlSet * set);
// Elapsed model ticks: unreferenced sets older than 10 s are freed.
void ModelMtlSetAge (u32 elapsed);
void ModelMtlSetFreeAll ();

// Sets alive, and sets built since start.
void                     ModelMtlSetGetCounts (u32 * live, u32 * built);
u32                      ModelMtlSetCount (const ModelMtlSet * set);
HGrMaterial              ModelMtlSetMaterial (const ModelMtlSet * set, u32 index);
u32                      ModelMtlSetResultFlags (const ModelMtlSet * set);
u32                      ModelMtlSetRefCount (const ModelMtlSet * set);
const ModelEffectEntry * ModelMtlSetEntry (const ModelMtlSet * set, u32 index);
void                     ModelMtlSetAnimConsts (const ModelMtlSet * set, u32 index, const u32 ** consts, u32 * count);

// Effect ids: true when the four bytes changed.
bool ModelEffectIdInsert (u8 ids[4], u32 id);
bool ModelEffectIdErase (u8 ids[4], u32 id);
// The bytes as one little-endian word: the opaque set's variant.
u32  ModelEffectIdWord (const u8 ids[4]);

//============================================================================
// A model instance's material side. The model record holds one and hands
// its flags word, its skeleton file's texture count and its submodels in.
//============================================================================
struct ModelMtlInstance {
    ModelMtlSet * opaque                           = nullptr;  // variant: the effect-id word
    ModelMtlSet * translucent                      = nullptr;  // variant 1
    u32           translucentFlags                 = 0;
    HGrTexture    blitTexs[MODEL_NUM_TEX_BLITIDS]  = {};
    u8            effectIds[4]                     = {};
    u32           settings[4][4]                   = {};
    u32           texMode                          = 0;        // 0, 1 (mip levels) or 2 (white)
};

// Kinds of submodel the effect results reach.
enum : u32 {
    MODEL_SUBMODEL_GEOSET,      // a mesh part
    MODEL_SUBMODEL_SECOND,      // the second part list
    MODEL_SUBMODEL_THIRD,       // the third part list: parts with a material index after the second list's
    MODEL_SUBMODEL_OTHER,
};

// One submodel of the instance's graphics models, in submodel order.
struct ModelMtlSubmodel {
    HGrModel model;
    u32      index;
    u32      mtlIndex;
    u32      kind;
};

void ModelMtlInstanceRelease (ModelMtlInstance * inst, ModelMtlFile * file);
// True when the ids changed: the caller then applies the materials to its graphics models.
bool ModelEffectIdAdd (ModelMtlInstance * inst, ModelMtlFile * file, u32 skelTexCount, u32 * flags, u32 id,
                       const ModelMtlSubmodel * subs, u32 count);
bool ModelEffectIdRemove (ModelMtlInstance * inst, ModelMtlFile * file, u32 skelTexCount, u32 * flags, u32 id,
                          const ModelMtlSubmodel * subs, u32 count);
// The caller applies the materials to its graphics models after.
void ModelBlitTextureApply (ModelMtlInstance * inst, ModelMtlFile * file, u32 skelTexCount, u32 * flags,
                            u32 blitTexId, HGrTexture texture);
u32  ModelSetEffectParam (ModelMtlInstance * inst, u32 * flags, u32 index, const u32 value[4],
                          const ModelMtlSubmodel * subs, u32 count);
void ModelApplyTintColor (const ModelMtlInstance * inst, const ModelMtlSubmodel * subs, u32 count);
void ModelApplyEffectConstants (const ModelMtlInstance * inst, const ModelMtlFile * file, const ModelMtlSubmodel * subs,
                                u32 count);
int  ModelMaterialsReady (const ModelMtlInstance * inst, const ModelMtlSubmodel * subs, u32 count);
