#!/usr/bin/env python3
"""water_programs.py: renders the water programs' formulas with numpy for the cases MapTests drew on the
Direct3D 9 device (MapWaterDx9Test, water-programs.txt) and compares each pixel within 2/255."""
import sys

import numpy as np

TOLERANCE = 2


def lerp(t, a, b):
    # The weight goes to the first operand, as the programs' lrp has it.
    return t * a + (1 - t) * b


def pixel1(v):
    refl, fres, pat, diff, c0, c1, fog = (np.array(v[i:i + 4]) for i in range(0, 28, 4))
    r0 = np.clip(pat * c0, 0, 1)
    r1 = np.empty(4)
    r1[:3] = np.clip(refl[:3] * c1[:3], 0, 1)
    r1[3] = np.clip(fres[3] * c1[3], 0, 1)
    r1[:3] *= r1[3]
    colour = lerp(r0[3], r0[:3], r1[:3])
    colour = lerp(diff[3], colour, fog[:3])
    return np.clip(colour, 0, 1)


def pixel2(v):
    specular, diff, c0 = (np.array(v[i:i + 4]) for i in range(0, 12, 4))
    return np.clip(specular[:3] * c0[:3] * diff[:3], 0, 1)


def vertex(v):
    camera, fresnel, zhot = np.array(v[1:4]), v[4], v[5]

    def coord(x, y):
        d = np.array([x, y, 0.0]) - camera
        return d[2] / np.linalg.norm(d) * fresnel

    # The rasteriser interpolates the per-vertex coordinate linearly over the
    # strip's triangle (-1, -1), (1, -1), (-1, 1); the sampled pixel's centre
    # (32.5, 32.5) of 64 lies on its edge x + y = 0 (screen y points down).
    x, y = 32.5 / 64 * 2 - 1, 1 - 32.5 / 64 * 2
    a, b, c = coord(-1, -1), coord(1, -1), coord(-1, 1)
    wb, wc = (x + 1) / 2, (y + 1) / 2
    value = np.clip(a + wb * (b - a) + wc * (c - a), 0, 1)
    return np.array([value, value, zhot, zhot])


def main():
    try:
        lines = open(sys.argv[1]).read().split('\n')
    except OSError:
        print('no program pixels at %s' % sys.argv[1])
        return 77
    failures, seen = 0, 0
    for line in lines:
        if not line.strip():
            continue
        words = line.split()
        kind, values = words[0], [float(w) for w in words[1:]]
        if kind == 'pixel1':
            want, got = pixel1(values[:28]), values[28:31]
        elif kind == 'pixel2':
            want, got = pixel2(values[:12]), values[12:15]
        elif kind == 'vertex':
            # The pass number leads the values; the probe pixels follow.
            want, got = vertex(values[:6]), values[6:10]
            want[1] = want[0]
        else:
            print('unknown line: %s' % line)
            return 1
        seen += 1
        want_bytes = np.floor(np.array(want) * 255 + 0.5)
        diff = np.abs(want_bytes - np.array(got))
        if diff.max() > TOLERANCE:
            print('%s: want %s, drawn %s' % (line, want_bytes.tolist(), got))
            failures += 1
    if seen == 0:
        print('no cases')
        return 1
    print('%d cases, %d beyond %d/255' % (seen, failures, TOLERANCE))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
