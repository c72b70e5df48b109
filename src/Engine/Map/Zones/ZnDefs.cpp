// ZnDefs: the zone definitions by id with the zones' references, the chunk's model list of cluster models, and the facts read from prop model files.
#include "Engine/Map/Zones/ZnInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// Reach of each level at density 1, and the footprint radius below which a
// model belongs to a level: a tenth of the level's cell.
static const u32   s_levelReach[ZONE_LEVEL_COUNT] = { 1920, 4416, 7296, 12288, 15360 };
static const float s_levelSize[ZONE_LEVEL_COUNT]  = { 9.6f, 19.2f, 38.4f, 76.8f, 153.6f };

//============================================================================
// Definitions
//============================================================================
void ZnDefsInit (CZoneDefs * defs) {
    defs->m_defArray.Add(nullptr);
    defs->changes = 0;
}

static void DefFree (ZoneDef * def) {
    MemFree(def->name);
    MemFree(def);
}

void ZnDefsDestroy (CZoneDefs * defs) {
    if (defs->m_defArray.Count()) {
        ZnDefPurge(defs);
        for (unsigned i = 1; i < defs->m_defArray.Count(); ++i)
            ASSERT_TEXT(!defs->m_defArray[i], "!*ptr");
    }
    defs->m_defArray.Free();
    defs->freeIds.Free();
}

u32 ZnDefLevelOfSize (float size) {
    for (u32 level = 0; level < ZONE_LEVEL_COUNT; ++level)
        if (size < s_levelSize[level])
            return level;
    return ZONE_LEVEL_COUNT - 1;
}

float ZnDefFadeStart (u32 level, u32 fadeKind, u32 density) {
    ASSERT(level < ZONE_LEVEL_COUNT);
    int reach = (int)(density * s_levelReach[level]);
    if (!level && density > 1)
        reach *= 2;
    const int band  = fadeKind == 0 ? 500 : fadeKind == 2 ? 2000 : 1000;
    const int start = reach - band > reach / 2 ? reach - band : reach / 2;
    return (float)start;
}

static size_t AlignUp (size_t bytes) {
    return (bytes + 7) & ~(size_t)7;
}

ZoneDef * ZnDefCreate (CZoneDefs * defs, u32 id, const wchar_t * name, u32 n, const u32 * fadeKind,
                       const float * size, const float * clearance, const float * density, const float * scale,
                       const u32 * pattern, const u32 * variantCount, const float * cumulative,
                       const wchar_t * names, const u32 * variantFlags) {
    ++defs->changes;
    u32 m = 0;
    for (u32 k = 0; k < n; ++k)
        m += variantCount[k];
    if (!m) {
        if (name)
            LogPrintW(LOG_PERF, L"Zones: Zone definition %s has zero models", name);
        else
            LogPrint(LOG_PERF, "Zones: Zone id #%d has zero models", (int)id);
    }

    // One block: the record, its models, per variant its name and info
    // pointers, cumulative probabilities, flags and fade distances, then the
    // names' characters.
    size_t chars = 0;
    {
        const wchar_t * at = names;
        for (u32 v = 0; v < m; ++v) {
            const size_t length = StrLen(at) + 1;
            chars += length;
            at += length;
        }
    }
    const size_t headBytes   = AlignUp(sizeof(ZoneDef)) + AlignUp((size_t)n * sizeof(ZoneDefModel));
    const size_t ptrBytes    = (size_t)m * sizeof(void *) * 2;
    const size_t valueBytes  = AlignUp((size_t)m * 4 * 3);
    u8 *         block       = (u8 *)MEM_ALLOCZ(headBytes + ptrBytes + valueBytes + chars * sizeof(wchar_t));
    ZoneDef *    def         = (ZoneDef *)block;
    def->models              = (ZoneDefModel *)(block + AlignUp(sizeof(ZoneDef)));
    const wchar_t ** nameOf  = (const wchar_t **)(block + headBytes);
    void **          infoOf  = (void **)(nameOf + m);
    float *          cumOf   = (float *)(block + headBytes + ptrBytes);
    u32 *            flagOf  = (u32 *)(cumOf + m);
    float *          fadeOf  = (float *)(flagOf + m);
    wchar_t *        charsAt = (wchar_t *)(block + headBytes + ptrBytes + valueBytes);
    for (u32 v = 0; v < m; ++v) {
        const size_t length = StrLen(names) + 1;
        MemCopy(charsAt, names, length * sizeof(wchar_t));
        nameOf[v] = charsAt;
        charsAt += length;
        names += length;
        cumOf[v]  = cumulative[v];
        flagOf[v] = variantFlags[v];
    }

    if (!id)
        id = defs->freeIds.Count() ? defs->freeIds.Pop() : defs->m_defArray.Count();
    if (id >= defs->m_defArray.Count()) {
        const unsigned old = defs->m_defArray.Count();
        defs->m_defArray.SetCount(id + 1);
        for (unsigned i = old; i <= id; ++i)
            defs->m_defArray[i] = nullptr;
    }
    ASSERT_TEXT(!defs->m_defArray[id], "!m_defArray[id]");
    defs->m_defArray[id] = def;
    def->id              = id;
    def->modelCount      = n;

    const unsigned pref    = ZnGetDensity();
    u32            first   = 0;
    for (u32 k = 0; k < n; ++k) {
        ZoneDefModel * curr = &def->models[k];
        curr->fadeKind      = fadeKind[k];
        curr->size          = size[k];
        curr->clearance     = clearance[k];
        curr->density       = density[k];
        curr->scale         = scale[k];
        curr->pattern       = pattern[k];
        curr->variantCount  = variantCount[k];
        curr->level         = ZnDefLevelOfSize(size[k]);
        curr->fadeStart     = ZnDefFadeStart(curr->level, curr->fadeKind, pref);
        ASSERT_TEXT(curr->scale >= 0 && curr->scale <= 0.5f, "curr->scale >= 0 && curr->scale <= 0.5f");
        curr->cumulative    = cumOf + first;
        curr->variantFlags  = flagOf + first;
        curr->names         = nameOf + first;
        curr->info          = infoOf + first;
        curr->fadeDistance  = fadeOf + first;
        first += variantCount[k];
    }
    if (name)
        def->name = StrDup(name);
    return def;
}

