// GlShaderCache: a device's GL shaders, compiled once per distinct bytecode, vertex shader key or texture-stage program.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx/DxShaderRecord.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/Gles3/GlApi.h"

struct GlContext;
struct GlShaderCache;

// A binding list is a sorted run of pairs {slot, register | register count << 16}: slots below
// GLSTATE_UNIFORM_COUNT are engine uniforms, GLSTATE_UNIFORM_COUNT + k is material constant k.

// core: whose graphics core numbers the material constants the binding lists name.
GlShaderCache * GlShaderCacheCreate (GlContext * context, const GrDdiUpcallDevice & core);
// Deletes every GL shader the cache made and the default program, then the cache.
void            GlShaderCacheDestroy (GlShaderCache * cache);

// The id of an equal record already held (one more reference), or of a private copy of this one.
u32    GlShaderCreate (GlShaderCache * cache, const DxShaderRecord * record);
// Drops one reference; the last frees the id for the next new record.
void   GlShaderRelease (GlShaderCache * cache, u32 id);

// The fragment shader of a pixel shader id, translated on first use with the masks of that use; the
// magenta default when the translation fails.
GLuint GlShaderGetPixel (GlShaderCache * cache, u32 pixelShaderId, u32 flipMask, u32 projMask,
                         const TArray<u32> ** bindings);
// The fragment shader built from a pass record's stage blocks, once per distinct input.
GLuint GlShaderGetTss (GlShaderCache * cache, u32 flipMask, u32 projMask, u32 lightWord, u32 passFlags, u32 count,
                       const u32 * words);
// The vertex shader of a precompiled vertex shader id, or, for vertexShaderId 0xFFFFFFFF, one generated
// from the light key, vertex format and generation words (made again with fewer lights and without haze
// while the driver refuses it; 0 when nothing compiles).
GLuint GlShaderGetVertex (GlShaderCache * cache, const TArray<u32> ** bindings, u32 vertexShaderId, u32 lightKey,
                          u32 vertexFormat, u32 texGenCount, const u32 * texGen, u32 boneCount);
// The position-only, magenta program that stands in for one that does not link.
GLuint GlShaderGetDefaultProgram (GlShaderCache * cache);
