// EnvImport: reads the Environment chunk body into the global record, the local records and the tags.
#include "Engine/Map/Environment/EnvInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <math.h>

#define ENV_SIGNATURE 0x92991030u
#define ENV_VERSION   16
#define ENV_END_TAG   255

enum {
    TABLE_CLOUD,
    TABLE_POST,
    TABLE_FOG,
    TABLE_LIGHT,
    TABLE_AUX,
    TABLE_SKY,
    TABLE_WATER,
    TABLE_WIND,
    TABLES
};

enum {
    TAG_GLOBAL  = 8,
    TAG_LOCALS  = 9,
    TAG_TAGS    = 11,
    TAG_POLYGON = 12,
};

static const unsigned kEntryBytes[TABLES] = {10, 6, 19, 8, 2, 15, 57, 4};
static const u32      kSectionBit[TABLES] = {
    ENV_SECTION_CLOUD, ENV_SECTION_POST, ENV_SECTION_FOG, ENV_SECTION_LIGHT,
    ENV_SECTION_AUX,   ENV_SECTION_SKY,  ENV_SECTION_WATER, ENV_SECTION_WIND,
};

#define INDEX_BLOCK_BYTES  16
#define GLOBAL_ENTRY_BYTES 17
#define LOCAL_ENTRY_BYTES  32
#define TAG_ENTRY_BYTES    5
#define TWO_PI             6.2831855f
#define HALF_PI            1.5707964f

struct EnvTable {
    const u8 * data;
    unsigned   count;
};

struct EnvImportContext {
    u32                     version;        // version | extension << 16
    Environment *           env;
    TArray<const wchar_t *> names;
    EnvRecord *             global;         // once its reader ran
    EnvTable                tables[TABLES];
    const u8 *              cur;
    const u8 *              end;
};

//============================================================================
// Byte reading
//============================================================================
static u16 Read16 (const u8 * p) {
    return (u16)(p[0] | p[1] << 8);
}

