#!/usr/bin/env python3
# envsky_dx9.py: checks the sky programs' pixels drawn on the Direct3D 9 device against a numpy rendering of
# their formulas, within 2/255. Input: the file EnvSkyDx9Test writes. Exit 77 (skip) when it is missing.
import sys

import numpy as np

TOLERANCE = 2.0 / 255.0


def argb(word):
    # A texel word A8R8G8B8 as floats r, g, b, a in 0..1.
    v = int(word, 16)
    return np.array([(v >> 16) & 255, (v >> 8) & 255, v & 255, (v >> 24) & 255], dtype=np.float64) / 255.0


def read(path):
    cases = []
    with open(path) as f:
        for line in f:
            part = line.split()
            if not part:
                continue
            if part[0] == 'case':
                case = {'name': part[1], 'stages': int(part[2]), 'grey': int(part[3]),
                        'vc': np.zeros((8, 4)), 'pc': np.zeros((8, 4)), 'tex': {}, 'px': {}}
                cases.append(case)
            elif part[0] in ('vc', 'pc'):
                case[part[0]][int(part[1])] = [float(x) for x in part[2:6]]
            elif part[0] == 'tex':
                case['tex'][int(part[1])] = np.array([argb(w) for w in part[2:18]]).reshape(4, 4, 4)
            elif part[0] == 'px':
                v = int(part[3], 16)
                case['px'][(int(part[1]), int(part[2]))] = np.array(
                    [(v >> 16) & 255, (v >> 8) & 255, v & 255], dtype=np.float64) / 255.0
    return cases


def sample(tex, col, row, shift):
    # Point sampling at the block's centre, u moved by shift (wrapping).
    u = (col + 0.5) / 4.0 + shift
    c = int(np.floor(u * 4.0)) % 4
    return tex[row, c]


def expected(case, col, row):
    vc, pc, tex = case['vc'], case['pc'], case['tex']
    w = pc[7][3]
    g = case['grey'] / 255.0
    name = case['name']
    if name.startswith('color'):
        s1 = vc[3][0]
        def premul_all(t):
            return t * t[3]
        def premul_keep(t):
            return np.concatenate([t[:3] * t[3], t[3:]])
        r1 = premul_all(sample(tex[0], col, row, 0.0))
        d1 = sample(tex[1], col, row, s1)
        if name == 'color1':
            out = d1[3] * d1 + (1.0 - d1[3]) * r1
        else:
            r2 = premul_all(sample(tex[2], col, row, 0.0))
            d2 = sample(tex[3], col, row, s1)
            r = w * r1 + (1.0 - w) * r2
            d = w * premul_keep(d1) + (1.0 - w) * premul_keep(d2)
            out = r * (1.0 - d[3]) + d
    else:
        s2 = vc[5][0]
        fog = np.clip(vc[6][:3], 0.0, 1.0)
        a = min(max(g * vc[4][0] + vc[4][1], 0.0), 1.0)
        c1 = sample(tex[0], col, row, s2)
        if name == 'cloud1':
            out = (a * c1[:3] + (1.0 - a) * fog) * c1[3]
        else:
            c2 = sample(tex[1], col, row, s2)
            c1p = np.concatenate([c1[:3] * c1[3], c1[3:]])
            c2p = np.concatenate([c2[:3] * c2[3], c2[3:]])
            c = w * c1p + (1.0 - w) * c2p
            out = a * c[:3] + (1.0 - a) * fog * c[3]
    return np.clip(out[:3], 0.0, 1.0)


def main():
    if len(sys.argv) != 2:
        print('usage: envsky_dx9.py <envsky-dx9.txt>')
        return 2
    try:
        cases = read(sys.argv[1])
    except OSError as e:
        print('no pixels to check: %s' % e)
        return 77
    names = {c['name'] for c in cases}
    want = {'color1', 'color2', 'cloud1', 'cloud2'}
    if names != want:
        print('cases %s, want %s' % (sorted(names), sorted(want)))
        return 1
    failed = 0
    for case in cases:
        worst = 0.0
        for (col, row), got in sorted(case['px'].items()):
            ref = expected(case, col, row)
            err = float(np.max(np.abs(ref - got)))
            worst = max(worst, err)
            if err > TOLERANCE + 1e-9:
                failed += 1
                print('%s block (%d, %d): got %s, want %s' % (case['name'], col, row,
                                                              np.round(got * 255), np.round(ref * 255)))
        if len(case['px']) != 16:
            failed += 1
            print('%s: %d blocks, want 16' % (case['name'], len(case['px'])))
        print('%s: worst difference %.1f/255' % (case['name'], worst * 255))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
