// Dx9TexBudget: keeps the textures a frame touches within the adapter's video memory by moving managed
// textures' level of detail.
#include "Engine/Gr/Dx9/Dx9Tex.h"

#include "Engine/Gr/GrTex.h"

#include <algorithm>

enum {
    TEX_BUDGET_MAX_REDUCE     = 4,          // reductions act at once, but never on more than this per frame
    TEX_BUDGET_RESTORE_FRAMES = 600,        // quiet frames after a reduction before any level comes back
    TEX_BUDGET_HEADROOM       = 0x100000,   // restoring needs this much room, so that it does not flip back
};

// Used this frame, allowed to change and held by Direct3D's managed pool.
static bool TexBudgetIsCandidate (const DxContext * context, const CDx9Texture * tex) {
    return tex->m_lastFrame == context->frameNumber
           && !(tex->m_flags & (GR_TEXTURE_FULL_DETAIL | GR_TEXTURE_NO_MIP_LEVELS)) && tex->m_pool == D3DPOOL_MANAGED;
}

// The most detailed first; among equals the texture drawn only far away (largest value) gives way first.
static bool TexBudgetReduceBefore (const CDx9Texture * a, const CDx9Texture * b) {
    if (a->m_lod != b->m_lod)
        return a->m_lod < b->m_lod;
    return a->m_minValue > b->m_minValue;
}

// The most reduced first; among equals the texture drawn nearest (smallest value) comes back first.
static bool TexBudgetRestoreBefore (const CDx9Texture * a, const CDx9Texture * b) {
    if (a->m_lod != b->m_lod)
        return a->m_lod > b->m_lod;
    return a->m_minValue < b->m_minValue;
}

void Dx9TexBudget (DxContext * context, u32 frameBytes) {
    i64 budget  = context->videoMemoryAtReset;
    i64 surface = frameBytes;
    if (!budget || surface * 8 >= budget * 7)
        return;
    if (context->texList.LinkOffset() == LINK_OFFSET_UNINIT)
        return;
    i64                     total = surface + context->frameTextureBytes;
    TArray<CDx9Texture *> & list  = context->texBudgetList;
    list.Clear();

    if (total > budget) {
        context->texLastReduceFrame = context->frameNumber;
        for (CDx9Texture * tex = (CDx9Texture *)context->texList.Head(); tex;
             tex = (CDx9Texture *)context->texList.Next(tex)) {
            if (TexBudgetIsCandidate(context, tex) && tex->m_lod + 1 < tex->m_levels)
                list.Add(tex);
        }
        std::sort(list.Data(), list.Data() + list.Count(), TexBudgetReduceBefore);
        u32 reduced = 0;
        for (u32 i = 0; i < list.Count() && total > budget && reduced < TEX_BUDGET_MAX_REDUCE; ++i) {
            CDx9Texture * tex      = list[i];
            u32           oldBytes = tex->m_bytes;
            if (!Dx9TexSetLod(tex, tex->m_lod + 1))
                continue;
            total += (i64)tex->m_bytes - oldBytes;
            ++reduced;
        }
    } else if (context->texReducedCount
               && context->frameNumber - context->texLastReduceFrame > TEX_BUDGET_RESTORE_FRAMES
               && total < budget - TEX_BUDGET_HEADROOM) {
        for (CDx9Texture * tex = (CDx9Texture *)context->texList.Head(); tex;
             tex = (CDx9Texture *)context->texList.Next(tex)) {
            if (TexBudgetIsCandidate(context, tex) && tex->m_lod > context->texMipSkip)
                list.Add(tex);
        }
        std::sort(list.Data(), list.Data() + list.Count(), TexBudgetRestoreBefore);
        bool restored = false;
        for (u32 i = 0; i < list.Count() && total < budget - TEX_BUDGET_HEADROOM && !restored; ++i) {
            CDx9Texture * tex   = list[i];
            i64           after = total - tex->m_bytes + Dx9TexEstimate(tex, tex->m_lod - 1);
            if (after < budget - TEX_BUDGET_HEADROOM && Dx9TexSetLod(tex, tex->m_lod - 1)) {
                total    = after;
                restored = true;
            }
        }
    }
    list.Clear();
}
