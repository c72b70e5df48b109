#!/usr/bin/env python3
"""tile_blend.py: the distant chunks' block operations (choose, compose, encode, reduce) written again with
numpy from their description, compared byte for byte with what TerrainTests wrote
(TrnTexBlockTest.BlocksForTheNumpyReference)."""
import struct
import sys

import numpy as np


def palette(c0, c1):
    e0 = np.array([c0 >> 11, (c0 >> 5) & 63, c0 & 31], dtype=np.int64)
    e1 = np.array([c1 >> 11, (c1 >> 5) & 63, c1 & 31], dtype=np.int64)
    return np.stack([e0, e1, (2 * e0 + e1 + 1) // 3, (e0 + 2 * e1 + 1) // 3])


def decode(c0, c1, indices):
    idx = np.array([(indices >> (2 * i)) & 3 for i in range(16)])
    return palette(c0, c1)[idx]            # 16 x 3, texel i at row i // 4, column i % 4


def pack(t):
    return int(t[0]) << 11 | int(t[1]) << 5 | int(t[2])


def encode(texels):
    keys = texels @ np.array([3, 5, 1])
    order = [(n % 4) * 4 + n // 4 for n in range(16)]     # texel number 4 * column + row
    lo = hi = 0
    for i in order:
        if keys[i] < keys[lo]:
            lo = i
        if keys[i] >= keys[hi]:
            hi = i
    kmin, r = int(keys[lo]), int(keys[hi] - keys[lo])
    a = min(0xFFFF, 0x30000 // r) if r else 1
    p = ((keys - kmin + 0x8000 // a) * a) >> 16
    cmin, cmax = pack(texels[lo]), pack(texels[hi])
    if cmax >= cmin:
        c0, c1, m = cmax, cmin, [1, 3, 2, 0]
    else:
        c0, c1, m = cmin, cmax, [0, 2, 3, 1]
    indices = 0
    for i in range(16):
        indices |= m[int(p[i])] << (2 * i)
    return struct.pack('<HHI', c0, c1, indices)


def alpha(block):
    return np.array([(block[i // 2] >> (4 * (i % 2))) & 15 for i in range(16)], dtype=np.int64)


def colour(block):
    return struct.unpack_from('<HHI', block, 8)


def kind(block):
    a = alpha(block)
    return 0 if not a.any() else 1 if (a == 15).all() else 2


def copy(block):
    c0, c1, indices = colour(block)
    if c0 > c1:
        return struct.pack('<HHI', c0, c1, indices)
    if c0 < c1:
        return struct.pack('<HHI', c1, c0, indices ^ 0x55555555)
    return struct.pack('<HHI', c0, c1, 0)


def compose(blocks):
    t = decode(*colour(blocks[0]))
    for b in blocks[1:]:
        if not kind(b):
            continue
        a = (17 * alpha(b))[:, None]
        t = ((a * decode(*colour(b)) + (255 - a) * t) * 258) >> 16
    return encode(t)


def choose(bottom, middle, top):
    kt, km = kind(top), kind(middle)
    if kt == 1:
        return copy(top)
    if kt == 0:
        if km == 1:
            return copy(middle)
        if km == 0:
            return copy(bottom)
        return compose([bottom, middle])
    return compose([middle, top] if km == 1 else [bottom, middle, top])


def reduce(blocks):
    quads = [decode(*struct.unpack('<HHI', b)).reshape(4, 4, 3) for b in blocks]
    img = np.zeros((8, 8, 3), dtype=np.int64)
    img[0:4, 0:4], img[0:4, 4:8], img[4:8, 0:4], img[4:8, 4:8] = quads
    out = (img[0::2, 0::2] + img[1::2, 0::2] + img[0::2, 1::2] + img[1::2, 1::2]) >> 2
    return encode(out.reshape(16, 3))


def reduce_small(block, side):
    t = decode(*struct.unpack('<HHI', block)).reshape(4, 4, 3)
    out = np.zeros((4, 4, 3), dtype=np.int64)
    for y in range(4):
        for x in range(4):
            sx, sy = 2 * min(x, side - 1), 2 * min(y, side - 1)
            out[y, x] = (t[sy, sx] + t[sy, sx + 1] + t[sy + 1, sx] + t[sy + 1, sx + 1]) >> 2
    return encode(out.reshape(16, 3))


def main():
    try:
        data = open(sys.argv[1], 'rb').read()
    except OSError:
        print('no blocks written: TerrainTests did not run')
        return 77
    magic, chooses, reduces = struct.unpack_from('<4sII', data)
    assert magic == b'TBLD'
    at, bad = 12, 0
    for n in range(chooses):
        b = [data[at + 16 * i:at + 16 * i + 16] for i in range(3)]
        got = data[at + 48:at + 56]
        at += 56
        want = choose(*b)
        if got != want:
            bad += 1
            if bad < 5:
                print('choose %d: %s, numpy %s' % (n, got.hex(), want.hex()))
    for n in range(reduces):
        s = [data[at + 8 * i:at + 8 * i + 8] for i in range(4)]
        got, small = data[at + 32:at + 40], data[at + 40:at + 48]
        at += 48
        if got != reduce(s) or small != reduce_small(s[0], 1 + n % 2):
            bad += 1
            if bad < 5:
                print('reduce %d: %s %s, numpy %s %s' % (n, got.hex(), small.hex(), reduce(s).hex(),
                                                       reduce_small(s[0], 1 + n % 2).hex()))
    print('%d chooses, %d reductions, %d differ' % (chooses, reduces, bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
