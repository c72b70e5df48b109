// GrMatInt: the material objects that the material module and the material file module share.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"

class CIGrShader;
class CIGrTexture;

// The layer textures of a material (DDI kind 0), interned by the texture
// pointers; the back-ends pull its data ids through GrDdiGetMaterialData.
class CIGrTextureSet : public CGrIdObject {
public:
    CIGrTextureSet ();
    ~CIGrTextureSet () override;

    THashLink              m_link;
    TArray<CIGrTexture *>  m_texture;    // one reference each
    TArray<u32>            m_dataIds;    // the data id of each layer's texture
    u32                    m_cubeMask   = 0;
    u32                    m_generation = 0;
    u32                    m_ready      = 0;
};

// Interned by texture set, shader, flags and (unless the shader is built from
// material data) sort order.
class CIGrMaterial : public CRefObj {
public:
    ~CIGrMaterial () override;

    THashLink        m_link;
    CIGrTextureSet * m_textureSet = nullptr;  // one reference
    CIGrShader *     m_shader     = nullptr;  // one reference
    u32              m_flags      = 0;
    u32              m_bound      = 1;
    u32              m_sortOrder  = GR_SORT_DEFAULT;
    u32              m_valid      = 1;
};

// The texture set of these textures ("tex" asserted for each), with one
// reference for the caller; *renderTargetMask gets bit n for each render
// target texture.
CIGrTextureSet * IGrTextureSetCreate (unsigned count, const HGrTexture texture[], u32 * renderTargetMask);
CIGrTextureSet * IGrTextureSetCreateFromObjects (unsigned count, CIGrTexture * const texture[],
                                                 u32 * renderTargetMask);
void             IGrTextureSetRelease (CIGrTextureSet * set);

// Takes over one reference on each part and gives the interned material, with
// one reference for the caller.
CIGrMaterial * IGrMaterialIntern (CIGrTextureSet * textureSet, CIGrShader * shader, u32 flags, u32 sortOrder);
// The handle for a material, taking over the caller's reference.
HGrMaterial    IGrMaterialMakeHandle (CIGrMaterial * material);

// The shader flags that the material flags select (sortOrder: the create
// call's argument), and the sort group a create call settles on for a
// shader with those derived flags; a misused group is logged and mended.
u32 IGrMaterialShaderFlags (u32 flags, u32 sortOrder);
u32 IGrMaterialChooseSort (u32 sortOrder, u32 flags, u32 shaderFlags);

// Material file module: binds a material whose shader is built from material
// data, once; failure clears m_valid.
void IGrMaterialBind (CIGrMaterial * material);
