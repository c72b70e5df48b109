// GrDyn: dynamic geometry (dynamic vertex sets and cloth) as the models and the renderer read it.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrId.h"

// Geometry whose shape changes from frame to frame (DDI kind 2, access key
// 'grgm' shared with the geometry sets). Its one bound follows its current
// shape; its groups say which world slots of the model move its vertices.
class CGrDynGeometry : public CGrIdObject {
public:
    CGrDynGeometry () : CGrIdObject(DDI_ID_DYNAMIC_VERTEX_SET) {}

    virtual const GrBound * GetBound () = 0;
    virtual u32             GetGroupCount () = 0;
    // Per group: an influence count n (1 to 4), then n world slot indices.
    virtual const u32 *     GetGroupInfluences () = 0;
    // One more than the largest world slot the groups reference.
    virtual u32             GetTransformCount () = 0;
    virtual u32             GetVertexCount () = 0;
    virtual u32             GetIndexCount () = 0;
    // The state word of upcall 10; bit GR_DYN_STATE_LIT lets the renderer light it.
    virtual u32             GetState () = 0;
};

enum : u32 {
    GR_DYN_STATE_LIT = 0x4,
};