static u32 Read32 (const u8 * p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

static float ReadFloat (const u8 * p) {
    u32   word = Read32(p);
    float value;
    MemCopy(&value, &word, sizeof(value));
    return value;
}

static bool Has (const EnvImportContext * ctx, u64 bytes) {
    return (u64)(ctx->end - ctx->cur) >= bytes;
}

static bool ReadTag (EnvImportContext * ctx, unsigned tag) {
    if (!Has(ctx, 1) || *ctx->cur != tag)
        return false;
    ++ctx->cur;
    return true;
}

static bool ReadCount (EnvImportContext * ctx, unsigned * count) {
    if (!Has(ctx, 2))
        return false;
    *count = Read16(ctx->cur);
    ctx->cur += 2;
    return true;
}

//============================================================================
// Record filling
//============================================================================
static float Unit (u8 n) {
    return (float)n / 256.0f;
}

static bool ResolveName (const EnvImportContext * ctx, u16 ref, const wchar_t ** name) {
    if (ref == 0xFFFF) {
        *name = nullptr;
        return true;
    }
    if (ref >= ctx->names.Count()) {
        LogPrint(LOG_ERROR, "Environment: name reference %u beyond the %u dependencies", ref, ctx->names.Count());
        return false;
    }
    *name = ctx->names[ref];
    return true;
}

static bool FillCloud (const EnvImportContext * ctx, const u8 * e, EnvCloudSection * s) {
    s->opacity     = Unit(e[0]);
    s->alphaBand   = Unit(e[1]);
    s->altitude    = (float)Read32(e + 2);
    s->tiling      = 1.0f + (float)e[6] * 15.0f / 256.0f;
    s->scrollSpeed = Unit(e[7]);
    return ResolveName(ctx, Read16(e + 8), &s->texture);
}

static void FillPost (const u8 * e, EnvPostSection * s) {
    s->bloom        = Unit(e[0]);
    s->tintAmount   = Unit(e[1]);
    s->tintLevel    = Unit(e[2]);
    s->tintColor[0] = e[3];
    s->tintColor[1] = e[4];
    s->tintColor[2] = e[5];
}

static void FillFog (const u8 * e, EnvFogSection * s) {
    s->color[0]  = e[0];
    s->color[1]  = e[1];
    s->color[2]  = e[2];
    s->start     = (float)Read32(e + 3);
    s->end       = (float)Read32(e + 7);
    s->hazeStart = (float)(i32)Read32(e + 11);
    s->hazeEnd   = (float)(i32)Read32(e + 15);
}

static void FillLight (const u8 * e, EnvLightSection * s) {
    s->ambientColor[0]  = e[0];
    s->ambientColor[1]  = e[1];
    s->ambientColor[2]  = e[2];
    s->ambientIntensity = Unit(e[3]);
    s->sunColor[0]      = e[4];
    s->sunColor[1]      = e[5];
    s->sunColor[2]      = e[6];
    s->sunIntensity     = Unit(e[7]);
}

static float ScrollSpeed (u16 v) {
    return (float)v / 32768.0f - 1.0f;
}

static bool FillSky (const EnvImportContext * ctx, const u8 * e, EnvSkySection * s) {
    s->cloudDomeSize  = Unit(e[0]);
    s->hazeScale      = Unit(e[9]);
    s->scrollSpeed[0] = ScrollSpeed(Read16(e + 10));
    s->scrollSpeed[1] = ScrollSpeed(Read16(e + 12));
    s->sunSize        = Unit(e[14]);
    s->hazeOffset     = (ctx->version >> 16) ? Unit(e[15]) : 0.0f;
    return ResolveName(ctx, Read16(e + 1), &s->texture[ENV_SKY_TEXTURE_RAMP])
        && ResolveName(ctx, Read16(e + 3), &s->texture[ENV_SKY_TEXTURE_DOME])
        && ResolveName(ctx, Read16(e + 5), &s->texture[ENV_SKY_TEXTURE_CLOUD])
        && ResolveName(ctx, Read16(e + 7), &s->sunTexture);
}

static bool FillWater (const EnvImportContext * ctx, const u8 * e, EnvWaterSection * s) {
    if (e[0] > 3) {
        LogPrint(LOG_ERROR, "Environment: water kind %u is not 0..3", e[0]);
        return false;
    }
    s->kind         = e[0];
    s->reflectFlags = e[1] & (ENV_REFLECT_MODELS | ENV_REFLECT_PROPS | ENV_REFLECT_TERRAIN);
    float * floats[10] = {
        &s->depth,        &s->waveAmplitude, &s->perturbScale, &s->perturbStrength, &s->perturbSpeed,
        &s->patternScale, &s->patternSpeed,  &s->fresnel,      &s->specular,        &s->glintSize,
    };
    for (unsigned i = 0; i < 10; ++i) {
        float value = ReadFloat(e + 5 + 4 * i);
        // The water's mesh, level and textures are computed from these: a
        // NaN or an infinity would poison every frame of the map.
        if (!isfinite(value)) {
            LogPrint(LOG_ERROR, "Environment: water value %u is not a finite number", i);
            return false;
        }
        *floats[i] = value;
    }
    s->absorptionColor = Read32(e + 45);
    s->surfaceColor    = Read32(e + 49);
    return ResolveName(ctx, Read16(e + 53), &s->patternTexture)
        && ResolveName(ctx, Read16(e + 55), &s->perturbTexture);
}

static void FillWind (const u8 * e, EnvWindSection * s) {
    const float step = TWO_PI / 256.0f;
    s->azimuth   = (float)e[0] * step;
    s->elevation = (float)e[1] * step;
    if (s->elevation > HALF_PI)
        s->elevation -= TWO_PI;
    s->gustiness = Unit(e[2]);
    s->speed     = (float)e[3] * 3.90625f;
}

bool EnvRecordFill (const EnvImportContext * ctx, const u8 * block, EnvRecord * record) {
    EnvParams & p = record->params;
    u32         mask = 0;
    for (unsigned t = 0; t < TABLES; ++t) {
        unsigned index = Read16(block + 2 * t);
        const EnvTable & table = ctx->tables[t];
        if (index >= table.count) {
            LogPrint(LOG_ERROR, "Environment: index %u beyond the %u entries of table %u", index, table.count, t);
            return false;
        }
        const u8 * e = table.data + (size_t)index * (kEntryBytes[t] + (t == TABLE_SKY && (ctx->version >> 16) ? 1 : 0));
        bool ok = true;
        switch (t) {
            case TABLE_CLOUD: ok = FillCloud(ctx, e, &p.cloud); break;
            case TABLE_POST:  FillPost(e, &p.post); break;
            case TABLE_FOG:   FillFog(e, &p.fog); break;
            case TABLE_LIGHT: FillLight(e, &p.light); break;
            case TABLE_AUX:   ok = ResolveName(ctx, Read16(e), &p.auxName); break;
            case TABLE_SKY:   ok = FillSky(ctx, e, &p.sky); break;
            case TABLE_WATER: ok = FillWater(ctx, e, &p.water); break;
            case TABLE_WIND:  FillWind(e, &p.wind); break;
        }
        if (!ok)
            return false;
        if (index)
            mask |= kSectionBit[t];
    }
    p.mask     = mask;
    record->tag = nullptr;
    return true;
}

//============================================================================
// Section readers
//============================================================================
static bool ReadTable (EnvImportContext * ctx, unsigned table) {
    unsigned count;
    if (!ReadTag(ctx, table) || !ReadCount(ctx, &count))
        return false;
    unsigned entry = kEntryBytes[table];
    if (table == TABLE_SKY && (ctx->version >> 16))
        ++entry;
    if (!Has(ctx, (u64)count * entry))
        return false;
    ctx->tables[table].data  = ctx->cur;
    ctx->tables[table].count = count;
    ctx->cur += (size_t)count * entry;
    return true;
}

// The names a failed fill leaves are the global record's and the chunk's,
// none of them referenced by the record: forget them rather than release.
static void ForgetNames (EnvParams * params) {
    params->cloud.texture        = nullptr;
    params->auxName              = nullptr;
    params->sky.sunTexture       = nullptr;
    params->water.patternTexture = nullptr;
    params->water.perturbTexture = nullptr;
    for (unsigned i = 0; i < ENV_SKY_TEXTURES; ++i)
        params->sky.texture[i] = nullptr;
}

static bool ReadGlobal (EnvImportContext * ctx) {
    if (!ReadTag(ctx, TAG_GLOBAL) || !Has(ctx, GLOBAL_ENTRY_BYTES))
        return false;
    EnvRecord * global = &ctx->env->global;
    EnvRecordReleaseNames(&global->params);
    ForgetNames(&global->params);
    global->params.light.sunAngle = (float)ctx->cur[INDEX_BLOCK_BYTES] * (TWO_PI / 256.0f);
    if (!EnvRecordFill(ctx, ctx->cur, global)) {
        ForgetNames(&global->params);
        return false;
    }
    EnvRecordAcquireNames(&global->params);
    global->params.mask = ENV_SECTION_ALL;
    ctx->global         = global;
    ctx->cur += GLOBAL_ENTRY_BYTES;
    return true;
}

static bool ReadLocals (EnvImportContext * ctx) {
    unsigned count;
    if (!ReadTag(ctx, TAG_LOCALS) || !ReadCount(ctx, &count))
        return false;
    // Room is reserved only for entries the body really holds.
    if (!Has(ctx, (u64)count * LOCAL_ENTRY_BYTES))
        return false;
    TArray<EnvRecord *> & locals = ctx->env->locals;
    locals.Resize(locals.Count() + count, locals.Count());
    for (unsigned i = 0; i < count; ++i) {
        EnvRecord * record = new EnvRecord;
        locals.Add(record);
        record->params = ctx->env->global.params;
        const u8 * e = ctx->cur;
        record->params.centerX       = (float)(i32)Read32(e + 16);
        record->params.centerY       = (float)(i32)Read32(e + 20);
        float inner                  = (float)Read32(e + 24);
        float outer                  = (float)Read32(e + 28);
        record->params.innerRadiusSq = inner * inner;
        record->params.outerRadiusSq = outer * outer;
        if (!EnvRecordFill(ctx, e, record)) {
            ForgetNames(&record->params);
            return false;
        }
        EnvRecordAcquireNames(&record->params);
        ctx->cur += LOCAL_ENTRY_BYTES;
    }
    return true;
}

static bool ReadTags (EnvImportContext * ctx) {
    unsigned count;
    if (!ReadTag(ctx, TAG_TAGS) || !ReadCount(ctx, &count))
        return false;
    if (!Has(ctx, (u64)count * TAG_ENTRY_BYTES))
        return false;
    Environment * env = ctx->env;
    ASSERT_TEXT(ctx->global, "context->envGlobal");
    for (unsigned i = 0; i < count; ++i, ctx->cur += TAG_ENTRY_BYTES) {
        u16 index = Read16(ctx->cur + 2);
        if (index != 0xFFFF && index >= env->locals.Count()) {
            LogPrint(LOG_ERROR, "Environment: tag %u names record %u of %u", Read16(ctx->cur), index, env->locals.Count());
            return false;
        }
        EnvTag * tag = new EnvTag;
        tag->id      = Read16(ctx->cur);
        tag->index   = index == 0xFFFF ? -1 : (int)index;
        tag->flags   = ctx->cur[4] & ENV_TAG_FADE_ONLY;
        env->tags.HashAdd(tag, HashDword(tag->id));
        EnvGetRecord(env, tag->index)->tag = tag;
    }
    return true;
}

static bool ReadPolygons (EnvImportContext * ctx) {
    if (!Has(ctx, 1) || *ctx->cur != TAG_POLYGON)
        return true;
    ++ctx->cur;
    unsigned count;
    if (!ReadCount(ctx, &count))
        return false;
    Environment * env = ctx->env;
    for (unsigned i = 0; i < count; ++i) {
        if (!Has(ctx, 3))
            return false;
        unsigned points = ctx->cur[0];
        unsigned index  = Read16(ctx->cur + 1);
        ctx->cur += 3;
        if (!Has(ctx, (u64)points * 8))
            return false;
        if (index >= env->locals.Count()) {
            LogPrint(LOG_ERROR, "Environment: polygon names record %u of %u", index, env->locals.Count());
            return false;
        }
        const u8 * p = ctx->cur;
        ctx->cur += (size_t)points * 8;
        // An entry without points would ask for the mean of nothing.
        if (!points)
            continue;
        for (unsigned k = 0; k < points; ++k) {
            if (!isfinite(ReadFloat(p + 8 * k)) || !isfinite(ReadFloat(p + 8 * k + 4))) {
                LogPrint(LOG_ERROR, "Environment: polygon of record %u has a point that is not finite", index);
                return false;
            }
        }
        EnvRecord * record = env->locals[index];
        for (unsigned k = 0; k < points; ++k)
            record->polygon.Add(Vec2{ReadFloat(p + 8 * k), ReadFloat(p + 8 * k + 4)});

        float sx = 0.0f, sy = 0.0f;
        for (const Vec2 & v : record->polygon) {
            sx += v.x;
            sy += v.y;
        }
        float n  = (float)record->polygon.Count();
        float cx = sx / n, cy = sy / n;
        float outer = 0.0f;
        for (const Vec2 & v : record->polygon) {
            float d2 = (v.x - cx) * (v.x - cx) + (v.y - cy) * (v.y - cy);
            if (d2 > outer)
                outer = d2;
        }
        record->params.centerX       = cx;
        record->params.centerY       = cy;
        record->params.outerRadiusSq = outer;
    }
    return true;
}

//============================================================================
// Import
//============================================================================
Environment * EnvImportData (unsigned bytes, const void * data, const wchar_t * deps) {
    EnvImportContext ctx;
    MemZero(ctx.tables, sizeof(ctx.tables));
    ctx.version = 0;
    ctx.global  = nullptr;
    ctx.cur     = (const u8 *)data;
    ctx.end     = ctx.cur + (data ? bytes : 0);
    for (const wchar_t * name = deps; name && *name; name += StrLen(name) + 1)
        ctx.names.Add(name);

    ctx.env = new Environment;
    bool ok = Has(&ctx, 4) && Read32(ctx.cur) == ENV_SIGNATURE && Has(&ctx, 8) && Read16(ctx.cur + 4) == ENV_VERSION;
    if (ok) {
        ctx.version = Read32(ctx.cur + 4);
        ctx.cur += 8;
        for (unsigned t = 0; ok && t < TABLES; ++t)
            ok = ReadTable(&ctx, t);
        ok = ok && ReadGlobal(&ctx) && ReadLocals(&ctx) && ReadTags(&ctx) && ReadPolygons(&ctx)
          && ReadTag(&ctx, ENV_END_TAG);
    }
    if (!ok) {
        LogPrint(LOG_ERROR, "Environment: the chunk does not import");
        delete ctx.env;
        return nullptr;
    }
    return ctx.env;
}
