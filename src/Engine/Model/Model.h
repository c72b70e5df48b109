// Model: engine models behind HModel handles: creation, the model clock, placement, view and detail, links, sequences and the expansion of model files.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Base/Rtl/File.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModel.h"

typedef HandleRec * HModel;

#define MODEL_KEY HANDLE_KEY('m', 'd', 'l', ' ')

// Slots of source textures a model instance may be given.
#define MODEL_NUM_TEX_BLITIDS 6

// Model times are ticks of 1/100000 second on a clock that wraps: compare
// two times only through their difference (ModelTimeDiff).
#define MODEL_TICKS_PER_SECOND 100000
inline i32 ModelTimeDiff (u32 later, u32 earlier) {
    return (i32)(later - earlier);
}

// Creation flags (the low byte of the state flags).
enum : u32 {
    MODEL_CREATE_NO_SLOT_TEXTURES = 0x1,
    MODEL_CREATE_NO_IMPOSTOR      = 0x2,
    MODEL_CREATE_NO_SOUNDS        = 0x4,
    MODEL_CREATE_SOUND_2800       = 0x8,
    MODEL_CREATE_FULL_DETAIL      = 0x10,
    MODEL_CREATE_SHOW_AT_ONCE     = 0x20,
};

// Flags of ModelLink.
enum : u32 {
    MODEL_LINK_REMOVE_WHEN_DONE = 0x1,
    MODEL_LINK_NO_OPACITY       = 0x2,
    MODEL_LINK_UPDATE_HIDDEN    = 0x4,
    MODEL_LINK_POSITION_ONLY    = 0x8,
    MODEL_LINK_NO_SEQUENCE      = 0x10,
};

// A sequence's key: its byte value and its time in seconds.
struct ModelSeqKey {
    u32   value;
    float time;
};

// Flags of ModelPlaySequence.
enum : u32 {
    MODEL_PLAY_AT_END       = 0x1,    // starts at the sequence's end time
    MODEL_PLAY_NO_CROSSFADE = 0x2,
    MODEL_PLAY_ONCE         = 0x4,
    MODEL_PLAY_FROZEN       = 0x8,
    MODEL_PLAY_KEEP         = 0x10,   // the current sequence again: only its flags change
};

//============================================================================
// Creation, the clock and shutdown
//============================================================================
// blitTextures: MODEL_NUM_TEX_BLITIDS textures (each may be null) or null.
// A missing or invalid file gives a model that is not ready.
HModel ModelCreate (const wchar_t * fileName, const Vec3 & position, u32 createFlags, const HGrTexture * blitTextures);
HModel ModelCreateSimple (const wchar_t * fileName, const Vec3 & position);
// A model of the skeleton alone, with an empty geometry and no impostor.
HModel ModelCreateFromSkeleton (const wchar_t * skelFileName, const Vec3 & position, u32 createFlags,
                                const HGrTexture * blitTextures);

// Advances the model clock and ages the shared file data.
void ModelAdvanceTime (float seconds);
u32  ModelGetTime ();

// Non-zero keeps file data of no model until it expires; zero releases it
// with the last model.
void ModelSetStartFlag (u32 value);
u32  ModelGetStartFlag ();

// Releases every model file object; called once no model is left.
void ModelShutdown ();

//============================================================================
// Accessors
//============================================================================
bool ModelIsReady (HModel model);
bool ModelIsComplete (HModel model);
// Always terminated.
void ModelGetFileName (HModel model, unsigned chars, wchar_t * buffer);
u32   ModelGetFileFlags (HModel model);
u32   ModelGetFileFlags2 (HModel model);
float ModelGetFileScale (HModel model);
u32   ModelGetSkeletonValue (HModel model);
void  ModelGetSkeletonInfo (HModel model, TArray<u32> * attachmentIds);
void  ModelGetBoundsCorner (HModel model, unsigned index, float * x, float * y, float * z);
float ModelGetScale (HModel model);
void  ModelSetScale (HModel model, float scale);
void  ModelSetSortGroup (HModel model, u32 group);
// 0 restores the file's distance; +infinity turns the impostor off.
void  ModelSetCullDistance (HModel model, float distance);
void  ModelSetOpacity (HModel model, u32 opacity);
// Each out pointer may be null; each receives a duplicate handle, or null.
void  ModelGetBlitTexture (HModel model, u32 blitTexId, HGrTexture * slotTexture, HGrTexture * secondTexture);
// Copies the file's own texture of the slot into the instance's, restoring it.
void  ModelUpdateBlitTexture (HModel model, u32 blitTexId);
// Replaces the slot's texture (the model keeps a duplicate; null empties it).
void  ModelSetBlitTexture (HModel model, u32 blitTexId, HGrTexture texture);
// Material-effect ids (at most 255; up to four at once, the largest kept) of
// a ready model.
void  ModelAddEffect (HModel model, u32 id);
void  ModelRemoveEffect (HModel model, u32 id);
// Effect parameter 0..3: 0 the tint colour, 1 and 2 the lightning source and
// target points, 3 the base colour.
void  ModelSetEffectSetting (HModel model, u32 index, const float value[4]);
// Appends the path of every sound file of the skeleton with that key.
void  ModelGetSoundFiles (HModel model, u32 key, TArray<const wchar_t *> * files);
// A variable given to every sound of the model.
void  ModelSetSoundVariable (HModel model, u32 key, u32 value);

