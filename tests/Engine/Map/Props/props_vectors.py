#!/usr/bin/env python3
"""props_vectors.py: decodes the Stripped prop records' angle and scale codes with numpy and compares
them with the vectors and scales PropsTests wrote (PropsCodes.VectorsForTheReference)."""
import sys

import numpy as np

TOLERANCE = 2e-6


def main(path):
    try:
        rows = np.loadtxt(path, dtype=np.float64, ndmin=2)
    except OSError:
        print(f"{path} missing: PropsTests did not write it")
        return 77
    codes = rows[:, 0:4]
    got = rows[:, 4:11]
    # The angle factor and the scale terms are single-precision constants.
    angle = (codes[:, 0:3].astype(np.float32) * np.float32(0.024543693)).astype(np.float64)
    cx, cy, cz = np.cos(angle[:, 0]), np.cos(angle[:, 1]), np.cos(angle[:, 2])
    sx, sy, sz = np.sin(angle[:, 0]), np.sin(angle[:, 1]), np.sin(angle[:, 2])
    a = np.stack([-cx * sy, -sx, -cx * cy], axis=1)
    b = np.stack([sz * cy - cz * sx * sy, cz * cx, -sz * sy - cz * sx * cy], axis=1)
    scale = codes[:, 3] * np.float64(np.float32(0.0077819824)) + 0.0078125
    want = np.concatenate([a, b, scale[:, None]], axis=1)
    error = np.abs(got - want)
    worst = int(np.argmax(error.max(axis=1)))
    if error.max() > TOLERANCE:
        print(f"codes {codes[worst].astype(int).tolist()}: wrote {got[worst].tolist()}, numpy {want[worst].tolist()}")
        return 1
    print(f"{len(rows)} records within {TOLERANCE}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