void ZnDefAddRef (ZoneDef * def) {
    ++def->refCount;
}

void ZnDefRelease (ZoneDef * def) {
    ASSERT_TEXT(def->refCount, "def->refCount");
    --def->refCount;
}

void ZnDefPurge (CZoneDefs * defs) {
    ASSERT_TEXT(defs->m_defArray.Count(), "m_defArray.Count()");
    for (unsigned id = 1; id < defs->m_defArray.Count(); ++id) {
        ZoneDef * def = defs->m_defArray[id];
        if (!def || def->refCount)
            continue;
        DefFree(def);
        defs->m_defArray[id] = nullptr;
        defs->freeIds.Add(id);
        ++defs->changes;
    }
}

void ZnDefCollectClusterNames (CZoneDefs * defs, bool onlyReferenced, TArray<const wchar_t *> * out) {
    for (unsigned id = 1; id < defs->m_defArray.Count(); ++id) {
        const ZoneDef * def = defs->m_defArray[id];
        if (!def || (onlyReferenced && !def->refCount))
            continue;
        for (u32 k = 0; k < def->modelCount; ++k) {
            const ZoneDefModel & model = def->models[k];
            if (model.level)
                continue;
            for (u32 v = 0; v < model.variantCount; ++v) {
                bool seen = false;
                for (const wchar_t * name : *out)
                    if (!StrCmpI(name, model.names[v])) {
                        seen = true;
                        break;
                    }
                if (!seen)
                    out->Add(model.names[v]);
            }
        }
    }
}

//============================================================================
// Model list and model facts
//============================================================================
void ZnModelsInit (CZoneModels * models) {
    models->scratch.Clear();
}

static void ListFree (CZoneModels * models) {
    for (ZoneModelListEntry * entry : models->list) {
        MemFree(entry->name);
        delete entry;
    }
    models->list.Clear();
}

void ZnModelsDestroy (CZoneModels * models) {
    ListFree(models);
    for (ZoneModelInfo * info : models->info) {
        MemFree(info->name);
        delete info;
    }
    models->info.Free();
    models->list.Free();
    models->scratch.Free();
}

ZoneModelListEntry * ZnModelListFind (CZoneModels * models, const wchar_t * name) {
    for (ZoneModelListEntry * entry : models->list)
        if (!StrCmpI(entry->name, name))
            return entry;
    return nullptr;
}

void ZnModelListSet (CZoneModels * models, u32 count, const wchar_t * const * names, const u32 * sizes) {
    ListFree(models);
    for (u32 i = 0; i < count; ++i) {
        if (ZnModelListFind(models, names[i]))
            continue;
        ZoneModelListEntry * entry = new ZoneModelListEntry;
        entry->name                = StrDup(names[i]);
        entry->ordinal             = models->list.Count() + 1;
        entry->width               = sizes[2 * i];
        entry->height              = sizes[2 * i + 1];
        models->list.Add(entry);
    }
}

void ZnModelListGetSizes (CZoneModels * models, u32 count, const wchar_t * const * names, u32 * sizes) {
    for (u32 i = 0; i < count; ++i) {
        const ZoneModelListEntry * def = ZnModelListFind(models, names[i]);
        ASSERT_TEXT(def, "def");
        sizes[2 * i]     = def->width;
        sizes[2 * i + 1] = def->height;
    }
}

// Kind 0 records give the height and the view distance, kind 1 the extent.
static void ZnModelInfoLoad (CZoneModels * models, ZoneModelInfo * info) {
    HFile file = ModelLoadCollision(info->name, nullptr);
    if (!file)
        return;
    u32 flags = 0;
    models->scratch.Clear();
    ModelFileReadInfo(file, nullptr, &flags, nullptr, &models->scratch);
    HandleClose(file);
    for (const ModelCollisionRecord & record : models->scratch) {
        float a, b;
        MemCopy(&a, &record.words[1], 4);
        MemCopy(&b, &record.words[2], 4);
        if (record.words[0] == 0) {
            if (info->height == 0)
                info->height = b;
            const float size = b > 2 * a ? b : 2 * a;
            float       fade = (float)((double)size * 5.2083335 / 0.767327);
            if (!(fade >= 3000.0f))
                fade = 3000.0f;
            if (fade > 16000.0f)
                fade = 16000.0f;
            info->fadeDistance = fade;
        }
        else if (record.words[0] == 1) {
            info->extent = a;
            info->height = b;
        }
    }
    info->flag = (flags >> 6) & 1;
}

ZoneModelInfo * ZnModelInfoGet (CZoneModels * models, const wchar_t * name) {
    for (ZoneModelInfo * info : models->info)
        if (!StrCmpI(info->name, name))
            return info;
    ZoneModelInfo * info = new ZoneModelInfo;
    info->name           = StrDup(name);
    info->extent         = 0;
    info->height         = 0;
    info->fadeDistance   = 3000.0f;
    info->flag           = 0;
    models->info.Add(info);
    ZnModelInfoLoad(models, info);
    return info;
}
