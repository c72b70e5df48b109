// ModelAxes: the placement matrix of a position, forward and up axes and a scale, as models and the map's builds place things.
#include "Engine/Model/Model.h"

void MathMatrixFromAxes (const Vec3 & p, const Vec3 & f, const Vec3 & u, float k, float row0[4], float row1[4],
                         float row2[4]) {
    const Vec3 s = { f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x };
    row0[0] = -s.x * k;
    row0[1] = s.y * k;
    row0[2] = -s.z * k;
    row0[3] = p.x;
    row1[0] = -f.x * k;
    row1[1] = f.y * k;
    row1[2] = -f.z * k;
    row1[3] = p.y;
    row2[0] = -u.x * k;
    row2[1] = u.y * k;
    row2[2] = -u.z * k;
    row2[3] = p.z;
}
