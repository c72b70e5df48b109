// TrnQueryRef: double-precision references of the terrain's queries over cell triangles, shared by the query tests and the query benchmark.
#pragma once

#include <math.h>

// A triangle of world points in double precision.
struct TrnQTri {
    double p[3][3];
};

// The two triangles of cell (c, r) of a grid whose vertex (c, r) lies at
// (x0 + 96 c, y1 - 96 r, z(c, r)): (NW, NE, SW) and (NE, SE, SW).
template <class HeightFn>
inline void TrnQCellTris (HeightFn z, double x0, double y1, unsigned c, unsigned r, TrnQTri out[2]) {
    const double x = x0 + 96.0 * c, y = y1 - 96.0 * r;
    const double A[3] = { x, y, z(c, r) }, B[3] = { x + 96, y, z(c + 1, r) };
    const double C[3] = { x, y - 96, z(c, r + 1) }, D[3] = { x + 96, y - 96, z(c + 1, r + 1) };
    for (unsigned k = 0; k < 3; ++k) {
        out[0].p[0][k] = A[k], out[0].p[1][k] = B[k], out[0].p[2][k] = C[k];
        out[1].p[0][k] = B[k], out[1].p[1][k] = D[k], out[1].p[2][k] = C[k];
    }
}

// The z of the triangle's plane at (x, y).
inline double TrnQPlaneZ (const TrnQTri & t, double x, double y) {
    const double ux = t.p[1][0] - t.p[0][0], uy = t.p[1][1] - t.p[0][1], uz = t.p[1][2] - t.p[0][2];
    const double vx = t.p[2][0] - t.p[0][0], vy = t.p[2][1] - t.p[0][1], vz = t.p[2][2] - t.p[0][2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return t.p[0][2] - (nx * (x - t.p[0][0]) + ny * (y - t.p[0][1])) / nz;
}

// Whether (x, y) lies in the triangle's shadow on the plane, within eps.
inline bool TrnQInside (const TrnQTri & t, double x, double y, double eps = 1e-9) {
    bool neg = false, pos = false;
    for (unsigned i = 0; i < 3; ++i) {
        const double * a = t.p[i];
        const double * b = t.p[(i + 1) % 3];
        const double   l = hypot(b[0] - a[0], b[1] - a[1]);
        const double   c = ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) / l;
        neg              = neg || c < -eps;
        pos              = pos || c > eps;
    }
    return !(neg && pos);
}

// The distance from (x, y) to the triangle's shadow.
inline double TrnQDistance (const TrnQTri & t, double x, double y) {
    if (TrnQInside(t, x, y, 0.0))
        return 0.0;
    double best = INFINITY;
    for (unsigned i = 0; i < 3; ++i) {
        const double * a  = t.p[i];
        const double * b  = t.p[(i + 1) % 3];
        const double   ex = b[0] - a[0], ey = b[1] - a[1];
        double         s  = ((x - a[0]) * ex + (y - a[1]) * ey) / (ex * ex + ey * ey);
        s                 = s < 0 ? 0 : s > 1 ? 1 : s;
        best              = fmin(best, hypot(a[0] + s * ex - x, a[1] + s * ey - y));
    }
    return best;
}

// The least z of the triangle over the disc about (x, y) of radius r, or
// +infinity when they do not meet. The least of a plane over the convex
// set lies at one of its corners: a vertex inside the disc, a crossing of
// an edge with the rim, or the plane's own lowest point on the rim.
inline double TrnQLeastZ (const TrnQTri & t, double x, double y, double r) {
    if (TrnQDistance(t, x, y) > r)
        return INFINITY;
    double least = INFINITY;
    for (unsigned i = 0; i < 3; ++i) {
        const double * a = t.p[i];
        const double * b = t.p[(i + 1) % 3];
        if (hypot(a[0] - x, a[1] - y) < r)
            least = fmin(least, a[2]);
        const double ex = b[0] - a[0], ey = b[1] - a[1], px = a[0] - x, py = a[1] - y;
        const double qa = ex * ex + ey * ey, qb = 2 * (px * ex + py * ey), qc = px * px + py * py - r * r;
        const double disc = qb * qb - 4 * qa * qc;
        if (disc < 0)
            continue;
        for (double s : { (-qb - sqrt(disc)) / (2 * qa), (-qb + sqrt(disc)) / (2 * qa) })
            if (s >= 0 && s <= 1)
                least = fmin(least, a[2] + s * (b[2] - a[2]));
    }
    // The plane z = z0 + gx (x - x0) + gy (y - y0) is least on the rim
    // against its gradient.
    const double z0 = TrnQPlaneZ(t, x, y);
    const double gx = TrnQPlaneZ(t, x + 1, y) - z0, gy = TrnQPlaneZ(t, x, y + 1) - z0;
    const double g  = hypot(gx, gy);
    if (g == 0)
        return fmin(least, z0);
    const double rx = x - r * gx / g, ry = y - r * gy / g;
    if (TrnQInside(t, rx, ry))
        least = fmin(least, z0 - r * g);
    return least;
}

// The least t in [0, 1] where the segment a..b passes down through a
// triangle of the cells in its bounding box (and margin cells around it, of
// a grid of cols x rows cells), or -1.
template <class HeightFn>
inline double TrnQFirstHit (HeightFn z, double x0, double y1, unsigned cols, unsigned rows, const double a[3],
                            const double b[3], int margin = 1) {
    const double d[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
    const int    c0   = (int)floor((fmin(a[0], b[0]) - x0) / 96) - margin;
    const int    c1   = (int)ceil((fmax(a[0], b[0]) - x0) / 96) + margin;
    const int    r0   = (int)floor((y1 - fmax(a[1], b[1])) / 96) - margin;
    const int    r1   = (int)ceil((y1 - fmin(a[1], b[1])) / 96) + margin;
    double       best = -1;
    for (int r = r0 < 0 ? 0 : r0; r < r1 && r < (int)rows; ++r)
        for (int c = c0 < 0 ? 0 : c0; c < c1 && c < (int)cols; ++c) {
            TrnQTri tris[2];
            TrnQCellTris(z, x0, y1, (unsigned)c, (unsigned)r, tris);
            for (const TrnQTri & t : tris) {
                // Height above the plane along the segment.
                const double za = a[2] - TrnQPlaneZ(t, a[0], a[1]), zb = b[2] - TrnQPlaneZ(t, b[0], b[1]);
                if (!(za <= 0 && zb >= 0) || za == zb)
                    continue;
                const double s = za / (za - zb);
                if ((best < 0 || s < best) && TrnQInside(t, a[0] + s * d[0], a[1] + s * d[1], 1e-6))
                    best = s;
            }
        }
    return best;
}
