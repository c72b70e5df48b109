// ModelInt: the model runtime's own records: the loaded file data, the model object and the calls between its files.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Base/Services/Riff.h"
#include "Engine/Gr/GrCloth.h"
#include "Engine/Gr/GrCloud.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrLightning.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrStreak.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelMatInt.h"
#include "Engine/Sound/Snd.h"

//============================================================================
// Loaded file data. The loader fills these fields (native pointers into its
// own buffer); the validation pass checks every index, count and track in
// them before any model reads them.
//============================================================================
// n key times (strictly increasing ticks) and n values; n is 0 or at least 2.
struct ModelKeyTrack {
    u32          keyCount;
    const i32 *  times;
    const void * values;
};

struct ModelBone {
    Vec3          rest;
    u32           flags;      // MODEL_BONE_*
    ModelKeyTrack position;   // 3 floats a key
    ModelKeyTrack rotation;   // quaternion x, y, z, w a key
    ModelKeyTrack scale;      // 3 floats a key
};

enum : u32 {
    MODEL_BONE_POP_MASK        = 0xff,
    MODEL_BONE_ATTACH_SHIFT    = 8,
    MODEL_BONE_ATTACH_MASK     = 0x1f00,
    MODEL_BONE_LIGHT           = 0x4000000,
    MODEL_BONE_NO_SLOT         = 0x10000000,
    MODEL_BONE_BILLBOARD       = 0x40000000,
    MODEL_BONE_BILLBOARD_UP    = 0x80000000,
};

// What the sequence interface reports of a sequence beside its record.
struct ModelSeqExtra {
    float               value;
    u32                 word;
    u32                 keyCount;
    const ModelSeqKey * keys;
};

struct ModelSeqRec {
    u32 id;
    u32 owner;        // 0 the skeleton itself, n the n-th lineage member
    i32 startTime;
    i32 endTime;
    i32 loopStart;
    u32 reserved[3];
};
static_assert(sizeof(ModelSeqRec) == 32, "a sequence record is 32 bytes");

// One sequence and variant of an owner's deformer table: the bones it
// drives, numbered from 1.
struct ModelDeformerRec {
    u32         seqId;
    u32         variant;
    u32         count;
    const u32 * numbers;
};
struct ModelDeformerTable {
    u32                      count;
    const ModelDeformerRec * records;   // sorted by id, then variant
};

struct ModelAttachRec {
    u32  id;
    Vec3 offset;        // relative to its bone
    u32  words[2];
};
static_assert(sizeof(ModelAttachRec) == 24, "an attachment point is 24 bytes");

// Colour (4 bytes a key), scalar (float), byte and four-float tracks.
struct ModelNamedTrack {
    u32           name;
    ModelKeyTrack keys;
};
struct ModelVisTrack {
    u32           group;     // low 5 bits: a bit of the model's visibility bits
    u32           initial;   // 0 or 1
    ModelKeyTrack keys;      // times only
};
struct ModelTexAnim {
    Vec3          base;
    u32           flags;     // MODEL_TEXANIM_*
    u32           name;
    ModelKeyTrack translation;
    ModelKeyTrack scale;
};
enum : u32 {
    MODEL_TEXANIM_GLOBAL     = 0x8000000,    // runs on the model clock, not the sequence's
    MODEL_TEXANIM_PROJECTION = 0x20000000,
};
// The deepest bone hierarchy a skeleton may have: the bones' levels share
// the graphics core's transform stack with their callers.
#define MODEL_BONE_DEPTH_MAX 16
struct ModelSoundFile {
    u32             key;     // sorted by key
    const wchar_t * path;
};

// A sound a sequence starts at a time relative to its start; the events of
// no sequence are the model's ambient sounds.
struct ModelSoundEvent {
    i32   time;
    u32   pathIndex;       // into the skeleton's sound paths
    float distance;
    i16   position[3];     // in the model's own space
};
// A model a sequence creates and links at an absolute time on its time line;
// the event of the maximum time fires when the instance is built.
struct ModelSpawnEvent {
    i32 time;
    u32 kind;              // MODEL_SPAWN_*
    u32 fileIndex;         // into the skeleton's file names
};
enum : u32 {
    MODEL_SPAWN_MODEL = 0,
};
// A skeleton's or a lineage member's spawn events, in time order.
struct ModelSpawnList {
    u32                     count;
    const ModelSpawnEvent * events;
};
// A marker point of the skeleton, shown by the debug views: a position and
// the range around it (0: the default range).
struct ModelMarkerRec {
    i16   x, y, z;
    u16   reserved;
    float range;
};
static_assert(sizeof(ModelMarkerRec) == 12, "a marker record is 12 bytes");

struct ModelSkeletonData {
    u32                        m_skeletonFlags;   // MODEL_SKELETON_FLAG_*
    u32                        m_flags2;
    Vec3                       m_bounds[3];
    float                      m_radius;
    float                      m_impostorDistance;
    float                      m_scale;
    u32                        m_attachKey;
    u32                        m_seqCount;
    const ModelSeqRec *        m_seqs;            // sorted by id
    ModelDeformerTable         m_deformers;
    const ModelDeformerTable * m_lineageDeformers;   // one per lineage member
    u32                        m_boneCount;
    const ModelBone *          m_bones;
    u32                        m_finalPop;
    u32                        m_texAnimCount;
    const ModelTexAnim *       m_texAnims;
    u32                        m_colourTrackCount;
    const ModelNamedTrack *    m_colourTracks;
    u32                        m_scalarTrackCount;
    const ModelNamedTrack *    m_scalarTracks;
    u32                        m_byteTrackCount;
    const ModelNamedTrack *    m_byteTracks;
    u32                        m_floatTrackCount;
    const ModelNamedTrack *    m_floatTracks;
    u32                        m_visTrackCount;
    const ModelVisTrack *      m_visTracks;
    u32                        m_attachCount;
    const ModelAttachRec *     m_attach;          // in bone order
    u32                        m_soundFileCount;
    const ModelSoundFile *     m_soundFiles;
    u32                        m_lineageCount;
    const wchar_t * const *    m_lineageNames;
    // Sound events grouped by sequence index (one index per event, never
    // decreasing); those of no sequence (an index at or beyond the sequence
    // count) come last.
    u32                        m_soundEventCount;
    const u32 *                m_soundEventSeqs;
    const ModelSoundEvent *    m_soundEvents;
    u32                        m_soundPathCount;
    const wchar_t * const *    m_soundPaths;
    ModelSpawnList             m_spawns;
    const ModelSpawnList *     m_lineageSpawns;   // one per lineage member (or null: none has any), naming m_fileNames too
    u32                        m_fileNameCount;   // the files spawn events name
    const wchar_t * const *    m_fileNames;
    u32                        m_markerCount;
    const ModelMarkerRec *     m_markers;
    // Per sequence (m_seqCount of them, or null: none has any) its value,
    // its kept word and its keys.
    const ModelSeqExtra *      m_seqExtras;
};

