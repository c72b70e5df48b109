// PathTestShape: a region of the plane made of trapezoids (rectangles here): what its points see, and shortest paths through it from a visibility graph of its corners.
#pragma once

#include "Engine/Map/Path/PathInt.h"

#include <math.h>
#include <algorithm>
#include <utility>
#include <vector>

// The region is the union of the trapezoids: a corridor the search chose, or
// every trapezoid of a map for its whole walkable ground. Distances are
// computed in double, apart from the path code's own arithmetic.
struct PathTestShape {
    std::vector<const PathTrapezoid *> traps;

    // Whether the point set {x in [lo, hi], y in [y0, y1]} lies in one trapezoid (rectangles here).
    bool Holds (double lo, double hi, double y0, double y1) const {
        const double eps = 1e-3;
        for (const PathTrapezoid * t : traps) {
            if (t->bottomY <= y0 + eps && y1 <= t->topY + eps && t->bottomLeftX <= lo + eps && hi <= t->bottomRightX + eps)
                return true;
        }
        return false;
    }

    // Whether the level stretch [lo, hi] at y lies in the union of the trapezoids.
    bool Covers (double lo, double hi, double y) const {
        const double eps = 1e-3;
        std::vector<std::pair<double, double>> spans;
        for (const PathTrapezoid * t : traps)
            if (t->bottomY <= y + eps && y <= t->topY + eps)
                spans.push_back({ t->bottomLeftX, t->bottomRightX });
        std::sort(spans.begin(), spans.end());
        double reached = lo;
        for (const auto & span : spans)
            if (span.first <= reached + eps && span.second > reached)
                reached = span.second;
        return reached >= hi - eps;
    }

    bool Sees (double ax, double ay, double bx, double by) const {
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        if (ay == by)
            return Covers(std::min(ax, bx), std::max(ax, bx), ay);
        std::vector<double> ys = { ay, by };
        for (const PathTrapezoid * t : traps) {
            for (double y : { (double)t->bottomY, (double)t->topY })
                if (y > ay && y < by)
                    ys.push_back(y);
        }
        std::sort(ys.begin(), ys.end());
        for (size_t i = 0; i + 1 < ys.size(); ++i) {
            const double y0 = ys[i], y1 = ys[i + 1];
            if (y1 == y0)
                continue;
            const double x0 = ax + (bx - ax) * (y0 - ay) / (by - ay);
            const double x1 = ax + (bx - ax) * (y1 - ay) / (by - ay);
            if (!Holds(std::min(x0, x1), std::max(x0, x1), y0, y1))
                return false;
        }
        return true;
    }

    double Shortest (double sx, double sy, double tx, double ty) const {
        std::vector<std::pair<double, double>> pts = { { sx, sy }, { tx, ty } };
        for (const PathTrapezoid * t : traps) {
            pts.push_back({ t->topLeftX, t->topY });
            pts.push_back({ t->topRightX, t->topY });
            pts.push_back({ t->bottomLeftX, t->bottomY });
            pts.push_back({ t->bottomRightX, t->bottomY });
        }
        const size_t n = pts.size();
        std::vector<double> dist(n, HUGE_VAL);
        std::vector<bool>   done(n, false);
        dist[0] = 0;
        for (;;) {
            size_t u = n;
            for (size_t i = 0; i < n; ++i)
                if (!done[i] && dist[i] < HUGE_VAL && (u == n || dist[i] < dist[u]))
                    u = i;
            if (u == n || u == 1)
                break;
            done[u] = true;
            for (size_t v = 0; v < n; ++v) {
                if (done[v])
                    continue;
                const double d = hypot(pts[v].first - pts[u].first, pts[v].second - pts[u].second);
                if (dist[u] + d < dist[v] && Sees(pts[u].first, pts[u].second, pts[v].first, pts[v].second))
                    dist[v] = dist[u] + d;
            }
        }
        return dist[1];
    }
};
