// GrTexMod: changes to modifiable 2-D textures, applied at once when cheap and possible, else queued and spread over frames.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrTex.h"

class CIGrTexture2dData;

//============================================================================
// Public operations (textures made with GR_TEXTURE_ENABLE_MODIFICATION)
//============================================================================
// Colour adjustment of every level: brightness offset, contrast, hue angle, saturation, value.
void GrTextureAdjust (HGrTexture texture, float offset, float contrast, float hue, float saturation, float value);
// Copies srcRect of level srcLevel of the source (and the levels below it) to destPos of the destination.
void GrTextureBlt (HGrTexture dest, Coord2u destPos, HGrTexture source, const Rect2u & srcRect, u32 srcLevel,
                   u32 flags);
// The whole of level 0 of the source, clipped to both textures.
void GrTextureCopy (HGrTexture dest, Coord2u destPos, HGrTexture source, u32 flags);
// Drops the top level; markChanged makes the devices rebuild the texture.
void GrTextureRemoveLevel (HGrTexture texture, u32 markChanged);
// Stretches the lower (non-zero) or upper half of the alpha range to the full range.
void GrTextureUnpack (HGrTexture texture, u32 lowerHalf);
// Alpha (0 to 255) of a DXT5 texture at uv, after every pending change; levels past the last sample the last.
u32  GrTextureSampleAlpha (HGrTexture texture, Vec2 uv, u32 level);

// Non-zero: GR_TEXTURE_MOD_BUDGET units of immediate modifications per frame; zero: no limit.
void GrTextureSetModBudget (u32 enable);
u32  GrTextureGetModBudget ();
// A new frame: its units start at zero.
void GrTextureResetBudget ();
// Units spent in the current frame.
u32  GrTextureGetModUnitsUsed ();

//============================================================================
// For the 2-D texture data
//============================================================================
// Applies the data's queued records in order while they can run; force ignores the budget.
void ProcessModifications (CIGrTexture2dData * data, bool force);
// The frame's pass over every data with queued records.
void GrTexModUpdateFrame ();
// dest (new, no bits) becomes a copy of source: at once when source is complete, else queued.
void GrTexModCopy (CIGrTexture2dData * dest, CIGrTexture2dData * source);
// The last owner left: records nobody can see the result of are dropped.
void GrTexModDropUnneeded (CIGrTexture2dData * data);
// The data is being destroyed: every record still naming it goes.
void GrTexModDeleteAll (CIGrTexture2dData * data);