enum : u32 {
    MODEL_SKELETON_FLAG_IMPOSTOR   = 0x1,
    MODEL_SKELETON_FLAG_ANIMATED   = 0x2,
    MODEL_SKELETON_FLAG_COMPOSITED = 0x4,
};

// A mesh part's vertices (the graphics core's vertex format) and its index
// list at each of the three levels of detail (counts in the part), with the
// vertex groups' transform counts and the world slots they use.
struct ModelMeshGeometry {
    u32          vertexCount;
    u32          vertexFvf;
    const void * vertices;
    const u16 *  indices[3];
    u32          groupCount;             // 0: one group
    const u32 *  groupTransformCounts;   // groupCount entries, or null: one each
    u32          transformIndexCount;
    const u32 *  transformIndices;       // world slots, or null: slot 0
};
// Slots a mesh part may use: the graphics model makes every slot up to the highest.
#define MODEL_MESH_SLOT_MAX 1024
struct ModelMeshPart {
    const ModelMeshGeometry * geoset;
    u16          material;
    u16          reserved;
    u32          indexCounts[3];
    u32          flags;       // bit 0: hidden at the lowest detail
};
struct ModelCloudRec {
    i32   transformSlot;   // negative: the geometry's root slot
    u32   material;
    float scale;           // at least 0
    Vec3  force;
    Vec3  acceleration;
    float drag;
    float lifetime[2];     // min > 0, min <= max
    u32   flags;           // GR_CLOUD_QUAD_GEOMETRY, GR_CLOUD_FLAT_QUADS
    u32   scaleAnim;       // name of a scalar track of the skeleton, 0 none
    u32   flipbook[4];     // cells across, cells down, start, count; all 0 without
    float flipbookFps;
};
// Emitters hang on attachment points and are stored in point order.
struct ModelEmitterRec {
    u32   cloud;
    u32   attachPoint;
    u32   shape;           // MODEL_EMIT_*
    float period;          // > 0
    float spread[2];       // every pair min <= max
    Vec3  velocity;
    float inherit[2];
    float radial[2];
    float randomSpeed[2];
    float mass[2];         // min > 0
};
// File shapes; 2 emits from the surface of the model the cloud's model is linked to.
enum : u32 {
    MODEL_EMIT_DISC   = 0,
    MODEL_EMIT_LINE   = 1,
    MODEL_EMIT_HOST   = 2,
    MODEL_EMIT_SPHERE = 3,
    MODEL_EMIT_RECT   = 4,
};
// A cloth's collider: kind, transform, a point, a direction and a radius.
struct ModelClothCollider {
    u32   kind;
    u32   transform;
    Vec3  point;
    Vec3  direction;
    float radius;
};
struct ModelClothRec {
    u32           material;
    u32           flags;          // MODEL_CLOTH_*
    u32           rigidness;      // 1 to 31: the solver's iterations
    float         weight;         // 0: the cloth is not simulated
    u32           texCount;       // 1 to 4
    u32           vertexCount;
    const void *  vertices;       // a position and texCount (u, v) pairs a vertex
    u32           indexCount;
    const u16 *   indices;
    u32           lockCount;
    const u32 *   vertGroups;
    u32           groupCount;
    const u32 *   groupTransformCounts;
    u32           valueCount;
    const u32 *   groupValues;
    u32           constraintCount;
    const u16 (*  constraintPairs)[2];
    const float * restLengths;
    u32           lodVertexCount; // the reduced level (without MODEL_CLOTH_NO_REDUCED)
    u32           lodIndexCount;
    const u16 *   lodIndices;
    const float (*lodWeights)[3];
    const u16 (*  lodVertices)[3];
    u32           colliderCount;
    const ModelClothCollider * colliders;
    u32           softLockCount;  // with MODEL_CLOTH_SOFT_LOCKS: vertexCount - lockCount
    const float * softLocks;
};
enum : u32 {
    MODEL_CLOTH_DOUBLE_SIDED = 0x1,
    MODEL_CLOTH_NO_REDUCED   = 0x2,
    MODEL_CLOTH_NORMALIZE    = 0x4,
    MODEL_CLOTH_SOFT_LOCKS   = 0x40,
};
struct ModelLightningEnd {
    u32   attachPoint;
    u32   kind;            // 0 to 2; others read as 0
    float period;          // sources only
    float spread[2];
    u32   targetMask;      // sources only
};
struct ModelLightningRec {
    u32   material;
    u32   flags;           // MODEL_LIGHTNING_*
    float lifetime[2];
    float rejitterRate;
    u32   segments;        // at least 1
    float scrollRate;
    float repeatLength;
    float halfWidth;
    float jitter;
    u32   grFlags;         // GR_LIGHTNING_*
    u32   sourceCount;     // at most 32 each
    const ModelLightningEnd * sources;
    u32   targetCount;
    const ModelLightningEnd * targets;
};
enum : u32 {
    MODEL_LIGHTNING_TARGET_Z      = 0x1,   // targets take the height of effect parameter 2
    MODEL_LIGHTNING_EFFECT_POINTS = 0x2,   // sources and targets at effect parameters 1 and 2
};
struct ModelStreakRec {
    i32 transformSlot;     // negative: the geometry's root slot
    u32 material;
};
struct ModelStreakEmitterRec {
    u32   system;
    u32   attachPoint;
    u32   flags;           // low 3 bits GR_STREAK_*; MODEL_STREAK_SEQUENCE_COLOUR
    u32   colourTrack;     // name of a colour track of the skeleton, 0 none
    Vec3  ends[2];         // relative to the point
    float lifeTime;
    float period;
    float textureScale;
};
enum : u32 {
    MODEL_STREAK_MODE_MASK       = 0x7,
    MODEL_STREAK_SEQUENCE_COLOUR = 0x8,    // the colour track runs on the sequence's time
};
// Animates a light: its id (1-based) and tracks of colour (RGB bytes and a
// pad a key), intensity, range start and range end; an empty track keeps
// the light's own value.
struct ModelLightAnim {
    u32           lightId;
    ModelKeyTrack colour;
    ModelKeyTrack intensity;
    ModelKeyTrack rangeStart;
    ModelKeyTrack rangeEnd;
};
struct ModelLightRec {
    u8    type;
    u8    rgb[3];
    float intensity;
    float rangeStart;
    float rangeEnd;
    Vec3  local;
};
static_assert(sizeof(ModelLightRec) == 28, "a light is 28 bytes");

