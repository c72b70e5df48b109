// CtlLayout: layout nodes, a flat pre-order list of rows, columns, child frames and spaces that measures and places
// the children of one frame, each node docked into what its group has left.
#include "Engine/Controls/Ctl.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <math.h>
#include <new>

namespace Ui {

// An available 0 and a maximum of 0 stand for this.
static const float kUnbounded = 100000.0f;

// One pool for the nodes of every layout: windows build their lists once and keep them. Its blocks go back to
// the heap when the last node is returned.
static Pool     s_nodePool;
static unsigned s_liveNodes;

//============================================================================
// Nodes
//============================================================================
void CLayout::SizeNode::SetDims (const Vec2 & dims, u32 dimsType) {
    u8 keep = m_dimsFlags & DIMS_KEEP_SPACE;
    switch (dimsType) {
        case DIMS_TYPE_MAX:
            m_dims      = { dims.x ? dims.x : kUnbounded, dims.y ? dims.y : kUnbounded };
            m_dimsFlags = keep | DIMS_MAX;
            break;
        case DIMS_TYPE_MIN:
            m_dims      = dims;
            m_dimsFlags = keep | DIMS_MIN;
            break;
        case DIMS_TYPE_EXACT:
            m_dims      = dims;
            m_dimsFlags = keep | DIMS_EXACT;
            break;
        DEFAULT_FATAL(dimsType);
    }
}

void CLayout::SizeNode::SetMargins (const FrameRectF & margins) {
    m_margins[0] = margins.x0;
    m_margins[1] = margins.y0;
    m_margins[2] = margins.x1;
    m_margins[3] = margins.y1;
}

void CLayout::SizeNode::SetKeepSpace (bool keep) {
    if (keep)
        m_dimsFlags |= DIMS_KEEP_SPACE;
    else
        m_dimsFlags &= (u8)~DIMS_KEEP_SPACE;
}

//============================================================================
// Flag words
//============================================================================
static u32 PlacementFlags (u32 hPlace, u32 vPlace, bool stack) {
    u32 flags = 0;
    switch (hPlace) {
        case 0: flags |= CLayout::LEFT; break;
        case 1: flags |= CLayout::CENTER; break;
        case 2: flags |= CLayout::RIGHT; break;
        case 3: flags |= CLayout::FILL_H; break;
        DEFAULT_FATAL(hPlace);
    }
    switch (vPlace) {
        case 0: flags |= CLayout::TOP; break;
        case 1: flags |= CLayout::CENTER; break;
        case 2: flags |= CLayout::BOTTOM; break;
        case 3: flags |= CLayout::FILL_V; break;
        DEFAULT_FATAL(vPlace);
    }
    if (stack && hPlace != 1)
        flags |= CLayout::STACK_H;
    if (stack && vPlace != 1)
        flags |= CLayout::STACK_V;
    return flags;
}

static void CheckFlags (u32 f) {
    ASSERT(f & CLayout::HORIZONTAL_MASK);
    ASSERT(f & CLayout::VERTICAL_MASK);
    ASSERT(!((f & CLayout::LEFT) && (f & CLayout::RIGHT)));
    ASSERT(!((f & CLayout::BOTTOM) && (f & CLayout::TOP)));
    ASSERT(!((f & CLayout::FILL_H) && (f & (CLayout::LEFT | CLayout::RIGHT))));
    ASSERT(!((f & CLayout::FILL_V) && (f & (CLayout::BOTTOM | CLayout::TOP))));
}

//============================================================================
// Building
//============================================================================
// A space node insets the free rect through the margins placement, which reads the same edge bits.
static_assert(CLayout::BOTTOM == FRAME_MARGINS_BOTTOM && CLayout::LEFT == FRAME_MARGINS_LEFT &&
                  CLayout::RIGHT == FRAME_MARGINS_RIGHT && CLayout::TOP == FRAME_MARGINS_TOP,
              "the layout's edges are the margins' edges");

CLayout::CLayout () : m_frameId(0), m_nodes(64) {}

CLayout::~CLayout () {
    Clear();
    m_nodes.Free();
}

u32 CLayout::FilterAxis (u32 flags) const {
    if (!(flags & STACK_H))
        flags &= ~(u32)HORIZONTAL_MASK;
    if (!(flags & STACK_V))
        flags &= ~(u32)VERTICAL_MASK;
    return flags;
}

void CLayout::SetFrame (FrameId frameId) {
    m_frameId = frameId;
}

CLayout::SizeNode * CLayout::AddNode (u32 type, u32 flags) {
    void *     memory = PoolAlloc(&s_nodePool, sizeof(SizeNode), __FILE__);
    SizeNode * node   = new (memory) SizeNode();
    ++s_liveNodes;
    node->m_childCode   = 0;
    node->m_dims        = { INFINITY, INFINITY };
    node->m_dimsFlags   = 0;
    node->m_margins[0]  = node->m_margins[1] = node->m_margins[2] = node->m_margins[3] = 0;
    node->m_marginFlags = flags;
    node->m_nodeType    = type;
    m_nodes.Add(node);
    return node;
}

CLayout::SizeNode * CLayout::BeginRow (u32 hPlace, u32 vPlace, bool stack) {
    u32 flags = PlacementFlags(hPlace, vPlace, stack);
    CheckFlags(flags);
    SizeNode * node = AddNode(CODE_COLUMN, flags);
    node->SetDims({ 0, 0 }, DIMS_TYPE_MAX);
    return node;
}

CLayout::SizeNode * CLayout::BeginColumn (u32 hPlace, u32 vPlace, bool stack) {
    u32 flags = PlacementFlags(hPlace, vPlace, stack);
    CheckFlags(flags);
    SizeNode * node = AddNode(CODE_ROW, flags);
    node->SetDims({ 0, 0 }, DIMS_TYPE_MAX);
    return node;
}

CLayout::SizeNode * CLayout::AddFrame (i32 childCode, u32 hPlace, u32 vPlace, bool stack) {
    ASSERT_TEXT(m_nodes.Count() != 0, "m_nodes.Count() != 0");
    u32 flags = PlacementFlags(hPlace, vPlace, stack);
    CheckFlags(flags);
    SizeNode * node    = AddNode(CODE_FRAME, flags);
    node->m_childCode = childCode;
    node->SetDims({ 0, 0 }, DIMS_TYPE_MAX);
    return node;
}

CLayout::SizeNode * CLayout::AddSpace (float size, u32 hPlace, u32 vPlace) {
    ASSERT_TEXT(m_nodes.Count() != 0, "m_nodes.Count() != 0");
    u32 flags = PlacementFlags(hPlace, vPlace, true);
    ASSERT(flags);
    ASSERT(!(flags & (FILL_H | FILL_V)));
    CheckFlags(flags);
    SizeNode * node = AddNode(CODE_SPACE, flags);
    node->m_size    = size;
    return node;
}

void CLayout::End () {
    ASSERT_TEXT(m_nodes.Count() != 0, "m_nodes.Count() != 0");
    m_nodes.Add(nullptr);
}

void CLayout::Clear () {
    for (SizeNode * node : m_nodes) {
        if (node) {
            node->~SizeNode();
            PoolFree(&s_nodePool, node);
            ASSERT(s_liveNodes);
            if (!--s_liveNodes)
                PoolFreeAll(&s_nodePool);
        }
    }
    m_nodes.Clear();
}

//============================================================================
// Measuring and arranging
//============================================================================
bool CLayout::IsPresent (const SizeNode * node) const {
    if (node->m_nodeType != CODE_FRAME)
        return true;
    FrameId child = FrameGetChild(m_frameId, node->m_childCode);
    return child && ((node->m_dimsFlags & DIMS_KEEP_SPACE) || FrameIsShown(child));
}

// The bits 0x80 and 0x100 count only where they are the parent's axis.
static u32 OnAxis (u32 flags, u32 axis) {
    return flags & ~((u32)(CLayout::STACK_H | CLayout::STACK_V) & ~axis);
}

Vec2 CLayout::MeasureNode (unsigned * index, const Vec2 & avail, u32 axis) {
    ASSERT_TEXT(*index < m_nodes.Count(), "node == NULL");
    const SizeNode * node = m_nodes[*index];
    ASSERT(node);
    const float * m     = node->m_margins;
    Vec2          local = avail;
    if (node->m_dimsFlags & DIMS_MAX)
        local = { fminf(avail.x, node->m_dims.x), fminf(avail.y, node->m_dims.y) };
    bool skipQuery = false;
    if (node->m_dimsFlags & DIMS_EXACT) {
        if (node->m_dims.x && node->m_dims.y)
            skipQuery = true;
        else if (node->m_dims.x)
            local.x = node->m_dims.x;
        else if (node->m_dims.y)
            local.y = node->m_dims.y;
    }
    local = { fmaxf(0, local.x - (m[0] + m[2])), fmaxf(0, local.y - (m[1] + m[3])) };

    bool present = IsPresent(node);
    Vec2 result { 0, 0 };
    switch (node->m_nodeType) {
        case CODE_FRAME:
            if (!skipQuery && present)
                FrameMeasure(FrameGetChild(m_frameId, node->m_childCode), local, &result);
            break;
        case CODE_SPACE: {
            ASSERT(!skipQuery);
            u32 f = FilterAxis(OnAxis(node->m_marginFlags, axis));
            if (f & (LEFT | RIGHT))
                result.x = node->m_size;
            else if (f & (BOTTOM | TOP))
                result.y = node->m_size;
            break;
        }
        case CODE_COLUMN:
        case CODE_ROW: {
            bool row       = node->m_nodeType == CODE_ROW;
            u32  childAxis = row ? STACK_H : STACK_V;
            for (++*index;; ++*index) {
                ASSERT_TEXT(*index < m_nodes.Count(), "node == NULL");
                const SizeNode * childNode = m_nodes[*index];
                if (!childNode)
                    break;
                Vec2 child = MeasureNode(index, local, childAxis);
                child      = { fminf(child.x, local.x), fminf(child.y, local.y) };
                if (skipQuery)
                    continue;
                bool stacks = (childNode->m_marginFlags & (STACK_H | STACK_V)) != 0;
                if (row) {
                    if (stacks) {
                        result.x += child.x;
                        local.x -= child.x;
                        ASSERT_TEXT(local.x >= 0.0f, "localMaxDims.x >= 0.0f");
                    }
                    result.y = fmaxf(result.y, child.y);
                }
                else {
                    result.x = fmaxf(result.x, child.x);
                    if (stacks) {
                        result.y += child.y;
                        local.y -= child.y;
                        ASSERT_TEXT(local.y >= 0.0f, "localMaxDims.y >= 0.0f");
                    }
                }
            }
            break;
        }
        DEFAULT_FATAL(node->m_nodeType);
    }
    if (present) {
        if (node->m_dimsFlags & DIMS_EXACT) {
            if (node->m_dims.x)
                result.x = node->m_dims.x;
            if (node->m_dims.y)
                result.y = node->m_dims.y;
        }
        else if (node->m_dimsFlags & DIMS_MIN) {
            result.x = fmaxf(result.x, node->m_dims.x);
            result.y = fmaxf(result.y, node->m_dims.y);
        }
        result.x += m[0] + m[2];
        result.y += m[1] + m[3];
    }
    if (!local.x)
        result.x = avail.x;
    if (!local.y)
        result.y = avail.y;
    return result;
}

void CLayout::ArrangeNode (unsigned * index, FrameRectF * rectInOut, u32 axis) {
    FrameRectF & rect = *rectInOut;
    ASSERT(rect.x1 >= rect.x0 && rect.y1 >= rect.y0);
    ASSERT(*index < m_nodes.Count());
    const SizeNode * node = m_nodes[*index];
    ASSERT(node);
    const float * m     = node->m_margins;
    u32           flags = node->m_marginFlags;
    u32           f     = (flags & ~(u32)(STACK_H | STACK_V)) == CENTER ? (u32)CENTER : OnAxis(flags, axis);

    Vec2 maxDims { rect.x1 - rect.x0, rect.y1 - rect.y0 };
    if (node->m_dimsFlags & DIMS_MAX)
        maxDims = { fminf(maxDims.x, node->m_dims.x), fminf(maxDims.y, node->m_dims.y) };

    const FrameRectF entry   = rect;
    bool             present = IsPresent(node);
    if (present) {
        if (f & LEFT)
            rect.x0 = fminf(rect.x0 + m[0], rect.x1);
        else if (f & RIGHT)
            rect.x1 = fmaxf(rect.x1 - m[2], rect.x0);
        else if (f & (FILL_H | CENTER)) {
            rect.x0 = fminf(rect.x0 + m[0], rect.x1);
            rect.x1 = fmaxf(rect.x1 - m[2], rect.x0);
        }
        if (f & BOTTOM)
            rect.y0 = fminf(rect.y0 + m[1], rect.y1);
        else if (f & TOP)
            rect.y1 = fmaxf(rect.y1 - m[3], rect.y0);
        else if (f & (FILL_V | CENTER)) {
            rect.y0 = fminf(rect.y0 + m[1], rect.y1);
            rect.y1 = fmaxf(rect.y1 - m[3], rect.y0);
        }
    }

    switch (node->m_nodeType) {
        case CODE_COLUMN:
        case CODE_ROW: {
            bool     row       = node->m_nodeType == CODE_ROW;
            u32      childAxis = row ? STACK_H : STACK_V;
            unsigned at        = *index;
            Vec2     size      = MeasureNode(&at, maxDims, axis);
            float    w         = fmaxf(0, size.x - (m[0] + m[2]));
            float    h         = fmaxf(0, size.y - (m[1] + m[3]));
            w                  = fminf(w, rect.x1 - rect.x0);
            h                  = fminf(h, rect.y1 - rect.y0);
            FrameRectF group   = rect;
            if (f & BOTTOM)
                group.y1 = rect.y0 + h;
            else if (f & TOP)
                group.y0 = rect.y1 - h;
            else if ((f & CENTER) && !(f & FILL_V)) {
                group.y0 = rect.y0 + (rect.y1 - rect.y0 - h) * 0.5f;
                group.y1 = group.y0 + h;
            }
            if (f & LEFT)
                group.x1 = rect.x0 + w;
            else if (f & RIGHT)
                group.x0 = rect.x1 - w;
            else if ((f & CENTER) && !(f & FILL_H)) {
                group.x0 = rect.x0 + (rect.x1 - rect.x0 - w) * 0.5f;
                group.x1 = group.x0 + w;
            }
            for (++*index;; ++*index) {
                ASSERT_TEXT(*index < m_nodes.Count(), "node == NULL");
                const SizeNode * child = m_nodes[*index];
                if (!child)
                    break;
                if (row)
                    ASSERT(child->m_marginFlags & HORIZONTAL_MASK);
                else
                    ASSERT(child->m_marginFlags & VERTICAL_MASK);
                ArrangeNode(index, &group, childAxis);
            }
            if (f & STACK_V) {
                if (f & BOTTOM)
                    rect.y0 = fminf(rect.y0 + h, rect.y1);
                else if (f & TOP)
                    rect.y1 = fmaxf(rect.y1 - h, rect.y0);
            }
            else if (f & STACK_H) {
                if (f & LEFT)
                    rect.x0 = fminf(rect.x0 + w, rect.x1);
                else if (f & RIGHT)
                    rect.x1 = fmaxf(rect.x1 - w, rect.x0);
            }
            break;
        }
        case CODE_FRAME: {
            if (!present)
                break;
            FrameMarginsParams params = {};
            if (node->m_dims.x) {
                if ((node->m_dimsFlags & DIMS_EXACT) && !(f & FILL_H)) {
                    params.inputMask |= 0x1;
                    params.width = node->m_dims.x;
                }
                else if (node->m_dimsFlags & DIMS_MIN) {
                    params.inputMask |= 0x4;
                    params.width = node->m_dims.x;
                }
                else {
                    params.inputMask |= 0x2;
                    params.width = fmaxf(node->m_dims.x - m[0] - m[2], 0);
                }
            }
            if (node->m_dims.y) {
                if ((node->m_dimsFlags & DIMS_EXACT) && !(f & FILL_V)) {
                    params.inputMask |= 0x8;
                    params.height = node->m_dims.y;
                }
                else if (node->m_dimsFlags & DIMS_MIN) {
                    params.inputMask |= 0x20;
                    params.height = node->m_dims.y;
                }
                else {
                    params.inputMask |= 0x10;
                    params.height = fmaxf(node->m_dims.y - m[1] - m[3], 0);
                }
            }
            FrameMarginsPlace(FrameGetChild(m_frameId, node->m_childCode), f, &rect, &params);
            break;
        }
        case CODE_SPACE: {
            u32 g = FilterAxis(f);
            if (g & (BOTTOM | LEFT | RIGHT | TOP))
                FrameMarginsInset(&rect, node->m_size, g);
            break;
        }
        DEFAULT_FATAL(node->m_nodeType);
    }

    if (present) {
        if (f & STACK_H) {
            if (f & LEFT)
                rect.x0 = fminf(rect.x0 + m[2], rect.x1);
            else if (f & RIGHT)
                rect.x1 = fmaxf(rect.x1 - m[0], rect.x0);
        }
        else if (m[0] || m[2]) {
            rect.x0 = entry.x0;
            rect.x1 = entry.x1;
        }
        if (f & STACK_V) {
            if (f & BOTTOM)
                rect.y0 = fminf(rect.y0 + m[3], rect.y1);
            else if (f & TOP)
                rect.y1 = fmaxf(rect.y1 - m[1], rect.y0);
        }
        else if (m[1] || m[3]) {
            rect.y0 = entry.y0;
            rect.y1 = entry.y1;
        }
    }
    ASSERT_TEXT(rect.x1 >= rect.x0 && rect.y1 >= rect.y0, "MathRectIsValid(localMargins)");
}

void CLayout::Arrange (const FrameRectF & rect) {
    if (!m_nodes.Count())
        return;
    ASSERT(m_frameId);
    FrameRectF free  = rect;
    unsigned   index = 0;
    ArrangeNode(&index, &free, STACK_V);
    ASSERT_TEXT(index == m_nodes.Count() - 1, "index == m_nodes.Count() - 1");
    ASSERT_TEXT(*m_nodes.Top() == nullptr, "*m_nodes.Top() == NULL");
}

void CLayout::Measure (Vec2 * dims, const Vec2 & available) {
    ASSERT(dims);
    *dims = { 0, 0 };
    if (!m_nodes.Count())
        return;
    ASSERT(m_frameId);
    Vec2     avail { available.x ? available.x : kUnbounded, available.y ? available.y : kUnbounded };
    unsigned index = 0;
    *dims          = MeasureNode(&index, avail, STACK_V);
    ASSERT_TEXT(index == m_nodes.Count() - 1, "index == m_nodes.Count() - 1");
    ASSERT_TEXT(*m_nodes.Top() == nullptr, "*m_nodes.Top() == NULL");
}

}   // namespace Ui
