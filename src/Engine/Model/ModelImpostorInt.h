// ModelImpostorInt: the impostor cache's records, shared by the impostors (ModelImpostor) and their sheets (ModelImpostorSheet).
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Engine/Gr/GrTexSheet.h"
#include "Engine/Model/ModelInt.h"

enum : u32 {
    IMP_STATUS_NOT_AVAILABLE = 0,
    IMP_STATUS_READY         = 1,
};

// s_perfCounts, in this order.
enum : u32 {
    IMP_COUNTER_PLAIN,      // targets of sets whose geometry has no layered materials
    IMP_COUNTER_LAYERED,    // targets of sets whose geometry has layered materials
    IMP_COUNTER_RENDERS,    // renders since the last housekeeping pass
    IMP_COUNTER_32,
    IMP_COUNTER_64,
    IMP_COUNTER_OTHER,
    IMP_COUNTER_TARGETS,    // all targets
    IMP_COUNTERS
};

// The full fade: the impostor alone (1.5 s of model time).
#define IMP_FADE_FULL 150000
// The eyes' horizontal distance over the impostor distance: cos 15 degrees.
#define IMP_EYE_COS   0.9659258f

// One angle of a target set.
struct ImpostorTarget {
    Vec3        eye;
    u32         useStamp;
    u32         useCount;
    u32         width;
    u32         height;
    HGrMaterial mtl;
    HGrTexture  renderTarget;
    u32         status;
    float       uv[4];      // uMin, vMin, uMax, vMax on the sheet
    u32         peakFade;
};

struct ImpostorTargetSet {
    THashLink          link;
    u32                keyHash;
    const CModelGeom * geom;
    const CModelSkel * skel;
    u32                octant;
    u32                flags;       // the creation flag 0x40 or 0
    u32                noLayered;
    u32                count;
    u32                id;
    u32                numAngles;
    Vec3               position;
    Vec3               forward;     // horizontal, unit length
    float              rect[4];     // min x, min y, max x, max y
    float              depth;
    ImpostorTarget     targets[MODEL_IMPOSTOR_ANGLES];
};

struct Impostor {
    HGrModel    quad;
    HGrMaterial material;
    u32         numAngles;
    u8          lastAlpha;
    u32         setId;
    Vec3        position;
    u32         fadeClock;
    i32         fade;
    float       tiltA[4];
    float       tiltB[4];
    u32         index;
};

struct ImpostorSheetNode {
    HGrTextureSheet sheet;
};

struct ImpostorCache {
    u32                          m_freeSheetCount = 0;
    u32                          m_fullSheetCount = 0;
    u32                          m_sheetWidth     = 256;
    u32                          m_sheetHeight    = 256;
    u32                          m_enabled        = 0;
    u32                          m_allocated      = 0;
    // In list order; a sheet moves between them only at the named points.
    TArray<ImpostorSheetNode>    m_freeSheets;
    TArray<ImpostorSheetNode>    m_fullSheets;
    TArray<Impostor *>           m_impostors{ 64 };
    TArray<ImpostorTargetSet *>  m_targetSetRef{ 64 };
    THash<ImpostorTargetSet>     m_sets{ (u32)offsetof(ImpostorTargetSet, link) };
    TArray<u32>                  m_freeImpostors;
    TArray<u32>                  m_freeSets;
};

ImpostorCache & ImpostorGetCache ();
// The shared picture-less material, or null while the sheets are shut down.
HGrMaterial     ImpostorDummyMaterial ();
u32 *           ImpostorPerfCounts ();

// Impostors (ModelImpostor).
u32  ImpostorOctant (float x, float y);
void ImpostorTargetSetAcquire (Impostor * impostor, const CModelGeom * geom, const CModelSkel * skel,
                               const Vec3 & position, float forwardX, float forwardY, u32 flags);
void ImpostorTargetSetRelease (u32 setId);
void ImpostorProjectBounds (const CModelSkel * skel, float rect[4], float * depth);
void ImpostorBuildQuad (Impostor * impostor, const CModelSkel * skel);
void ImpostorSetTilt (Impostor * impostor, const Vec3 & up, const Vec3 & forward);
// Whether a free sheet can take the angle's size; status receives the angle's status.
bool ImpostorHasRoom (u32 id, u32 angle, u32 * status);

// Sheets (ModelImpostorSheet).
void     ImpostorCacheInit (u32 count, u32 width, u32 height);
void     ImpostorCacheShutdown ();
int      ImpostorTargetAllocate (u32 setId, u32 angle);
void     ImpostorTargetRender (u32 setId, u32 angle, u32 flags);
void     ImpostorTargetRelease (u32 setId, u32 angle);
void     ImpostorSheetsMoveFull ();
void     ImpostorSheetsMoveFree ();
void     ImpostorRerenderAll ();
HGrTexture ImpostorRenderModel (HModel model, u32 setId, u32 angle);
void     ImpostorBalance (u32 now);