// The colour of a material's components: its colour track (1-based into
// the skeleton's colour tracks, 0 none) and MODEL_MTL_COLOUR_* flags.
struct ModelMtlColour {
    u32 track;
    u32 flags;
};
enum : u32 {
    MODEL_MTL_COLOUR_NOT_CARRIED = 0x1,   // clouds and lightnings do not take the track
    MODEL_MTL_COLOUR_SEQUENCE    = 0x4,   // the track runs on the sequence's time
};

// A texture-transform binding (ModelConstRec) without a name of this flag
// reads the projection slot, else the identity slot.
enum : u32 {
    MODEL_TEX_BINDING_PROJECTION = 0x1,
};
// An animated material parameter: the skeleton track of the name (the
// MODEL_PARAM_* bits of flags tell its list) sets the constant of the key.
struct ModelParamAnim {
    u32 flags;
    u32 track;
    u32 key;
    u32 unused[2];
};
static_assert(sizeof(ModelParamAnim) == 20, "a parameter animation is 20 bytes");
enum : u32 {
    MODEL_PARAM_SEQUENCE = 0x1,   // the track runs on the sequence's time
    MODEL_PARAM_SCALAR   = 0x2,   // with MODEL_PARAM_COLOUR: a byte track
    MODEL_PARAM_COLOUR   = 0x4,   // neither: a four-float track
};

// What a visibility track switches: MODEL_VIS_* and an index.
struct ModelVisObject {
    u32 type;
    u32 index;
};
struct ModelVisList {
    u32                    count;
    const ModelVisObject * objects;
};
enum : u32 {
    MODEL_VIS_MESH       = 0,
    MODEL_VIS_LIGHT      = 1,
    MODEL_VIS_CLOUD      = 2,
    MODEL_VIS_ATTACHMENT = 3,
    MODEL_VIS_CLOTH      = 4,
    MODEL_VIS_MESH_ALSO  = 5,
};

// A collision layer: triangles of positions, three indices each, that the
// layer queries cast against; indices name vertices below the count.
struct ModelCollisionLayer {
    u32          vertexCount;
    const Vec3 * vertices;
    u32          indexCount;
    const u16 *  indices;
};

struct ModelFileData {
    u32                           m_geometryFlags;
    u32                           m_fileFlags;
    i32                           m_rootSlot;
    u32                           m_meshPartCount;
    const ModelMeshPart *         m_meshParts;
    u32                           m_cloudCount;
    const ModelCloudRec *         m_clouds;
    u32                           m_emitterCount;
    const ModelEmitterRec *       m_emitters;
    u32                           m_clothCount;
    const ModelClothRec *         m_cloths;
    u32                           m_lightningCount;
    const ModelLightningRec *     m_lightnings;
    u32                           m_streakSystemCount;
    const ModelStreakRec *        m_streakSystems;
    u32                           m_streakCount;        // streak emitters
    const ModelStreakEmitterRec * m_streakEmitters;
    u32                           m_lightCount;
    const ModelLightRec *         m_lights;
    u32                           m_lightAnimCount;
    const ModelLightAnim *        m_lightAnims;
    // Materials are numbered layered first, then binary. The layers of all
    // layered materials follow each other in the per-layer arrays; the
    // texture references and constants of all binary materials in theirs.
    u32                           m_layeredMtlCount;
    const ModelLayeredMtl *       m_layeredMtls;
    u32                           m_layerCount;         // length of each per-layer array
    ModelMtlLayers                m_layers;
    // Per layer the name of the skeleton texture animation that moves it (0
    // none), or null: no layer names one. A layer with GR_TEXFLAG_TRANSFORM
    // instead reads the animation of its value B, projected.
    const u32 *                   m_layerTexAnims;
    u32                           m_paramAnimCount;
    const ModelParamAnim *        m_paramAnims;
    u32                           m_binaryMtlCount;
    const ModelBinaryMtl *        m_binaryMtls;
    u32                           m_texRefCount;
    const ModelTexRef *           m_texRefs;
    u32                           m_animConstCount;     // animated-constant records
    u32                           m_constCount;         // the texture-transform bindings
    const ModelConstRec *         m_consts;
    u32                           m_mtlFileCount;
    const wchar_t * const *       m_mtlFileNames;
    u32                           m_texCount;
    const wchar_t * const *       m_texPaths;
    u32                           m_visListCount;       // one per visibility track of the skeleton
    const ModelVisList *          m_visLists;
    const ModelMtlColour *        m_mtlColours;         // one per material, or null: none has a track
    // Collision layers, numbered from 1 by the layer queries.
    u32                           m_collisionCount;
    const ModelCollisionLayer *   m_collisionLayers;
    // Non-zero marks the model for the debug views' marker column.
    u32                           m_markerWord;
};

