// ZnMapInt: the zone map's records: the five placement levels' windows of cells around the camera, the pooled props and the visible lists.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Zones/Zones.h"
#include "Engine/Model/Model.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrTex.h"

struct CZones;
struct ZoneDefModel;

// A cell word: the slot group's index, the mask of the occupied slots and the prop count.
#define ZN_CELL_INDEX_MASK  0x00ffffffu
#define ZN_CELL_SLOT_SHIFT  24
#define ZN_CELL_COUNT_SHIFT 29
// Level-0 cells are grouped four by four under one cluster model.
#define ZN_CLUSTER_CELLS    4

struct ZoneProp {
    HModel         model;   // levels 1-4
    u32            ordinal; // level 0: the 1-based ordinal of its model in the model list
    u8             mipLevel;
    u8             variant;
    u8             pad[2];
    Vec3           position;
    Vec3           forward;
    Vec3           up;
    float          hold; // seconds the occlusion fade waits
    float          opacity;
    ZoneDefModel * defModel;
    i32            lastFrame;
};

struct ZoneLevel {
    i32         active[4]; // x0, y0, x1, y1 in level cells, half-open; all zero when empty
    i32         mapCells[4];
    TArray<u32> ring;
    u32         width;
    u32         height;
    i32         origin[2];
    u32         offset[2];
    u32         props;     // held by the ring's cells: the most a visible list can take from it
};

// Cluster flags.
#define CLUSTER_FLAG_ANIMATED       0x1   // the vertex program sways it
#define CLUSTER_FLAG_MULTITEXTURED  0x2   // lit by the terrain's light texture

// The merged model of a 4 x 4 block of level-0 cells.
struct ZoneCluster {
    float    centre[2];
    float    altitude;      // mean z of its props
    float    lightOrigin[2];
    HGrModel model;         // null when the block has no props
    u8       alpha;
    u8       flags;
};

// What a level-0 model brings to the clusters: entry i for model-list ordinal i.
struct ZoneClusterModel {
    HGrGeoset geoset;
    float     texRow0[3];   // w / W, 0, x / W: its rectangle of the atlas
    float     texRow1[3];   // 0, h / H, y / H
    u32       animated;
};

struct CZoneMap {
    CZones *            owner;
    float               mapRect[4];
    u32                 mapFlags;
    ZoneLevel           levels[5];
    Vec3                eye;
    Vec3                focus;
    Vec3                direction;
    float               distance;
    TArray<ZoneProp>    pools[5]; // pool n - 1 holds groups of n props
    i32                 freeHeads[5];
    u32                 m_propsInvalid;
    u32                 occlusionDisabled;
    u32                 density;
    float               animPhase;
    u32                 materialState;
    TArray<ZoneClusterModel> clusterModels;
    TArray<ZoneCluster> clusters;
    i32                 afsConstant;    // "znAfs" once registered, else -1
    HGrTexture          atlas;
    bool                windowsBuilt;
    TArray<ZoneProp *>    visibleProps[2];
    TArray<ZoneCluster *> visibleClusters[2];

    CZoneMap() : clusterModels(64), clusters(64) {
        for (TArray<ZoneProp *> & list : visibleProps)
            list.SetChunk(64);
        for (TArray<ZoneCluster *> & list : visibleClusters)
            list.SetChunk(64);
    }
};

void ZnMapCreate (CZoneMap * map, CZones * owner, const float mapRect[4], u32 mapFlags, u32 density, bool buildWindows);
void ZnMapDestroy (CZoneMap * map);
// Repopulates the windows once the zones are read.
void ZnMapRefresh (CZoneMap * map);
void ZnMapUpdate (CZoneMap * map, const Vec3 & eye, const Vec3 & focus);
void ZnMapQueryModels (CZoneMap * map, unsigned pass, float timeStep, float animationRate, i32 frameNumber,
                       TArray<HGrModel> * models);

// Every prop of the map from level minLevel on, written as placements; the
// windows are populated again afterwards.
void ZnMapBuildPlacements (CZoneMap * map, u32 minLevel, bool skipZeroRadius, TArray<ZnPlacement> * out);

// Per-level sizes at a density.
u32   ZnLevelHalfSize (u32 level, u32 density);
float ZnLevelViewRadius (u32 level, u32 density);

// The population's access to the cells (absolute level-cell coordinates inside the active rectangle).
u32  ZnMapGetCell (CZoneMap * map, u32 level, i32 x, i32 y, ZoneProp ** props, u32 * slotMask);
void ZnMapSetCell (CZoneMap * map, u32 level, i32 x, i32 y, u32 count, const bool occupied[5], const ZoneProp * props);
u32  ZnMapAllocSlots (CZoneMap * map, u32 count);
void ZnPropDistanceOpacity (const CZoneMap * map, ZoneProp * prop);

//============================================================================
// Clusters
//============================================================================
// The atlas of the level-0 models' textures and the cluster model table.
void ZnClusterTexturesSetup (CZoneMap * map);
// The cluster of the block whose first level-0 cell is (x, y).
void ZnClusterBuild (CZoneMap * map, i32 x, i32 y, ZoneCluster * cluster);
void ZnClusterUpdateFade (CZoneMap * map, ZoneCluster * cluster);
void ZnClusterSetLightTransform (ZoneCluster * cluster);
void ZnClusterSetAnimPhase (CZoneMap * map, float timeStep, float animationRate);
void ZnClusterRelease (CZoneMap * map);
// Places count textures (width and height each) in one atlas: its size, or
// 0 x 0 without textures; places receives each texture's corner.
void ZnTexAtlasPack (u32 count, const u32 * sizes, u32 atlas[2], u32 * places);
// The view radius and fade start of the clusters at a density.
float ZnClusterFadeEnd (u32 density);

// The material of a cluster's model over the atlas and the block's light
// texture (null when the terrain has none): sets the cluster's
// CLUSTER_FLAG_* material bits; the caller closes the material.
HGrMaterial ZnClusterMaterialCreate (CZoneMap * map, HGrTexture atlas, HGrTexture light, ZoneCluster * cluster,
                                     bool animated);

// The terrain's light texture for the block whose first level-0 cell is
// (x, y), a reference the caller closes; null without a terrain, outside
// it, or before its chunk is lit.
HGrTexture ZnClusterLightSample (CZoneMap * map, i32 x, i32 y);

// The built-in material blocks (material file bytes) and programs of the clusters.
enum : u32 {
    ZN_CLUSTER_MATERIAL_STILL,
    ZN_CLUSTER_MATERIAL_STILL_ALT,    // map flag 0x20: the light doubled, as the terrain's alternate data
    ZN_CLUSTER_MATERIAL_SWAY,
    ZN_CLUSTER_MATERIAL_SWAY_ALT,
    ZN_CLUSTER_MATERIALS
};
const void * ZnClusterBuiltinMaterial (u32 which, u32 * bytes);
// The pixel program or the swaying vertex program, with their constant name table (the count answered).
u32 ZnClusterBuiltinProgram (bool vertex, u32 * bytes, const void ** data, const char * const ** names);
