#!/usr/bin/env python3
"""water_textures.py: renders the water's generated textures from their formulas with numpy and
compares them byte for byte with the levels MapTests wrote (MapWaterTextures.LevelsForTheReference)."""
import struct
import sys

import numpy as np


def level_dims(dims, level):
    w, h = dims
    for _ in range(level):
        w, h = max(w // 2, 1), max(h // 2, 1)
    return w, h


def pow8(v):
    v2 = v * v
    v4 = v2 * v2
    return v4 * v4


def fresnel(level):
    w, h = level_dims((256, 4), level)
    col = np.arange(w, dtype=np.float64)
    row = np.floor(255.0 / pow8(1.0 + col / w)).clip(0, 255).astype(np.uint8)
    return np.tile(row, (h, 1)).tobytes()


def grid(w, h):
    x = np.arange(w, dtype=np.float64)[None, :] / w - 0.5
    y = np.arange(h, dtype=np.float64)[:, None] / h - 0.5
    return np.broadcast_to(x, (h, w)), np.broadcast_to(y, (h, w))


def perturbation(level):
    w, h = level_dims((256, 256), level)
    x, y = grid(w, h)
    e = 0.75 ** level
    a, b = 55.0 * (x + y), 80.0 * (0.85 * y - x)
    c, d = 140.0 * (x + y), 150.0 * (0.85 * x - y)
    u = 32 * e * np.cos(a) + 32 * e * np.cos(b) + 24 * e * np.cos(c) + 24 * e * np.cos(d)
    v = 32 * e * np.sin(a) + 32 * e * np.sin(b) + 24 * e * np.sin(c) + 24 * e * np.sin(d)
    out = np.empty((h, w, 2), dtype=np.int8)
    out[..., 0] = np.floor(u + 0.5).clip(-128, 127)
    out[..., 1] = np.floor(v + 0.5).clip(-128, 127)
    return out.tobytes()


def specular(level):
    w, h = level_dims((256, 256), level)
    x, y = grid(w, h)
    v = 255.0 * pow8(1.0 - np.sqrt(x * x + y * y) / 0.6)
    return np.floor(v).clip(0, 255).astype(np.uint8).tobytes()


def main():
    path = sys.argv[1]
    try:
        data = open(path, 'rb').read()
    except OSError:
        print('no texture levels at %s' % path)
        return 77
    makers = [fresnel, perturbation, specular]
    at, seen, failures = 0, 0, 0
    while at < len(data):
        which, level, size = struct.unpack_from('<3I', data, at)
        at += 12
        got = data[at:at + size]
        at += size
        want = makers[which](level)
        seen += 1
        if got != want:
            diff = sum(1 for g, w in zip(got, want) if g != w) + abs(len(got) - len(want))
            print('texture %d level %d: %d of %d bytes differ' % (which, level, diff, len(want)))
            failures += 1
    if seen != 27:
        print('expected 27 levels, read %d' % seen)
        return 1
    print('%d levels compared, %d differ' % (seen, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