//============================================================================
// View, placement and detail
//============================================================================
void ModelSetView (float x, float y, float z, float dirX, float dirY, float dirZ);
void ModelViewPush ();
void ModelViewPop ();

// forward and up must be unit vectors; invalid ones are logged and replaced.
void ModelSetPosition (HModel model, const Vec3 & position, const Vec3 & forward, const Vec3 & up);
// up is (0, 0, -1); an invalid forward is logged and kept.
void ModelSetPosition (HModel model, const Vec3 & position, const Vec3 & forward);
void ModelSetPositionOnly (HModel model, const Vec3 & position);

// Rows of 4 floats: the placement matrix of a model.
void MathMatrixFromAxes (const Vec3 & position, const Vec3 & forward, const Vec3 & up, float scale, float row0[4],
                         float row1[4], float row2[4]);

// flag non-zero raises, zero lowers. While the sync-load counter is raised,
// impostors are bypassed and opacity is restored at once; while the
// full-detail counter is raised every model is at full detail.
int  ModelNestSyncLoad (int flag);
void ModelNestCounter (int flag);
int  ModelGetNestCounter ();
int  ModelGetNestSyncLoad ();
void ModelSetWind (const Vec3 & wind);
void ModelToggleDebugDraw ();

//============================================================================
// Links and attachment points
//============================================================================
void ModelLink (HModel parent, u32 attachmentId, HModel child, u32 linkFlags);
void ModelUnlink (HModel parent, u32 attachmentId, HModel child);
// Appends three floats per attachment point with that id (orientations optional).
void ModelGetAttachments (HModel model, u32 attachmentId, TArray<float> * positions, TArray<float> * orientations);
// Only kind 2 is answered.
bool ModelGetBoundingRadius (HModel model, u32 kind, Vec3 * centre, float * radius);

//============================================================================
// Sequences
//============================================================================
void ModelPlaySequence (HModel model, u32 sequenceId, u32 playFlags);
// Nothing for a skeleton without sequences.
void ModelPlaySequenceIndex (HModel model, u32 seqIndex, u32 playFlags);
// A second sequence blended over the main one with a ramped weight (times
// in seconds); nothing while one is running.
void ModelBlendSequence (HModel model, u32 seqIndex, float startTime, float blendTime, float rampInTime,
                         float rampOutTime, float blendRatio);
struct ModelSeqInfo {
    u32   id;
    float length;   // seconds
    float value;
};
void ModelQuerySequence (HModel model, u32 seqIndex, ModelSeqInfo * data);
// The keys of the sequence and their count (null and 0 past the table).
const ModelSeqKey * ModelGetPlayingSequences (HModel model, u32 seqIndex, u32 * count);
// Appends the id of every sequence in table order.
void ModelGetSequenceArray (HModel model, TArray<u32> * sequenceArray);
// Layered sequences: the first sequence of the id's range, on the bones its
// bone list of sub-index 0 names; value and phase are clamped to 0..1.
void ModelStartSequence (HModel model, u32 sequenceId, float value, u32 flags);
void ModelSetSequencePhase (HModel model, u32 sequenceId, float phase);
void ModelStopSequence (HModel model, u32 sequenceId);
// The records with that id: their count and the index of the first.
void ModelGetSequenceRange (HModel model, u32 sequenceId, u32 * count, u32 * start);
// Once per process: pairs {id, fallback id} for ids a skeleton lacks.
void ModelSeqSetFallback (u32 count, const u32 (*pairs)[2]);

//============================================================================
// Model files
//============================================================================
// Expands a downloaded model file (chunk-file form types 2 and 5) from its
// compact stored form and stores the expanded streams under the file id
// itself (stream 0 keeps the received form). With a slice state (slice
// non-null) it may return before finishing, leaving *slice set for the next
// call, and clears it when done. Non-zero when every part expanded.
int ModelFileDecompress (u32 fileId, unsigned bytes, const void * data, void ** slice);
// The model file's expanded file opened with the flags: stream 2 of an
// archive file (its stored form expanded first when it is missing and the
// flags do not ask for writing), else the disk file. Null when none opens.
HFile ModelFileOpen (const wchar_t * fileName, unsigned flags);
// Per file its level 0 geoset (0 when it did not load or was refused), its
// texture's index among textures[0 .. *textureCount - 1] (0 when none; the
// slots past the count are set to 0) and its cluster flags: 0x1 the header
// flags' 0x1000, 0x2 texture coordinates. For simple models only: one
// geoset, one material, one plain texture.
void ModelClusterCreate (u32 fileNameCount, const wchar_t * const * fileNames, HGrGeoset * geosets,
                         u32 * textureCount, u32 * textureIndices, HGrTexture * textures, u32 * clusterFlags);
