// Dx9ShaderCache: a Direct3D 9 device's shaders, once per distinct bytecode and once per vertex shader key, with their constant maps.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx/DxShaderRecord.h"
#include "Engine/Gr/GrDdiUpcall.h"

// A constant map is a sorted run of pairs {constant id, register | register count << 16}: ids below
// DX9_ENGINE_CONSTS are the engine's, DX9_ENGINE_CONSTS + k is material constant k.

// core: whose graphics core numbers the material constants the maps name.
DxShaderCache * Dx9ShaderCacheCreate (IDirect3DDevice9 * device, const GrDdiUpcallDevice & core);
// Releases every Direct3D shader the cache made, and the cache.
void            Dx9ShaderCacheFree (DxShaderCache * cache);

// The id of an equal record already held (one more reference), or of a private copy of this one.
u32  Dx9ShaderCacheAdd (DxShaderCache * cache, const DxShaderRecord * record);
// Drops one reference; the last frees the id for the next new record.
void Dx9ShaderCacheRelease (DxShaderCache * cache, u32 id);

// The pixel shader of an id, made on first use; null (logged once) when the device refuses it.
IDirect3DPixelShader9 *  Dx9ShaderCacheGetPixel (DxShaderCache * cache, u32 id, const TArray<u32> ** constMap);
// The vertex shader of a precompiled vertex shader id, or, for vertexShaderId 0xFFFFFFFF, one generated
// from the light key, vertex format and texture-coordinate generation words; each key is made once. A
// generated shader the device refuses is made again with fewer lights and then without haze. Null, with
// an Error line, when nothing the device accepts could be made; the draw skips the item then.
IDirect3DVertexShader9 * Dx9ShaderCacheGetVertex (DxShaderCache * cache, const TArray<u32> ** constMap,
                                                  u32 vertexShaderId, u32 lightKey, u32 vertexFormat,
                                                  u32 texGenCount, const u32 * texGen, u32 boneCount);
