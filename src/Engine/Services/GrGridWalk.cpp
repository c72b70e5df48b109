// GrGridWalk: walks, cell by cell and in order, the cells of a grid that a segment or a ray crosses.
#include "Engine/Services/GrGridWalk.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

CGridWalker::CGridWalker ()
    : m_bounded(0), m_param(0.0), m_maxParam(0.0) {
    for (unsigned i = 0; i < 4; ++i) {
        m_limits[i] = 0;
        m_rect[i]   = 0.0f;
    }
    for (unsigned i = 0; i < 2; ++i) {
        m_dims[i]     = 0;
        m_pos[i]      = 0.0f;
        m_dir[i]      = 0.0f;
        m_cell[i]     = 0;
        m_cellSize[i] = 0.0f;
        m_origin[i]   = 0.0;
        m_delta[i]    = 0.0;
    }
}

void CGridWalker::Init (const float rect[4], const u32 dims[2]) {
    ASSERT(dims[0] && dims[1]);
    m_bounded = 0;
    for (unsigned i = 0; i < 4; ++i)
        m_rect[i] = rect[i];
    m_dims[0]     = dims[0];
    m_dims[1]     = dims[1];
    m_cellSize[0] = (rect[2] - rect[0]) / (float)dims[0];
    m_cellSize[1] = (rect[3] - rect[1]) / (float)dims[1];
}

double CGridWalker::LineX (u32 column) const {
    return (double)m_rect[0] + (double)column * (double)m_cellSize[0];
}

double CGridWalker::LineY (u32 row) const {
    return (double)m_rect[3] - (double)row * (double)m_cellSize[1];
}

float CGridWalker::GetRemaining () const {
    if (m_maxParam == INFINITY)
        return INFINITY;
    double length = sqrt(m_delta[0] * m_delta[0] + m_delta[1] * m_delta[1]);
    return (float)((m_maxParam - m_param) * length);
}

bool CGridWalker::Inside () const {
    if (m_bounded)
        return m_cell[0] >= m_limits[0] && m_cell[0] < m_limits[2] && m_cell[1] >= m_limits[1] && m_cell[1] < m_limits[3];
    return m_cell[0] < m_dims[0] && m_cell[1] < m_dims[1];
}

bool CGridWalker::BeginLine (const float a[2], const float b[2]) {
    m_bounded   = 0;
    m_origin[0] = a[0];
    m_origin[1] = a[1];
    m_delta[0]  = (double)b[0] - (double)a[0];
    m_delta[1]  = (double)b[1] - (double)a[1];
    m_param     = 0.0;
    double length = sqrt(m_delta[0] * m_delta[0] + m_delta[1] * m_delta[1]);
    if (length == 0.0) {
        m_dir[0] = m_dir[1] = 0.0f;
        m_maxParam          = 0.0;
    }
    else {
        m_dir[0]   = (float)(m_delta[0] / length);
        m_dir[1]   = (float)(m_delta[1] / length);
        m_maxParam = 1.0;
    }
    m_pos[0] = a[0];
    m_pos[1] = a[1];
    return Locate();
}

static double ClampCell (double value, u32 dim) {
    if (!(value > 0.0))
        return 0.0;
    return value > (double)dim ? (double)dim : value;
}

bool CGridWalker::BeginRect (const float a[2], const float direction[2], const float rect[4]) {
    m_bounded   = 1;
    m_origin[0] = a[0];
    m_origin[1] = a[1];
    m_delta[0]  = direction[0];
    m_delta[1]  = direction[1];
    m_dir[0]    = direction[0];
    m_dir[1]    = direction[1];
    m_param     = 0.0;
    m_maxParam  = INFINITY;
    m_pos[0]    = a[0];
    m_pos[1]    = a[1];

    // A rectangle beside the grid gives limits of its edge; clamping keeps
    // them unsigned and empty rather than wrapping round.
    double minX = rect[0] > m_rect[0] ? rect[0] : m_rect[0];
    double maxY = rect[3] < m_rect[3] ? rect[3] : m_rect[3];
    double maxX = rect[2] < m_rect[2] ? rect[2] : m_rect[2];
    double minY = rect[1] > m_rect[1] ? rect[1] : m_rect[1];
    m_limits[0] = (u32)ClampCell(floor((minX - m_rect[0]) / m_cellSize[0]), m_dims[0]);
    m_limits[1] = (u32)ClampCell(floor((m_rect[3] - maxY) / m_cellSize[1]), m_dims[1]);
    m_limits[2] = (u32)ClampCell(ceil((maxX - m_rect[0]) / m_cellSize[0]), m_dims[0]);
    m_limits[3] = (u32)ClampCell(ceil((m_rect[3] - minY) / m_cellSize[1]), m_dims[1]);
    return Locate();
}

