// MapOverlay: textured decals laid on the ground or on a prop of the current map: selection rings, markers, shadows.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Map.h"

struct Map;
struct MapOverlaySet;
typedef HandleRec * HGrGeoset;
typedef HandleRec * HGrMaterial;
typedef HandleRec * HMapOverlay;
#define MAP_OVERLAY_KEY HANDLE_KEY('o', 'v', 'r', 'l')

// Layer flags.
enum : u32 {
    MAP_OVERLAY_LAYER_ALPHA_PULSE = 0x1,
    MAP_OVERLAY_LAYER_ALT_COMBINE = 0x2,
    MAP_OVERLAY_LAYER_SCALE_PULSE = 0x4,
    MAP_OVERLAY_LAYER_ADDRESSING  = 0x8,
    MAP_OVERLAY_LAYER_ROTATION    = 0x10,
};

// A layer's animation parameters (32-bit floats).
enum : u32 {
    MAP_OVERLAY_ALPHA_DEPTH = 0,
    MAP_OVERLAY_ALPHA_PHASE = 1,    // seconds
    MAP_OVERLAY_ALPHA_FREQ  = 2,    // cycles per second
    MAP_OVERLAY_SCALE_DEPTH = 3,
    MAP_OVERLAY_SCALE_PHASE = 4,
    MAP_OVERLAY_SCALE_FREQ  = 5,
    MAP_OVERLAY_ROTATE_RATE = 6,    // radians per second
    MAP_OVERLAY_PARAMS      = 7,
};

struct MapOverlayParam {
    u32 layerIndex;
    u32 param;
    u32 value;      // the float's bits
};

// An overlay's shape, relative to its position: x0, y0, x1, y1.
struct MapOverlayRect {
    float x0, y0, x1, y1;
};

//============================================================================
// The handle operations (a current map is required to create)
//============================================================================
// Textures are duplicated; layerFlags may be null (all 0). Closing the last
// handle destroys the overlay.
HMapOverlay MapOverlayCreateRect (const MapOverlayRect & rect, unsigned layerCount, const HGrTexture textures[],
                                  const u32 layerFlags[]);
HMapOverlay MapOverlayCreateScaled (float radius, unsigned layerCount, const HGrTexture textures[],
                                    const u32 layerFlags[]);
// A new reference to a layer's texture.
HGrTexture  MapOverlayGetLayer (HMapOverlay overlay, unsigned index);
void MapOverlaySetLayerModel (HMapOverlay overlay, unsigned layer, HGrTexture texture);
// The parameters must leave the layers valid (MapOverlayValidateLayers).
void MapOverlaySetLayerParams (HMapOverlay overlay, unsigned count, const MapOverlayParam entries[]);
// rotation: sine and cosine of the angle.
void MapOverlaySetPosition (HMapOverlay overlay, const MapPoint & position, const float rotation[2]);
void MapOverlaySetRect (HMapOverlay overlay, const MapOverlayRect & rect);
void MapOverlaySetSize (HMapOverlay overlay, float radius);
// scale <= 1: the layer images cover scale times the overlay, centred.
void MapOverlaySetScale (HMapOverlay overlay, float scale);
// Bytes red, green, blue, alpha.
void MapOverlaySetColor (HMapOverlay overlay, const u8 rgba[4]);
void MapOverlaySetAlpha (HMapOverlay overlay, u8 alpha);
void MapOverlayHide (HMapOverlay overlay);
void MapOverlayShow (HMapOverlay overlay);

//============================================================================
// The records
//============================================================================
struct MapOverlayLayer {
    HGrTexture texture;
    u32        layerFlags;
    float      params[MAP_OVERLAY_PARAMS];
};

enum : u32 {
    MAP_OVERLAY_CIRCLE = 0x1,
    MAP_OVERLAY_DIRTY  = 0x2,
    MAP_OVERLAY_HIDDEN = 0x4,
};

class MapOverlay : public CRefObj {
public:
    MapOverlay ();
    ~MapOverlay () override;

    u32                     geometryCount;    // what the geometry query last saw
    u8                      colour[4];        // red, green, blue, alpha
    float                   rotation[2];      // sine, cosine
    u32                     flags;
    HGrGeoset               geometry;
    TArray<MapOverlayLayer> m_layerArray;
    HGrMaterial             material;
    HGrModel                model;
    MapPoint                position;
    float                   size;
    MapOverlayRect          rect;
    float                   texScale[2];
    float                   scale;            // 1 / the scale set
    MapOverlaySet *         m_set;            // the map's list it is linked in
};

// Inline in the map: all overlays are closed before it goes.
struct MapOverlaySet {
    double               time;
    TArray<MapOverlay *> m_list;
    u32                  viewChanged;

    MapOverlaySet () : time(0), m_list(16), viewChanged(0) {}
    ~MapOverlaySet () { ASSERT_TEXT(!m_list.Count(), "!m_list.Head()"); }
};

MapOverlay * MapOverlayFromHandle (HMapOverlay overlay);
// Whether the layers' pulse parameters are usable.
bool MapOverlayValidateLayers (const MapOverlay * overlay);

//============================================================================
// The map's side
//============================================================================
// The view moved: every overlay rebuilds at the next collection.
void MapOverlayViewChanged (Map * map);
// Rebuilds what moved, animates the layers and appends the visible
// overlays' models (from the map's draw while overlays are drawn).
void MapOverlayCollect (Map * map, float seconds, TArray<HGrModel> * models);
