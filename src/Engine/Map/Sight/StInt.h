// StInt: the sight layer's data, the Sight chunk's layout and the build's records, shared by the layer's files and its tests.
#pragma once

#include "Engine/Map/Sight/Sight.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

//============================================================================
// The chunk
//============================================================================
#define ST_SIGNATURE       0x53474854u     // "THGS"
#define ST_VERSION         2u
#define ST_HEADER_BYTES    8u

enum : unsigned {
    ST_TAG_TREE        = 0,
    ST_TAG_PLACEMENTS  = 1,
    ST_TAG_MODELS      = 2,
    ST_TAG_END         = 255,
};

// One placed object: its model's byte offset in the model bytes, the
// world-to-local matrix (x' = row 0 . (x, y, z) + row 0's fourth value, ...)
// and the id its state is set by (-1 for none).
struct StPlacement {
    u32   model;
    float matrix[3][4];
    i32   id;
};
static_assert(sizeof(StPlacement) == 56, "a placement is 56 bytes");

// Model bytes: at a model's offset a u32 solid count and that many u32 solid
// offsets; a solid is u32 flags, u32 plane count, then its planes (n, d: a
// point is outside when n . point + d > 0).
#define ST_MODEL_HEAD_BYTES   4u
#define ST_SOLID_HEAD_BYTES   8u
#define ST_PLANE_BYTES        16u
enum : u32 {
    ST_SOLID_STATE_1  = 0x01,    // counts only while its placement's state is 1
    ST_SOLID_STATE_2  = 0x02,    // counts only while its placement's state is 2
    ST_SOLID_CLASSES  = 0x0c,    // ST_CLASS_A, ST_CLASS_DEFAULT
    ST_SOLID_FLAGS    = 0x0f,
};

// Tree bytes: a node is u32 first child offset, u32 second child offset (0
// for none), f32 split, u32 placement count, then the placement indices. The
// root is at 0 and splits on x, each level below on the other axis; the first
// child holds the side at or below the split.
#define ST_NODE_HEAD_BYTES    16u

//============================================================================
// The data and the layer
//============================================================================
struct StIdRecord {
    THashLink link;
    u32       id;
    u32       index;

    u32 GetValue () const { return id; }
};

// Shared by reference; the last StDataRelease deletes it.
struct StData {
    u32                  refs = 1;
    u32                  guid[4] = {};
    float                rect[4] = {};
    TArray<u8>           tree;           // empty: no tree
    TArray<StPlacement>  placements;
    TArray<u8>           models;
    StIdRecord *         ids = nullptr;  // allocated once by the import: the hash links into it
    THash<StIdRecord>    idHash { (u32)offsetof(StIdRecord, link) };

    StData ();
    virtual ~StData ();
};
void StDataRelease (StData * data);

struct StSight {
    StData *    data;
    TArray<u32> stamps;         // per placement: the query that last tested it
    TArray<u32> states;         // per placement: 0 until set
    u32         counter;
    u32         placementTests; // placements tested by the queries so far, for the tests
};

// Reads the Bloated chunk into data (which must be empty). False, logged,
// when the chunk is bad: any offset or count that does not fit its bytes, a
// child node not after its parent or reached twice, a placement index past
// the placements.
bool StDataImport (StData * data, unsigned bytes, const void * chunk);

//============================================================================
// The build
//============================================================================
// One object to place: a prop's or a groundcover placement's model and pose.
struct StSource {
    const wchar_t * model;
    Vec3            position;
    Vec3            forward;
    Vec3            up;
    float           scale;
    i32             id;
};

// Props whose runtime flags have this bit never block sight.
#define ST_PROP_SKIP_FLAG   0x80u

// The three byte arrays of the Bloated chunk from the sources over the map
// rectangle {x0, y0, x1, y1}; each model's collision solids are read through
// the model runtime once.
void StBuild (const float rect[4], const TArray<StSource> & sources, TArray<u8> * tree,
              TArray<StPlacement> * placements, TArray<u8> * models);
// The sources of a bloat: the props but those with ST_PROP_SKIP_FLAG, then
// the groundcover of mip level 1 on. The names point into the inputs.
struct PrSightProp;
struct ZnPlacement;
void StGatherSources (const TArray<PrSightProp> & props, const TArray<ZnPlacement> & zones, TArray<StSource> * out);

// The affine inverse of a 3 x 4 matrix; one whose determinant is at most
// 1e-8 stays as it is.
void StMatrixInvert (const float in[3][4], float out[3][4]);

// Deepest split of the tree: below it a node keeps every placement it gets,
// so that footprints of no area cannot split without end.
#define ST_TREE_MAX_DEPTH   32u
// A solid of more planes is taken to enclose nothing: its vertex search
// grows with the fourth power of the count.
#define ST_SOLID_MAX_PLANES 128u
