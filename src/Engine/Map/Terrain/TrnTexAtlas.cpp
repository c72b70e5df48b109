// TrnTexAtlas: the one texture that holds every tile texture's full image for the near chunks, and its blank slot.
#include "Engine/Map/Terrain/TrnTile.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <string.h>

#define ATLAS_LEVELS    6
#define ATLAS_FLAGS     0x350u
#define SLOT_TEXELS     256u

void TrnTexAtlasInit (TrnTexAtlas * atlas) {
    ASSERT(atlas);
    memset(atlas, 0, sizeof(*atlas));
}

void TrnTexAtlasClear (TrnTexAtlas * atlas) {
    ASSERT(atlas);
    if (atlas->texture)
        HandleClose(atlas->texture);
    TrnTexAtlasInit(atlas);
}

static void TrnTexAtlasAdvance (TrnTexAtlas * atlas) {
    ASSERT_TEXT(atlas->m_advTilePos.x < atlas->m_tileDims.x, "m_advTilePos.x < m_tileDims.x");
    ASSERT_TEXT(atlas->m_advTilePos.y < atlas->m_tileDims.y, "m_advTilePos.y < m_tileDims.y");
    atlas->nextU += atlas->slotU;
    if (++atlas->m_advTilePos.x == atlas->m_tileDims.x) {
        atlas->m_advTilePos.x = 0;
        atlas->m_advTilePos.y++;
        atlas->nextU = 0.0f;
        atlas->nextV += atlas->slotV;
    }
}

static Coord2u SlotPos (const TrnTexAtlas * atlas) {
    return Coord2u{ SLOT_TEXELS * atlas->m_advTilePos.x, SLOT_TEXELS * atlas->m_advTilePos.y };
}

// Transparent mid grey: what a layer without a tile shows.
static void TrnTexAtlasBlank (TrnTexAtlas * atlas) {
    atlas->blankU       = atlas->nextU;
    atlas->blankV       = atlas->nextV;
    atlas->blankCentreU = atlas->nextU + 0.5f * atlas->slotU;
    atlas->blankCentreV = atlas->nextV + 0.5f * atlas->slotV;
    if (atlas->texture) {
        const Coord2u dims  = { HTILE_TEXEL_CX, HTILE_TEXEL_CY };
        void **       bits  = GrImageAlloc(GR_FORMAT_DXT3, dims, HTILE_LEVELS, nullptr);
        TrnDxt3Block  block = {};
        block.c0 = block.c1 = 0x8410;
        for (u32 level = 0; level < HTILE_LEVELS; ++level) {
            const unsigned count = ImgCalcFormatLevelSize(GR_FORMAT_DXT3, dims, level) / sizeof(block);
            for (unsigned i = 0; i < count; ++i)
                memcpy((u8 *)bits[level] + i * sizeof(block), &block, sizeof(block));
        }
        HGrTexture blank = GrTextureCreate(bits, GR_FORMAT_DXT3, dims, HTILE_LEVELS, GR_TEXTURE_BLIT_SOURCE);
        GrTextureBlt(atlas->texture, SlotPos(atlas), blank, Rect2u{ 0, 0, SLOT_TEXELS, SLOT_TEXELS }, 0, 0);
        HandleClose(blank);
        GrImageFree(bits);
    }
    TrnTexAtlasAdvance(atlas);
}

void TrnTexAtlasReset (TrnTexAtlas * atlas, unsigned count) {
    ASSERT_TEXT(count <= MAP_TILE_MAX_COUNT, "count <= MAP_TILE_MAX_COUNT");
    TrnTexAtlasClear(atlas);
    unsigned slots = 1, log2 = 0;
    while (slots < count + 1)
        slots <<= 1, ++log2;
    atlas->m_tileDims.y = 1u << (log2 / 2);
    atlas->m_tileDims.x = 1u << (log2 - log2 / 2);
    const float W = (float)(SLOT_TEXELS * atlas->m_tileDims.x), H = (float)(SLOT_TEXELS * atlas->m_tileDims.y);
    atlas->slotU  = 1.0f / (float)atlas->m_tileDims.x;
    atlas->slotV  = 1.0f / (float)atlas->m_tileDims.y;
    atlas->texelU = 1.0f / W;
    atlas->texelV = 1.0f / H;
    atlas->quadU  = 0.5f * atlas->slotU - 17.0f / W;
    atlas->quadV  = 0.5f * atlas->slotV - 17.0f / H;
    for (unsigned q = 0; q < 4; ++q) {
        atlas->quadOrigin[q][0] = (q & 1 ? 0.5f * atlas->slotU : 0.0f) + 8.5f / W;
        atlas->quadOrigin[q][1] = (q & 2 ? 0.5f * atlas->slotV : 0.0f) + 8.5f / H;
    }
    // Without an interactive context there is no device to draw with: the
    // layout stands for the blending, and no texture is made.
    if (PropIsInteractive())
        atlas->texture = GrTextureCreateEmpty(GR_FORMAT_DXT3,
                                              Coord2u{ SLOT_TEXELS * atlas->m_tileDims.x,
                                                       SLOT_TEXELS * atlas->m_tileDims.y },
                                              ATLAS_LEVELS, ATLAS_FLAGS);
    TrnTexAtlasBlank(atlas);
}

void TrnTexAtlasPlace (TrnTexAtlas * atlas, TrnTileTexture * record) {
    ASSERT(atlas && record);
    record->atlasU = atlas->nextU;
    record->atlasV = atlas->nextV;
    if (record->hiRes) {
        if (atlas->texture) {
            HGrTexture texture = GrTextureCreate(record->hiRes, GR_FORMAT_DXT3,
                                                 Coord2u{ HTILE_TEXEL_CX, HTILE_TEXEL_CY }, HTILE_LEVELS,
                                                 GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_BLIT_SOURCE);
            GrTextureCopy(atlas->texture, SlotPos(atlas), texture, 0);
            HandleClose(texture);
        }
        else {
            GrImageFree(record->hiRes);
        }
        record->hiRes = nullptr;
    }
    TrnTexAtlasAdvance(atlas);
}