bool CGridWalker::Locate () {
    double x = m_pos[0];
    double y = m_pos[1];
    bool inside = x >= m_rect[0] && x < m_rect[2] && y >= m_rect[1] && y < m_rect[3];
    if (!inside && m_delta[0] == 0.0 && m_delta[1] == 0.0)
        return false;
    // A start on the grid's max edges is its own entry at distance 0, even
    // when the walk runs along that edge and so meets no other edge.
    bool onBorder = x >= m_rect[0] && x <= m_rect[2] && y >= m_rect[1] && y <= m_rect[3];
    if (!inside && !onBorder) {
        // The nearest point of the grid's border along the walk, if any.
        double best = INFINITY;
        double hitX = 0.0, hitY = 0.0;
        for (unsigned axis = 0; axis < 2; ++axis) {
            if (m_delta[axis] == 0.0)
                continue;
            unsigned other = axis ^ 1;
            for (unsigned side = 0; side < 2; ++side) {
                double line = m_rect[axis + 2 * side];
                double s    = (line - m_origin[axis]) / m_delta[axis];
                if (!(s >= 0.0 && s <= m_maxParam) || s >= best)
                    continue;
                double across = m_origin[other] + s * m_delta[other];
                if (across < m_rect[other] || across > m_rect[other + 2])
                    continue;
                best = s;
                if (axis == 0) {
                    hitX = line;
                    hitY = across;
                }
                else {
                    hitX = across;
                    hitY = line;
                }
            }
        }
        if (best == INFINITY)
            return false;
        m_param = best;
        x       = hitX;
        y       = hitY;
    }

    if (x < m_rect[0])
        x = m_rect[0];
    if (x > m_rect[2])
        x = m_rect[2];
    if (y < m_rect[1])
        y = m_rect[1];
    if (y > m_rect[3])
        y = m_rect[3];
    m_pos[0] = (float)x;
    m_pos[1] = (float)y;

    double column = floor((x - m_rect[0]) / m_cellSize[0]);
    double row    = floor((m_rect[3] - y) / m_cellSize[1]);
    m_cell[0]     = column > 0.0 ? (u32)column : 0;
    m_cell[1]     = row > 0.0 ? (u32)row : 0;
    if (m_cell[0] > m_dims[0] - 1)
        m_cell[0] = m_dims[0] - 1;
    if (m_cell[1] > m_dims[1] - 1)
        m_cell[1] = m_dims[1] - 1;

    if (m_bounded && !Inside())
        return false;
    return true;
}

bool CGridWalker::Step () {
    if (!Inside())
        return false;

    // Distances to the next line in y and in x, as numerators over |delta|
    // of their axis: sy = ny / |dy|, sx = nx / |dx|.
    bool   crossY = false, crossX = false;
    double ny = 0.0, nx = 0.0, lineY = 0.0, lineX = 0.0;
    double ady = fabs(m_delta[1]);
    double adx = fabs(m_delta[0]);
    if (m_delta[1] > 0.0) {
        lineY  = LineY(m_cell[1]);
        ny     = lineY - m_origin[1];
        crossY = true;
    }
    else if (m_delta[1] < 0.0) {
        lineY  = LineY(m_cell[1] + 1);
        ny     = m_origin[1] - lineY;
        crossY = true;
    }
    if (m_delta[0] > 0.0) {
        lineX  = LineX(m_cell[0] + 1);
        nx     = lineX - m_origin[0];
        crossX = true;
    }
    else if (m_delta[0] < 0.0) {
        lineX  = LineX(m_cell[0]);
        nx     = m_origin[0] - lineX;
        crossX = true;
    }

    // The y line is crossed within the cell's edge when it comes no later
    // than the x line; compared without dividing so that corners tie exactly.
    if (crossY && (!crossX || ny * adx <= nx * ady) && ny <= m_maxParam * ady) {
        m_param  = ny / ady;
        m_pos[0] = (float)(m_origin[0] + m_param * m_delta[0]);
        m_pos[1] = (float)lineY;
        m_cell[1] += m_delta[1] > 0.0 ? (u32)-1 : 1u;
        return Inside();
    }
    // Here the x line comes first, or the y line lies beyond the end and so
    // does any later x line.
    if (crossX && nx <= m_maxParam * adx) {
        m_param  = nx / adx;
        m_pos[0] = (float)lineX;
        m_pos[1] = (float)(m_origin[1] + m_param * m_delta[1]);
        m_cell[0] += m_delta[0] > 0.0 ? 1u : (u32)-1;
        return Inside();
    }
    return false;
}

void CGridWalker::GetBounds (float rect[4]) const {
    rect[0] = (float)LineX(m_cell[0]);
    rect[1] = (float)LineY(m_cell[1] + 1);
    rect[2] = (float)LineX(m_cell[0] + 1);
    rect[3] = (float)LineY(m_cell[1]);
}