enum : u32 {
    MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM                 = 0x1,
    MODEL_GEOMETRY_FLAG_ANIMATED                       = 0x2,
    MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM = 0x4,
    MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM = 0x8,
};

// One object per model file and kind, shared by every instance of the file.
class CModelFile {
public:
    enum : u32 { KIND_SKELETON = 0, KIND_GEOMETRY = 1 };
    CModelFile (u32 kind, const wchar_t * fileName);
    virtual ~CModelFile ();
    CModelFile (const CModelFile &)             = delete;
    CModelFile & operator= (const CModelFile &) = delete;

    u32       m_kind;
    wchar_t * m_fileName;
    i32       m_instanceCount;
    bool      m_valid;       // the validation pass accepted the data
    u32       m_flags;
    u32       m_expiry;      // milliseconds
    u64       m_serial;      // tells objects apart that lived at one address
    bool      m_unused;      // on the unused list, waiting for its expiry
    THashLink m_tableLink;   // in the table of every file object
};

// What the loader keeps of a file's chunks beside the fields (ModelLoad).
struct ModelGeomLoad;
struct ModelSkelLoad;

// An animated camera of the skeleton: its base values and key tracks (3
// floats, quaternion x, y, z, w, and 1 float a key).
struct ModelCamera {
    u32           id;
    Vec3          position;
    float         rotation[4];
    float         fov;
    ModelKeyTrack positionKeys;
    ModelKeyTrack rotationKeys;
    ModelKeyTrack fovKeys;
};

class CModelSkel : public CModelFile, public ModelSkeletonData {
public:
    explicit CModelSkel (const wchar_t * fileName);
    ~CModelSkel () override;

    // A private copy's shared skeleton (one instance of it is held), and a
    // composited copy's lineage: a private copy of each file it refers to.
    CModelSkel *         m_parent = nullptr;
    TArray<CModelSkel *> m_lineage;
    // The animated cameras, read from the model file on the first query.
    bool          m_camerasRead = false;
    u32           m_cameraCount = 0;
    ModelCamera * m_cameras     = nullptr;
    void *        m_cameraKeys  = nullptr;   // the tracks' times and values
    ModelSkelLoad * m_load      = nullptr;
};

class CModelGeom : public CModelFile, public ModelFileData {
public:
    explicit CModelGeom (const wchar_t * fileName);
    ~CModelGeom () override;

    // The material side's view of the data above, with its textures and
    // material sets (the blit slots' own textures among them).
    ModelMtlFile m_mtlFile;
    // The serial of the last skeleton the data was checked against, and the result.
    u64  m_checkedSkel;
    bool m_checkedResult;
    ModelGeomLoad * m_load = nullptr;

    // Built by the first instance, shared by all: per mesh part a geoset at
    // each level of detail (a level with the previous level's index count
    // shares its geoset).
    bool                m_prepared = false;
    TArray<HGrGeometry> m_lodGeosets[3];
    // Per particle emitter its index among its cloud's emitters, and per
    // cloud the first of its emitters' entries in the emit flags.
    TArray<u32>         m_emitterInCloud;
    TArray<u32>         m_cloudFirstFlag;
    // Per streak emitter its index among its system's emitters.
    TArray<u32>         m_streakInSystem;
    // Resolved against the skeleton of the first instance: the layers'
    // flags and values B with their texture-transform slots and the
    // bindings with theirs (the material side reads these), the texture
    // animations that layers project, and each parameter animation's track
    // (1-based into its list, 0 none).
    bool                  m_tracksBound = false;
    TArray<u32>           m_layerFlagsBound;
    TArray<i32>           m_layerValuesBBound;
    TArray<ModelConstRec> m_constsBound;
    TArray<u8>          m_texAnimProjected;
    TArray<u32>         m_paramAnimTracks;
    // The collision layers' geosets, made on the first query.
    HGrGeoset * m_collisionGeosets = nullptr;
    // The collision hulls of the debug views, built from the collision data
    // file on first use (count -1 while they are being built).
    bool        m_hullsBuilt  = false;
    i32         m_hullCount   = 0;
    HGrGeoset * m_hullGeosets = nullptr;
    u32 *       m_hullColours = nullptr;
    // The path data's geometry of the debug views, built on first use:
    // high and low walls; wide ribbons, narrow ribbons and point squares.
    bool        m_pathBuilt        = false;
    HGrGeoset   m_pathWalls[2]     = {};
    HGrGeoset   m_pathFlat[3]      = {};
    // The vertex views of the debug views, built from the mesh parts on first
    // use: per part its normals and its copy coloured by skin weights (null
    // where the part has no such view).
    bool              m_normalsBuilt = false;
    TArray<HGrGeoset> m_normalGeosets;
    bool              m_skinBuilt = false;
    TArray<HGrGeoset> m_skinGeosets;
};

//============================================================================
// The model object
//============================================================================
struct ModelSeqPlay {
    u32                 flags;
    i32                 time;
    const ModelSeqRec * seq;
};

// A further playing sequence that drives one bone; sorted by bone.
struct ModelExtraPlay {
    u32                 flags;
    i32                 time;
    const ModelSeqRec * seq;
    u32                 deformer;
    float               phase;
};

class CModel;
struct ModelActionPoint {
    Vec3               position;       // +infinity until first placed
    Vec3               orientation;
    i32                visible;
    u32                id;
    TArray<CModel *> * children;       // created on the first link
};

