// MapPref: the process-wide map preferences the interface shell sets: visibility debug, reflections, texture quality, high detail.
#include "Engine/Map/MapUpdateInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Environment/Environment.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Zones/Zones.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Model/Model.h"

struct MapPrefs {
    unsigned visDebug;
    unsigned reflections;
    unsigned texQuality;
    unsigned highDetail;
};

// The reflection and texture-quality values are kept for the map and as the
// terrain's own preferences.
static MapPrefs s_prefs = { 0, 0, 0, 0 };

// Stored values come from the shell's saved options: out of range is
// logged and the highest allowed value kept, never asserted on.
static unsigned Clamped (const char * name, unsigned value, unsigned term) {
    if (value < term)
        return value;
    LogPrint(LOG_ERROR, "MapPrefSet: %s %u is out of range", name, value);
    return term - 1;
}

static void SetHighDetail (bool on) {
    EnvSetFogScale(on ? 1.55f : 1.0f);
    TrnSetDetailLevel(on ? 2 : 1);
    MapFrameStep("TrnSetDetailLevel");
    // Without a map only the global factor changes; the next terrain takes it.
    Map * map = MapFrameCurrent();
    TrnSetLodScale(map ? map->terrain : nullptr, on ? 10.0f : 1.0f);
    MapFrameStep("TrnSetLodScale");
    PrSetDistanceFactor(on ? 2.0f : 1.0f);
    // Taken by the next map's groundcover.
    ZnSetDensity(on ? 2 : 1);
    MapFrameStep("ZnSetDensity");
    // One nesting level up while on, back down when off.
    ModelNestCounter(on ? 1 : 0);
    ModelNestSyncLoad(on ? 1 : 0);
    MapFrameStep(on ? "HighDetailOn" : "HighDetailOff");
}

unsigned MapPrefGet (unsigned id) {
    switch (id) {
        case MAP_PREF_VIS_DEBUG:   return s_prefs.visDebug;
        case MAP_PREF_REFLECTIONS: return s_prefs.reflections;
        case MAP_PREF_TEX_QUALITY: return s_prefs.texQuality;
        default:
            ASSERT_TEXT(false, "No valid case for switch variable 'pref'");
            return 0;
    }
}

void MapPrefSet (unsigned id, unsigned value) {
    switch (id) {
        case MAP_PREF_VIS_DEBUG:
            s_prefs.visDebug = value ? 1 : 0;
            break;
        case MAP_PREF_REFLECTIONS:
            s_prefs.reflections = Clamped("reflections", value, MAP_PREF_REFLECTIONS_TERM);
            TrnPrefSet(TRN_PREF_REFLECTIONS, s_prefs.reflections);
            break;
        case MAP_PREF_TEX_QUALITY:
            s_prefs.texQuality = Clamped("texture quality", value, MAP_PREF_TEX_QUALITY_TERM);
            TrnPrefSet(TRN_PREF_TEX_QUALITY, s_prefs.texQuality);
            break;
        case MAP_PREF_HIGH_DETAIL: {
            const unsigned on = value ? 1 : 0;
            if (on == s_prefs.highDetail)
                break;
            s_prefs.highDetail = on;
            SetHighDetail(on != 0);
            break;
        }
        default:
            break;
    }
}

void MapInvalidatePrefs () {
    Map * map = MapFrameCurrent();
    if (!map)
        return;
    if (map->terrain)
        TrnApplyPrefs(map->terrain);
    MapFrameStep("TrnApplyPrefs");
}
