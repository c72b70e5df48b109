// GlShaderGenVertex: the OpenGL ES 3 back-end's generated vertex shaders, read from the graphics core's vertex format.
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"

#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrFvf.h"

bool GlShaderGenVertexBuild (TArray<u32> * tokens, TArray<u32> * constMap, u32 lightKey, u32 grFvf,
                             unsigned texGenCount, const u32 * texGen, unsigned boneCount) {
    // A packed frame stands for all three vectors, so it answers each of the
    // three questions as the separate flags do.
    VsFormat format;
    format.skinned     = (grFvf & (GR_FVF_POSITION | GR_FVF_GROUP)) == (GR_FVF_POSITION | GR_FVF_GROUP);
    format.normal      = (grFvf & (GR_FVF_NORMAL | GR_FVF_TANGENT_FRAME)) != 0;
    format.tangent     = (grFvf & (GR_FVF_TANGENT | GR_FVF_TANGENT_FRAME)) != 0;
    format.binormal    = (grFvf & (GR_FVF_BITANGENT | GR_FVF_TANGENT_FRAME)) != 0;
    format.packedFrame = (grFvf & GR_FVF_TANGENT_FRAME) != 0;
    format.color       = (grFvf & GR_FVF_DIFFUSE) != 0;
    // Sets are counted up to the highest one present: a gap still takes its
    // input register, as the Direct3D count would.
    format.texCount    = GR_FVF_TEXCOORD_COUNT(grFvf);
    return Dx9ShaderGenBuildFormat(tokens, constMap, lightKey, format, texGenCount, texGen, boneCount);
}