enum : u32 {
    MODEL_STATE_NO_SOUNDS      = 0x4,
    MODEL_STATE_SOUND_2800     = 0x8,
    MODEL_STATE_FULL_DETAIL    = 0x10,
    MODEL_STATE_SHOWN          = 0x20,
    MODEL_STATE_EFFECT_MODEL   = 0x400,
    MODEL_STATE_TINTED         = 0x1000,
    MODEL_STATE_LINK_OPACITY   = 0x2000,
    MODEL_STATE_LINK_SEQUENCE  = 0x4000,
    MODEL_STATE_LINK_POSITION  = 0x8000,
    MODEL_STATE_BLENDING       = 0x10000,
    MODEL_STATE_AXES_VALID     = 0x20000,
    MODEL_STATE_ANIMATED       = 0x40000,
    MODEL_STATE_LINK_REMOVE    = 0x80000,
    MODEL_STATE_EFFECTS_STOP   = 0x100000,
    MODEL_STATE_LINK_HIDDEN    = 0x200000,
    MODEL_STATE_SOUNDS         = 0x400000,
    MODEL_STATE_LINKED         = 0x800000,
    MODEL_STATE_READY          = 0x1000000,
    MODEL_STATE_COMPLETE       = 0x2000000,
    MODEL_STATE_DIRTY          = 0x4000000,
    MODEL_STATE_IMPOSTOR       = 0x8000000,
    MODEL_STATE_CLOUDS_ACTIVE  = 0x10000000,
    MODEL_STATE_COLOURS        = 0x20000000,
    MODEL_STATE_SKEL_COLOURS   = 0x40000000,   // the skeleton has colour tracks
    MODEL_STATE_MTL_PARAMS     = 0x80000000,   // animated material parameters
};

enum : u32 {
    MODEL_DISPLAY_LOD_MASK        = 0x7,
    MODEL_DISPLAY_CLOTH_REDUCED   = 0x8,
    MODEL_DISPLAY_FADE_PENDING    = 0x10,
    MODEL_DISPLAY_SHOWN           = 0x20,
    MODEL_DISPLAY_PARTICLE_HIDDEN = 0x40,
    MODEL_DISPLAY_MESH_HIDDEN     = 0x80,
};

// Evaluation flags that the detail choice reads.
enum : u32 {
    MODEL_EVAL_IMPOSTOR_ONLY = 0x1,
    MODEL_EVAL_KEEP_DETAIL   = 0x2,
    MODEL_EVAL_NO_PARTICLES  = 0x4,
    MODEL_EVAL_NOT_DRAWN     = 0x8,
    MODEL_EVAL_NO_MESHES     = 0x10,
};

struct ModelSoundVariable {
    u32 key;
    u32 value;
};

// Effect objects and sounds of an instance, made by the instance build.
struct ModelCloudInst {
    i32      enabled;        // 1 at build; visibility tracks switch it
    HGrCloud cloud;
};
struct ModelStreakState {
    u32  colourRow;          // 1-based among the skeleton's colour tracks, 0 none
    Vec3 ends[2];            // the emitter's end points in world space
};
static_assert(sizeof(ModelStreakState) == 7 * 4, "seven words a streak emitter");
struct ModelSound {
    HSound sound;
    Vec3   local;
};

class CModel : public CRefObj {
public:
    CModel (CModelSkel * skel, CModelGeom * geom, u32 createFlags, const Vec3 & position);
    ~CModel () override;

    CModelGeom *  m_geom;
    CModelSkel *  m_skel;
    Vec3          m_position;
    Vec3          m_forward;
    Vec3          m_up;
    float         m_scale;
    HGrModel      m_grModel;
    HGrModel      m_grEffectModel;
    u32           m_impostor;
    float         m_impostorDistance;   // squared
    i32           m_fadeInStart;
    i32           m_linkedChildren;
    ModelSeqPlay  m_mainPlay;
    ModelSeqPlay  m_blendPlay;
    TArray<ModelActionPoint> m_actionPoints{ 1 };
    TArray<ModelExtraPlay>   m_extraPlays{ 12 };
    ModelMtlInstance m_mtl;             // material sets, blit textures, effect ids
    u32           m_visibleBits;
    u32           m_targetOpacity;
    u32           m_currentOpacity;
    u32           m_stateFlags;
    u32           m_displayFlags;
    float         m_effectParams[4][4];  // m_mtl.settings as floats
    TArray<ModelSoundVariable> m_soundVariables{ 32 };   // sorted by key

    // Effects (instance build; driven by the evaluation).
    TArray<ModelCloudInst>   m_clouds;
    TArray<HGrCloth>         m_iCloths;
    TArray<HGrLight>         m_lights;
    TArray<HGrLightning>     m_iLightnings;
    TArray<HGrStreak>        m_iStreaks;
    TArray<ModelStreakState> m_streakStates;   // one per streak emitter
    i32                      m_cloudTime = 0;
    TArray<ModelSound>       m_eventSounds{ 16 };
    TArray<ModelSound>       m_ambientSounds{ 16 };

    // The timed blend (ModelBlendSequence); times in ticks.
    float m_blendRatio   = 0;
    i32   m_blendElapsed = 0;
    i32   m_blendTime    = 0;
    i32   m_rampIn       = 0;
    i32   m_rampOut      = 0;

    // Debug views.
    u32 m_textureMode = 0;
    u32 m_overlayType = 0;
};

// The model behind a handle; asserts "iModel" (or the given text) when it
// does not resolve.
CModel * ModelFromHandle (HModel model, const char * assertText = "iModel");
// A new handle on a model (its first reference).
HModel   ModelMakeHandle (CModel * model);
// One reference more or less; the last release destroys it.
void     ModelAddRef (CModel * model);
void     ModelRelease (CModel * model);