// The interface's picture of a model file: the textures of its picture
// streams (unpacked from the stored file when missing), or for a disk file
// the first picture it carries; each given slot is null when there is none.
void LoadUiTextureWorker (const wchar_t * fileName, u32 firstFlags, u32 secondFlags, HGrTexture * first,
                          HGrTexture * second);
// Reads a model's expanded file in the background and makes a model of it
// once it can be read: 1 when there is nothing to wait for, 0 while pending.
int ModelPreload (const wchar_t * fileName);

//============================================================================
// Model textures, effects tables and materials
//============================================================================
// Loads the effects tables at interface start-up: table 1 from the archive
// file (id non-zero), table 2 from the path (non-null); both cleared first.
void ModelTexInitialize (u32 fileId, const wchar_t * path);
// Closes the shared placeholders, the effects tables and the unused material sets.
void ModelTexShutdown ();
// Quality mode 0 or 1; a change frees every unused material set first.
void ModelSetTextureQuality (u32 mode);
u32  ModelGetTextureQuality ();
// flag non-zero: one level more of synchronous texture loading; 0: one less.
void ModelTexNestSyncLoad (int flag);

//============================================================================
// Evaluation
//============================================================================
// Evaluation flags of ModelUpdate (passed on to linked children).
enum : u32 {
    MODEL_UPDATE_IMPOSTOR_ONLY = 0x1,
    MODEL_UPDATE_FREEZE        = 0x2,    // the impostor's fade, the detail and the cloths' mode stay
    MODEL_UPDATE_NO_PARTICLES  = 0x4,
    MODEL_UPDATE_NOT_DRAWN     = 0x8,
    MODEL_UPDATE_NO_MESHES     = 0x10,
};
// Advances the model by seconds and appends its graphics models to the list
// (null: it advances without being placed or drawn).
void  ModelUpdate (HModel model, float seconds, TArray<HGrModel> * list, u32 evalFlags);
// The longest time left of the particles of the model and its children;
// stop non-zero lets them die out and hides the meshes.
float ModelStopEffects (HModel model, int stop);

//============================================================================
// Recomposition
//============================================================================
// Recomposes a model of a composited skeleton (ModelCreateFromSkeleton)
// from several geometry files; results: one word per file, or null.
void ModelBuildFromFiles (HModel model, u32 geomCount, const wchar_t * const * geomFileNames, u32 * results);
void ModelBuildFromFileIds (HModel model, u32 count, const u32 * fileIds, u32 * results);

//============================================================================
// Layers, collision and file queries
//============================================================================
// Layers count from 1.
bool  ModelGetLayerHeight (HModel model, const Vec3 & point, u32 layer, float value, float * height);
bool  ModelIntersectRayLayer (HModel model, const Vec3 & origin, const Vec3 & direction, float value, float * dist,
                              u32 * layer);
bool  ModelSetLayerGeoset (HModel model, const Vec3 & point, u32 layer, float radius, HGrGeoset * geoset,
                           u32 * checksum, bool * changed);
// The collision data file of a model file, or null (logged).
HFile ModelLoadCollision (const wchar_t * fileName, unsigned * error);
// A record of the collision data file's information lists; its words
// belong to its users.
struct ModelCollisionRecord {
    u32 words[4];
};
static_assert(sizeof(ModelCollisionRecord) == 16, "a collision list record is 16 bytes");
// Over an open collision data file (a null file does nothing): per hull its
// flag byte and plane count, and the planes one after another.
void  ModelGetCollisionPlanes (HFile file, TArray<u8> * flags, TArray<u32> * planeCounts, TArray<Plane> * planes);
// The two words of the file (set to 0 first, each out pointer may be null)
// and the records of its outline list and its bounding-cylinder list.
void  ModelFileReadInfo (HFile file, u32 * a, u32 * b, TArray<ModelCollisionRecord> * listA,
                         TArray<ModelCollisionRecord> * listB);
// The animated camera's position, rotation (x, y, z, w) and field of view.
void  ModelQueryNode (HModel model, u32 cameraId, Vec3 * position, float rotation[4], float * fov);

//============================================================================
// Debug views
//============================================================================
void ModelSetTextureMode (HModel model, u32 mode);
void ModelSetDebugOverlay (HModel model, u32 type);

//============================================================================
// Impostors
//============================================================================
// The sheets of the impostor pictures (interface start-up and shutdown).
void ModelImpostorInitialize ();
void ModelImpostorShutdown ();
