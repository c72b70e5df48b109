#!/usr/bin/env python3
"""zones_masks.py: rasterises each zone polygon ZonesTests wrote into 192-unit cells by the coverage rule, with
exact segment crossings and ray casting of its own, and compares the rectangles and 2-bit codes the bloat made
(ZnPayload.RoundTripWritesTheMasksForTheReference)."""
import math
import sys

CELL = 192.0


def cross(ax, ay, bx, by):
    return ax * by - ay * bx


def inside(poly, x, y):
    """Even-odd ray cast towards +x."""
    hit = False
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            xs = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if xs > x:
                hit = not hit
    return hit


def crosses(poly, px, py, qx, qy):
    """Whether segment p..q properly crosses an edge of the polygon."""
    dx, dy = qx - px, qy - py
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        ex, ey = x1 - x0, y1 - y0
        denom = cross(dx, dy, ex, ey)
        if denom == 0:
            continue
        wx, wy = x0 - px, y0 - py
        s = cross(wx, wy, ex, ey) / denom
        t = cross(wx, wy, dx, dy) / denom
        if 0 < s < 1 and 0 <= t <= 1:
            return True
    return False


def edge_state(poly, px, py, qx, qy):
    """'part' when the edge runs both inside and outside, else 'in' or 'out'."""
    if crosses(poly, px, py, qx, qy):
        return "part"
    return "in" if inside(poly, (px + qx) / 2, (py + qy) / 2) else "out"


def cell_code(poly, i, j):
    X, Y = CELL * i, CELL * j
    edges = [(X, Y, X + CELL, Y), (X, Y + CELL, X + CELL, Y + CELL), (X, Y + CELL, X, Y),
             (X + CELL, Y + CELL, X + CELL, Y)]
    states = [edge_state(poly, *e) for e in edges]
    for s in states:
        if s == "part":
            return 1
    if all(s == "in" for s in states):
        return 3
    return 1 if inside(poly, X, Y) else 0


def mask_rect(poly, rect):
    xs = [v[0] for v in poly]
    ys = [v[1] for v in poly]
    bx0, by0 = max(min(xs), rect[0]), max(min(ys), rect[1])
    bx1, by1 = min(max(xs), rect[2]), min(max(ys), rect[3])
    x0, y0 = math.floor(bx0 / CELL), math.floor(by0 / CELL)
    x1, y1 = max(math.ceil(bx1 / CELL), x0), max(math.ceil(by1 / CELL), y0)
    x1 = x0 + (x1 - x0 + 3) // 4 * 4
    return [x0, y0, x1, y1]


def main(path):
    try:
        lines = open(path).read().split("\n")
    except OSError:
        print(f"{path} missing: ZonesTests did not write it")
        return 77
    rect, polys, masks = None, [], []
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "map":
            rect = [float(w) for w in words[1:5]]
        elif words[0] == "zone":
            values = [float(w) for w in words[2:]]
            polys.append(list(zip(values[0::2], values[1::2])))
        elif words[0] == "mask":
            masks.append(([int(w) for w in words[1:5]], [int(w) for w in words[5:]]))
    if rect is None or len(polys) != len(masks) or not polys:
        print(f"{path}: {len(polys)} zones and {len(masks)} masks")
        return 1
    failed = 0
    for index, (poly, (got_rect, got_codes)) in enumerate(zip(polys, masks)):
        want_rect = mask_rect(poly, rect)
        if want_rect != got_rect:
            print(f"zone {index}: rectangle {got_rect}, reference {want_rect}")
            failed += 1
            continue
        x0, y0, x1, y1 = want_rect
        want = [cell_code(poly, i, j) for j in range(y0, y1) for i in range(x0, x1)]
        bad = [(k, g, w) for k, (g, w) in enumerate(zip(got_codes, want)) if g != w]
        if len(got_codes) != len(want) or bad:
            for k, g, w in bad[:10]:
                print(f"zone {index} cell ({x0 + k % (x1 - x0)}, {y0 + k // (x1 - x0)}): code {g}, reference {w}")
            failed += 1
        covered = sum(1 for c in want if c == 3)
        print(f"zone {index}: {len(want)} cells, {covered} covered, {len(bad)} differ")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
