// GlShaderCache: a device's GL shaders, compiled once per distinct bytecode, vertex shader key or texture-stage program.
// LEAST STAND-IN: the cache holds nothing yet.
#include "Engine/Gr/Gles3/GlShaderCache.h"

GlShaderCache * GlShaderCacheCreate (GlContext *) {
    return nullptr;
}
void   GlShaderCacheDestroy (GlShaderCache *) {}
u32    GlShaderCreate (GlShaderCache *, const DxShaderRecord *) {
    return 0xFFFFFFFF;
}
void   GlShaderRelease (GlShaderCache *, u32) {}
GLuint GlShaderGetPixel (GlShaderCache *, u32, u32, u32, const TArray<u32> ** bindings) {
    *bindings = nullptr;
    return 0;
}
GLuint GlShaderGetTss (GlShaderCache *, u32, u32, u32, u32, u32, const u32 *) {
    return 0;
}
GLuint GlShaderGetVertex (GlShaderCache *, const TArray<u32> ** bindings, u32, u32, u32, u32, const u32 *, u32) {
    *bindings = nullptr;
    return 0;
}
GLuint GlShaderGetDefaultProgram (GlShaderCache *) {
    return 0;
}
