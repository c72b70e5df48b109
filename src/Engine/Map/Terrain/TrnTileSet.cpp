// TrnTileSet: the terrain's tile texture records by tile index and by name, and their colours.
#include "Engine/Map/Terrain/TrnTile.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"

#include <stddef.h>

TrnTileTexture::~TrnTileTexture () {
    if (loRes)
        GrImageFree(loRes);
    if (hiRes)
        GrImageFree(hiRes);
    MemFree(name);
}

static TrnTileTexture * NewRecord (const wchar_t * name) {
    TrnTileTexture * record = new TrnTileTexture;
    record->name   = StrDup(name);
    record->loRes  = nullptr;
    record->hiRes  = nullptr;
    record->atlasU = record->atlasV = 0.0f;
    record->color  = 0xFFFF;
    return record;
}

TrnTileTexture * TrnTileTextureCreate (const wchar_t * name, HFile file) {
    ASSERT(name);
    TrnTileTexture * record = NewRecord(name);
    if (!TrnTexFileLoad(record, file)) {
        wchar_t * shown = FileDisplayName(name);
        LogPrint(LOG_ERROR, "Terrain texture '%S' failed to load.Solid texture substituted.", shown);
        MemFree(shown);
    }
    return record;
}

TrnTileTexture * TrnTileTextureCreateSolid () {
    TrnTileTexture * record = NewRecord(L"SolidWhite");
    TrnTexFileSolid(record);
    return record;
}

void TrnTileSetInit (TrnTileSet * set) {
    ASSERT(set);
    TrnTexAtlasInit(&set->atlas);
    set->records.SetChunk(64);
    set->records.SetCountExact(0);
    set->byName.SetLinkOffset((u32)offsetof(TrnTileTexture, m_link));
    set->byName.HashSetSlotCount(8);
    set->solid = nullptr;
}

void TrnTileSetClear (TrnTileSet * set) {
    ASSERT(set);
    while (TrnTileTexture * record = set->byName.Head()) {
        set->byName.HashRemove(record);
        delete record;
    }
    set->byName.HashClear();
    set->byName.HashSetSlotCount(8);
    set->records.Free();
    delete set->solid;
    set->solid = nullptr;
    TrnTexAtlasClear(&set->atlas);
}

const TrnTileTexture * TrnTileSetGet (const TrnTileSet * set, unsigned index) {
    ASSERT(set);
    if (index < set->records.Count() && set->records[index])
        return set->records[index];
    ASSERT(set->solid);
    return set->solid;
}

void TrnTileSetLoad (TrnTexState * state, unsigned count, const wchar_t * const * names) {
    ASSERT(state && (names || !count));
    TrnTileSet * set = &state->tileSet;
    if (count > MAP_TILE_MAX_COUNT) {
        LogPrint(LOG_ERROR, "TrnTile: %u tile textures named, the first %u are loaded", count, MAP_TILE_MAX_COUNT);
        count = MAP_TILE_MAX_COUNT;
    }
    // A second load starts from an empty set: the atlas of the first is
    // gone, and with it the full images its records handed over.
    if (set->records.Count() || set->solid)
        TrnTileSetClear(set);
    set->solid = TrnTileTextureCreateSolid();

    // Every file is asked for before the first is read, so that they arrive
    // together; a name listed again shares the first one's record.
    HFile files[MAP_TILE_MAX_COUNT];
    for (unsigned i = 0; i < count; ++i) {
        files[i] = nullptr;
        bool again = false;
        for (unsigned j = 0; j < i && !again; ++j)
            again = !StrCmpI(names[i], names[j]);
        if (!again)
            files[i] = FileOpen(names[i], FILE_OPEN_READ, nullptr);
    }

    set->records.SetCount(count);
    // An empty list still places its white record: the atlas needs a slot
    // for it beside the blank one.
    TrnTexAtlasReset(&set->atlas, count ? count : 1);
    if (!count) {
        set->records.SetCount(1);
        TrnTileTexture * record = TrnTileTextureCreateSolid();
        set->byName.HashAdd(record, StrHashI(record->name));
        set->records[0] = record;
        TrnTexAtlasPlace(&set->atlas, record);
    }
    state->tileColors.SetCountExact(count);

    for (unsigned i = 0; i < count; ++i) {
        TrnTileTexture * record = set->byName.HashFindStrI(names[i]);
        if (!record) {
            record = TrnTileTextureCreate(names[i], files[i]);
            set->byName.HashAdd(record, StrHashI(record->name));
            TrnTexAtlasPlace(&set->atlas, record);
        }
        set->records[i]      = record;
        state->tileColors[i] = record->color;
    }
    for (unsigned i = 0; i < count; ++i)
        if (files[i])
            HandleClose(files[i]);
}

const u16 * TrnTexGetTileColors (TrnTerrain * terrain, unsigned * count) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    ASSERT(count);
    *count = terrain->texturing.tileColors.Count();
    return terrain->texturing.tileColors.Data();
}