// The first of count items, sorted by the key keyOf reads, whose key is not
// below key (count when there is none).
template <class Item, class Key, class KeyOf>
inline u32 ModelLowerBound (const Item * items, u32 count, const Key & key, KeyOf keyOf) {
    u32 lo = 0, hi = count;
    while (lo < hi) {
        u32 mid = lo + (hi - lo) / 2;
        if (keyOf(items[mid]) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The file's display name for messages, in new memory (MemFree).
wchar_t * ModelDisplayName (const CModelFile * file);

//============================================================================
// Loading and validation
//============================================================================
// Finds or creates the shared objects of the file; either out pointer may
// be null. A missing or invalid file gives objects that are empty. With
// file given, the expanded file read for new objects is handed back open
// in it (null when none was opened). True when every object asked for is valid.
bool ModelFileLoad (const wchar_t * fileName, CModelGeom ** geom, CModelSkel ** skel, HFile * file = nullptr);
// The table of file objects: a find by (kind, name), and new empty objects
// entered under the name before their file is read.
CModelFile * ModelFileFind (u32 kind, const wchar_t * fileName);
CModelGeom * ModelFileEnterGeom (const wchar_t * fileName);
CModelSkel * ModelFileEnterSkel (const wchar_t * fileName);
// The loaded header checked (parsed: its fields are filled), or emptied.
void ModelGeomFinishLoad (CModelGeom * geom, bool parsed);
// Fills new objects from the test seam's memory files: false when the name
// is not served from memory.
bool ModelFileLoadFromMemory (const wchar_t * fileName, CModelGeom * geom, CModelSkel * skel);
// Frees what the loader keeps beside the fields (the fields still point into it).
void ModelGeomUnload (CModelGeom * geom);
void ModelSkelUnload (CModelSkel * skel);
// The skeletons of the animation files the skeleton names, in list order
// (null for one that was skipped).
u32                ModelSkelAnimFileCount (const CModelSkel * skel);
const CModelSkel * ModelSkelAnimFile (const CModelSkel * skel, u32 index);
// Expands the stored form of an archive model file into its other streams
// (the test seam's expander when one is set).
int  ModelExpandStored (u32 fileId, unsigned bytes, const void * data);
// The header's material option: nonzero when every texture carries a slot byte.
u32  ModelGeomMtlOption (const CModelGeom * geom);
// The graphics geosets of every mesh part at each level, once (the build
// code's, for the first instance or a cluster).
void ModelGeomPrepare (CModelGeom * geom);
// The header record's flag for a file read from disk rather than the archive.
#define MODEL_FILE_FLAG_DISK 0x40
// Whether the table holds the file's object of that kind (CModelFile::KIND_*).
bool ModelFileIsLoaded (u32 kind, const wchar_t * fileName);
// The preload cache's step on every advance of the model clock, and its end.
void ModelPreloadStep ();
void ModelPreloadShutdown ();
// Drops one instance of a file object: the last goes to the unused list.
void ModelFileReleaseInstance (CModelFile * file);
// Takes one instance of a file object (off the unused list).
void ModelFileTakeInstance (CModelFile * file);
// The geometry's loaded data replaced by a checked copy of data (null:
// emptied), its own contents released first.
void ModelGeomAdopt (CModelGeom * geom, const ModelFileData * data);
// A private copy of a shared skeleton, with its lineage, and its release.
CModelSkel * ModelSkelMakePrivate (CModelSkel * shared);
void         ModelSkelReleaseContents (CModelSkel * skel);
// The skeleton whose tracks a sequence reads: the model's own, or the
// lineage member the sequence names.
const CModelSkel * ModelPlaySkeleton (const CModel * model, const ModelSeqRec * seq);
// The one validation pass of each file, and the check of a geometry against
// the skeleton it is used with. False (logged) refuses the data.
bool ModelValidateSkel (const CModelSkel * skel);
bool ModelValidateGeom (const CModelGeom * geom);
bool ModelValidatePair (const CModelGeom * geom, const CModelSkel * skel);

// Submodel order of a model's graphics model: mesh parts, clouds, cloths,
// lightning systems, streak systems.
enum : u32 {
    MODEL_SUBMODEL_MESH,
    MODEL_SUBMODEL_CLOUD,
    MODEL_SUBMODEL_CLOTH,
    MODEL_SUBMODEL_LIGHTNING,
    MODEL_SUBMODEL_STREAK,
    MODEL_SUBMODEL_KINDS
};
u32 ModelSubmodelFirst (const ModelFileData * geom, u32 kind);
u32 ModelSubmodelCount (const ModelFileData * geom);

//============================================================================
// Materials
//============================================================================
// The material a component draws with from the model's active set (Null
// while the model has none).
HGrMaterial ModelComponentMaterial (const CModel * model, u32 kind, u32 index);
// Gives every submodel of the graphics model its material from the active set.
void        ModelApplyMaterials (CModel * model);

//============================================================================
// View and detail
//============================================================================
struct ModelView {
    Vec3  position;
    float matrixA[3][4];   // faces the camera
    float matrixB[3][4];   // turns only about the vertical
};
const ModelView * ModelViewTop ();
// Places the model and marks it with the state bits.
void ModelPlace (CModel * model, const Vec3 & position, const Vec3 & forward, const Vec3 & up, u32 bits);
// Chooses the level of detail of a ready model before its evaluation.
void ModelChooseDetail (CModel * model, u32 evalFlags);
const Vec3 & ModelGetWind ();

//============================================================================
// Links
//============================================================================
// Places the attachment points of one bone from the bone's world transform,
// in skeleton order; firstPoint is the index of the bone's first point.
void ModelPlaceBonePoints (CModel * model, u32 firstPoint, u32 pointCount, const GrMatrix * bone);
// Evaluates the children of every attachment point during the parent's
// evaluation, with the evaluation given (the model's evaluation; it returns
// its result bits, MODEL_STATE_DIRTY while something is left to show).
// Children to be removed when done that show nothing more are unlinked.
// Returns the children's result bits; the parent becomes dirty when any has
// a bit at or above MODEL_STATE_DIRTY.
typedef u32 (*ModelEvaluateProc)(CModel * model, u32 evalFlags);
u32  ModelEvaluateChildren (CModel * parent, u32 evalFlags, ModelEvaluateProc evaluate);
// Unlinks and releases every child of the model (its destruction).
void ModelUnlinkAll (CModel * model);
// ModelLink on the objects (a model being built has no handle yet).
void ModelLinkObj (CModel * parent, u32 attachmentId, CModel * child, u32 linkFlags);
// Applies a target opacity to the model and to its inheriting children.
void ModelApplyTargetOpacity (CModel * model, u32 opacity);

//============================================================================
// Sequences
//============================================================================
const ModelSeqRec * ModelSeqFind (CModel * model, u32 id);
void                ModelSeqRange (CModel * model, u32 id, u32 * count, u32 * start);
u32                 ModelSeqStart (CModel * model, const ModelSeqRec * seq, u32 variant, float phase, u32 flags);
void                ModelSeqSetPhase (CModel * model, const ModelSeqRec * seq, float phase);
void                ModelSeqStop (CModel * model, const ModelSeqRec * seq);
void                ModelPlaySequenceObj (CModel * model, u32 id, u32 flags);
// Destroys the fallback table (shutdown and tests).
void                ModelSeqFallbackDestroy ();

//============================================================================
// Pose and key tracks
//============================================================================
// Key index and fraction at t: before the first key (0, 0), at or after the
// last (n - 2, 1). Tracks of fewer than 2 keys never get here.
void  ModelKeyFraction (const ModelKeyTrack & track, i32 t, u32 * index, float * fraction);
// The largest key at or before t (0 before the first).
u32   ModelKeyStep (const ModelKeyTrack & track, i32 t);
Vec3  ModelTrackVector (const ModelKeyTrack & track, i32 t);
float ModelTrackScalar (const ModelKeyTrack & track, i32 t);
// ARGB, its alpha scaled by opacity (0 to 1).
u32   ModelTrackColour (const ModelKeyTrack & track, i32 t, float opacity);
// Normalised linear interpolation the short way (b negated when a . b < 0).
void  ModelQuatNlerp (const float a[4], const float b[4], float f, float out[4]);
// The rows of the quaternion's rotation with translation p.
void  ModelQuatRows (const float q[4], const Vec3 & p, float rows[3][4]);
// Bone world transforms into the graphics models' world slots and texture
// animations into their texture slots; w is the blend play's weight.
void  ModelPose (CModel * model, float w);

//============================================================================
// Opacity, colours and visibility
//============================================================================
enum : u32 {
    MODEL_OPACITY_TARGET,
    MODEL_OPACITY_CURRENT,
};
// Sets the target or the current opacity of a ready model and of its
// inheriting children; the current one crossing 255 re-selects materials.
void ModelApplyOpacity (CModel * model, u32 value, u32 which);
// The evaluation's step of the current opacity to the target, through the
// fade-in of a newly shown model.
void ModelUpdateOpacity (CModel * model);
bool ModelUsesTranslucentSet (const CModel * model);
// Mesh parts and cloths take the active set's materials.
void ModelSelectMaterials (CModel * model);
// The submodels' colours, when they must be sent again or follow tracks.
void ModelApplyColours (CModel * model);
// The animated material parameters at the model's time, given to the
// submodels whose material the active set lists them for.
void ModelApplyMaterialParams (CModel * model);
// The visibility tracks at the main play's time switch their objects.
void ModelApplyVisibility (CModel * model);

//============================================================================
// Instance build and recomposition (ModelBuild, ModelCompose)
//============================================================================
// The instance of the model's file data: its graphics model with every
// component, materials, lights and ambient sounds; the placeholder sphere
// for unusable data (the ready bit then stays clear).
void ModelBuildInstance (CModel * model);
// name joined to the folder of the model's file (kept as given for an
// archive file or an absolute name), canonical; false (logged) when the
// name is not a safe name to join.
bool ModelResolveFileName (const CModel * model, const wchar_t * name, wchar_t * path, unsigned chars);
// Starts a sound at a local position of the model (placed by the model's
// placement), applies the model's sound variables and keeps it with the
// event or the ambient sounds. Nothing when the model has no sounds.
void ModelSoundStart (CModel * model, const wchar_t * name, u32 flags, const Vec3 & local, float distance,
                      bool ambient);
// Closes every effect object and sound of the instance (destruction and
// recomposition).
void ModelReleaseEffects (CModel * model);
// The geometry's once-per-geometry data (its destruction).
void ModelGeomReleaseContents (CModelGeom * geom);
// Tells the child's host-surface emitters to emit from the parent's mesh
// parts on host (null: from nothing).
void ModelBindHostEmitters (CModel * parent, CModel * child, HGrModel host);
// The first texture animation of the skeleton of that name, 1-based; 0 for
// none (and for name 0).
u32  ModelTexAnimFind (const ModelSkeletonData * skel, u32 name);
// The texture-transform slots every model of the skeleton has beside its
// texture animations (the geometry flags reserve them).
u32  ModelTexIdentitySlot (const ModelFileData * geom, const ModelSkeletonData * skel);
u32  ModelTexProjectionSlot (const ModelFileData * geom, const ModelSkeletonData * skel);
// The track list a parameter animation of these flags reads.
void ModelParamAnimTracks (const ModelSkeletonData * skel, u32 flags, u32 * count, const ModelNamedTrack ** tracks);
// Closes the event and ambient sounds (destruction and recomposition).
void ModelReleaseSounds (CModel * model);
// Gives a sound variable to every live sound of the model.
void ModelApplySoundVariable (CModel * model, u32 key, u32 value);
// Build steps owned by the playback side: the ambient sounds (sound events
// of no sequence) and the spawn event of the maximum time.
void ModelStartAmbientSounds (CModel * model);
void ModelFireBuildSpawn (CModel * model);

//============================================================================
// Effects update (ModelFx)
//============================================================================
// The sounds follow the model; finished ones are closed and removed.
void ModelUpdateSounds (CModel * model);
// Accumulates ticks and steps the clouds at most every 500 ticks; true
// while any cloud or emitter is active.
bool ModelUpdateClouds (CModel * model, i32 ticks);
void ModelUpdateCloths (CModel * model, i32 ticks, bool detailSwitch);
void ModelUpdateLightnings (CModel * model, i32 ticks);
void ModelUpdateStreaks (CModel * model, i32 ticks);
// The light animations at time t of the main play.
void ModelUpdateLights (CModel * model, i32 t);
// The particle emitters and streak emitters of an attachment point take
// their places from the bone's world transform (the current world transform).
void ModelPlacePointEmitters (CModel * model, u32 point, const GrMatrix * bone);
// A bone that carries a light places the next light of the geometry.
void ModelPlaceBoneLight (CModel * model, u32 light);

//============================================================================
// Evaluation and playback (ModelUpdate, ModelPlay)
//============================================================================
// One evaluation; returns the state flags (MODEL_STATE_DIRTY while
// something is left to show). list may be null.
u32   ModelAnimate (CModel * model, i32 ticks, TArray<HGrModel> * list, u32 evalFlags);
// Advances every play of the model by ticks, firing their events; returns
// the blend play's weight for the pose.
float ModelAdvanceSequences (CModel * model, i32 ticks);

//============================================================================
// Layers and collision (ModelLayer, ModelCollision)
//============================================================================
// The geoset of a collision layer (0-based, below m_collisionCount), made on first use.
HGrGeoset ModelCollisionGeoset (CModelGeom * geom, u32 index);
// Closes the collision layers' geosets (the geometry's destruction).
void      ModelCollisionRelease (CModelGeom * geom);
// The model's placement (the evaluation's world transform, with the model's
// scale or another) as a matrix: rotated by its axes when they are valid,
// else only moved.
void      ModelPlacementMatrix (const CModel * model, float scale, GrMatrix * out);

// Reads the node chunk of the open chunk file into the skeleton's cameras:
// 0, also for an absent chunk, or 6 (too short for its version word, or
// another version) or 26 (records that do not fit the chunk), logged.
u32  ModelNodesLoad (CModelSkel * skel, HRiff riff);
// Reads the skeleton's cameras from its expanded model file (once; a bad
// file or camera chunk is logged and gives none) and releases them.
void ModelSkelReadCameras (CModelSkel * skel);
void ModelSkelReleaseCameras (CModelSkel * skel);
// The cameras of a model file's node chunk (any bytes: they come from
// downloads): false, logged, when the chunk is refused. *keys is one block
// (MemFree) holding the tracks.
bool ModelCamerasFromChunk (const void * chunk, unsigned bytes, TArray<ModelCamera> * cameras, void ** keys);

// A point of the path list (the first information list of the collision
// data file): MODEL_FLAG_COLLISION_* flags, a width byte (0 wide) and the
// point; the other bytes are for other users.
struct ModelPathPoint {
    u8   width;
    u8   flags;
    u8   other[2];
    Vec3 point;
};
static_assert(sizeof(ModelPathPoint) == 16, "a path point is 16 bytes");
enum : u32 {
    MODEL_FLAG_COLLISION_SINGLE = 0x1,
    MODEL_FLAG_COLLISION_END    = 0x2,
};
// Builds the path geometry of the geometry's collision data once.
void ModelBuildPathGeosets (CModelGeom * geom);
// The path's pieces from its points: fn(kind, a, b, width) per piece: kind 0
// a single point (b = a), 1 a segment of a chain. Bad chains are logged and skipped.
void ModelWalkPath (const ModelPathPoint * points, u32 count,
                    void (*fn)(void * context, u32 kind, const ModelPathPoint & a, const ModelPathPoint & b),
                    void * context);

// The readers over the collision data file's bytes (any bytes: they come
// from downloads). Hulls: per hull its flag byte and plane count, and the
// planes one after another. Information: the two words of the file (set to
// 0 first, each out pointer may be null) and the records of its two lists.
void ModelCollisionReadPlanes (const void * data, unsigned bytes, TArray<u8> * flags, TArray<u32> * planeCounts,
                               TArray<Plane> * planes);
void ModelCollisionReadInfo (const void * data, unsigned bytes, u32 * a, u32 * b,
                             TArray<ModelCollisionRecord> * listA, TArray<ModelCollisionRecord> * listB);
// Over an open collision data file: ModelGetCollisionPlanes and ModelFileReadInfo (Model.h).

//============================================================================
// Debug views (ModelDebug)
//============================================================================
// The overlay of the current type again, after the graphics model was rebuilt.
void ModelEffectModelRebuild (CModel * model);
// Closes the current overlay, then builds the overlay of the type (0: none).
void ModelEffectModelSet (CModel * model, u32 type);
// Builds the overlay of the type; 0 when it has none.
int  ModelEffectModelBuild (CModel * model, u32 type);
// 0 for a mode other than 0, 1 and 2; else applies it and returns 1.
int  ModelTextureModeApply (CModel * model, u32 mode);
// The colour of a hull of these flags, and of a vertex of n bones (1 to 4).
u32  ModelHullColour (u32 flags);
u32  ModelSkinWeightColour (u32 bones);
// Clips the convex polygon to the half-space behind the plane (n . p + d <= 0).
void      PolygonClipByPlane (TArray<Vec3> * polygon, const Plane & plane);
// The faces of the convex hull of the planes (outward normals, n . p + d = 0
// on each), fanned into triangles; null when none is left.
HGrGeoset ModelBuildHullGeoset (const Plane * planes, u32 count);
// Closes the hulls of the geometry (its destruction).
void      ModelHullsRelease (CModelGeom * geom);
// Closes the vertex views of the geometry (with its mesh data).
void      ModelVertexViewsRelease (CModelGeom * geom);

//============================================================================
// Impostors (ModelImpostor, ModelImpostorSheet)
//============================================================================
#define MODEL_IMPOSTOR_ANGLES 8
int      ModelImpostorIsEnabled ();
u32      ModelImpostorCreate (const CModelGeom * geom, const CModelSkel * skel, const Vec3 * position, float forwardX,
                              float forwardY, float forwardZ, const Vec3 * up, u32 numAngles, u32 flags);
int      ModelImpostorDestroy (u32 id);
void     ModelImpostorSetPlacement (u32 id, const Vec3 * position, float forwardX, float forwardY, float forwardZ,
                                    const Vec3 * up);
int      ModelImpostorSelect (u32 id, const ModelView * view, float thresholdSq, u32 now, u32 drawFlags,
                              u32 * considered);
i32      ModelImpostorGetFade (u32 id);
HGrModel ModelImpostorGetModel (u32 id);
void     ModelImpostorSetTransform (u32 id, const float cameraRows[3][4], const float direction[2], const float * scale);
int      ModelImpostorBlend (u32 id, u32 alpha, u32 * modelAlpha);
// Housekeeping with the clock of the frame just drawn (ModelAdvanceTime).
void     ModelImpostorUpdate (u32 now);
