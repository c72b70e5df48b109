#!/usr/bin/env python3
# refscene.py: draws the reference scene from its description with numpy and compares a back-end's picture with it.
"""Rasterises the reference scene (lit boxes of three solid-colour materials)
from the description file the drawing test writes, and compares the picture a
back-end read back with it: at least 99.5% of the pixels must lie within
2/255 (every channel) of some pixel of their 3 x 3 neighbourhood in the
reference.

Everything here follows the scene's description and the documented rules of
what it is drawn with, not the client's code:
- the box builder's 26 vertices and 48 indices (caps fanned from their
  centres, sides of two triangles);
- the camera: a look-at view (x right, y up, z forward) and a perspective
  frustum whose rectangle at the far distance spans the field of view
  vertically, depth 0 at far / 1024 and 1 at far;
- world placement: translation, then rotation by an angle about a unit axis;
- per-vertex lighting: the ambient sum of the lights' second colours, each
  directional light max(N . -L, 0) C, each point light max(N . L, 0)
  (far / 32) / d C up to its range; the sum clamped to 0..1;
- the stage: texture colour times the lit colour; alpha from the texture
  for the blended material;
- the frame: opaque materials replace and write depth, additive ones add
  without writing depth, blended ones mix by the texture's alpha (alpha
  test at 1) and write depth; depth test less-or-equal; counter-clockwise
  triangles are culled; the opaque boxes draw first, the translucent ones
  farthest first;
- the frame holds 8 bits per channel after every draw.

Exit status: 0 when the pictures agree, 1 when they differ, 77 when the
drawing test had no device (nothing to compare), 2 on missing input.
"""

import argparse
import math
import os
import sys

import numpy as np

SKIP_STATUS = 77

OP_LOAD = 0
OP_ADD = 3
OP_BLEND = 7

DIRECTIONAL = 0
POINT = 1


# ---------------------------------------------------------------------------
# The description
# ---------------------------------------------------------------------------
def parse_description(path):
    scene = {"materials": {}, "lights": [], "boxes": []}
    with open(path, "r", encoding="ascii") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            key, args = words[0], words[1:]
            if key == "size":
                scene["width"], scene["height"] = int(args[0]), int(args[1])
            elif key == "clear":
                scene["clear"] = int(args[0], 16)
            elif key == "camera":
                v = [float(a) for a in args]
                scene["camera"] = {"eye": np.array(v[0:3]), "target": np.array(v[3:6]),
                                   "up": np.array(v[6:9]), "fov": v[9], "far": v[10]}
            elif key == "material":
                scene["materials"][int(args[0])] = {"op": int(args[1]), "color": int(args[2], 16)}
            elif key == "light":
                scene["lights"].append({"type": int(args[0]), "color": int(args[1], 16),
                                        "intensity": float(args[2]), "dual": int(args[3], 16),
                                        "dual_intensity": float(args[4]),
                                        "vector": np.array([float(a) for a in args[5:8]]),
                                        "near": float(args[8]), "far": float(args[9])})
            elif key == "box":
                v = [float(a) for a in args[1:]]
                scene["boxes"].append({"material": int(args[0]), "half": np.array(v[0:3]),
                                       "axis": np.array(v[3:6]), "angle": v[6],
                                       "position": np.array(v[7:10])})
            else:
                raise ValueError("unknown record %r in %s" % (key, path))
    return scene


def color_rgb(argb, scale):
    """The red, green and blue bytes of an ARGB word, times scale / 255."""
    return np.array([(argb >> 16) & 255, (argb >> 8) & 255, argb & 255], dtype=np.float64) * scale / 255.0


# ---------------------------------------------------------------------------
# Geometry
# ---------------------------------------------------------------------------
def box_mesh(half):
    """The builder's box around the origin: positions, normals, indices."""
    x0, y0, z0 = -half
    x1, y1, z1 = half
    cx, cy = 0.5 * (x0 + x1), 0.5 * (y0 + y1)
    pos = [
        (cx, cy, z0), (x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
        (cx, cy, z1), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1),
        (x0, y0, z0), (x1, y0, z0), (x0, y0, z1), (x1, y0, z1),
        (x1, y0, z0), (x1, y1, z0), (x1, y0, z1), (x1, y1, z1),
        (x1, y1, z0), (x0, y1, z0), (x1, y1, z1), (x0, y1, z1),
        (x0, y1, z0), (x0, y0, z0), (x0, y1, z1), (x0, y0, z1),
    ]
    nrm = ([(0, 0, -1)] * 5 + [(0, 0, 1)] * 5 + [(0, -1, 0)] * 4 + [(1, 0, 0)] * 4
           + [(0, 1, 0)] * 4 + [(-1, 0, 0)] * 4)
    idx = [0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4,
           5, 6, 7, 5, 7, 8, 5, 8, 9, 5, 9, 6,
           10, 11, 12, 12, 11, 13,
           14, 15, 16, 16, 15, 17,
           18, 19, 20, 20, 19, 21,
           22, 23, 24, 24, 23, 25]
    return np.array(pos, dtype=np.float64), np.array(nrm, dtype=np.float64), np.array(idx).reshape(-1, 3)


def rotation(axis, angle):
    """The rotation's rows as the transform composer states them."""
    x, y, z = axis
    c, s = math.cos(angle), math.sin(angle)
    t = 1.0 - c
    return np.array([
        [c + t * x * x, t * x * y + s * z, t * x * z - s * y],
        [t * x * y - s * z, c + t * y * y, t * y * z + s * x],
        [t * x * z + s * y, t * y * z - s * x, c + t * z * z],
    ])


class Camera:
    def __init__(self, cam, width, height):
        self.eye = cam["eye"]
        f = cam["target"] - cam["eye"]
        f /= np.linalg.norm(f)
        r = np.cross(cam["up"], f)
        r /= np.linalg.norm(r)
        u = np.cross(f, r)
        u /= np.linalg.norm(u)
        self.rows = np.array([r, u, f])
        self.far = cam["far"]
        self.tan_half = math.tan(cam["fov"] * 0.5)
        self.aspect = width / height
        self.width, self.height = width, height
        self.near = self.far / 1024.0

    def view(self, p):
        return (p - self.eye) @ self.rows.T

    def project(self, v):
        """View points to screen x, y (pixels, y down), depth 0..1 and w."""
        w = v[:, 2]
        xn = v[:, 0] / (w * self.tan_half * self.aspect)
        yn = v[:, 1] / (w * self.tan_half)
        sx = (xn + 1.0) * 0.5 * self.width
        sy = (1.0 - yn) * 0.5 * self.height
        depth = (1024.0 / 1023.0) * (1.0 - self.far / (1024.0 * w))
        return sx, sy, depth, w


# ---------------------------------------------------------------------------
# Lighting
# ---------------------------------------------------------------------------
def vertex_colors(scene, world_pos, world_nrm):
    acc = np.zeros((len(world_pos), 3))
    ambient = np.zeros(3)
    for light in scene["lights"]:
        color = color_rgb(light["color"], light["intensity"])
        if light["dual_intensity"] > 0.0:
            ambient += color_rgb(light["dual"], light["dual_intensity"])
        if light["type"] == DIRECTIONAL:
            d = light["vector"]
            term = np.maximum(world_nrm @ -d, 0.0)
            acc += term[:, None] * color
        else:
            rng = min(light["far"], 1e19)
            scale = light["far"] / 32.0
            to_light = light["vector"] - world_pos
            dist = np.linalg.norm(to_light, axis=1)
            ndotl = np.maximum(np.sum(world_nrm * to_light, axis=1) / dist, 0.0)
            term = ndotl * scale / dist * (dist < rng)
            acc += term[:, None] * color
    return np.clip(acc + ambient, 0.0, 1.0)


# ---------------------------------------------------------------------------
# Rasterising
# ---------------------------------------------------------------------------
class Frame:
    def __init__(self, width, height, clear):
        self.width, self.height = width, height
        self.color = np.empty((height, width, 3), dtype=np.float64)
        self.color[:] = color_rgb(clear, 255.0) / 255.0
        self.color = np.round(self.color * 255.0) / 255.0
        self.depth = np.ones((height, width), dtype=np.float64)
        self.skipped_near = 0

    def triangle(self, sx, sy, depth, w, colors, tex, op, write_depth):
        x0, x1, x2 = sx
        y0, y1, y2 = sy
        area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)
        # Screen y runs down: a positive area is clockwise on screen, the
        # winding that counter-clockwise culling keeps.
        if area <= 0.0:
            return
        ix0 = max(int(math.ceil(min(sx))), 0)
        ix1 = min(int(math.floor(max(sx))), self.width - 1)
        iy0 = max(int(math.ceil(min(sy))), 0)
        iy1 = min(int(math.floor(max(sy))), self.height - 1)
        if ix0 > ix1 or iy0 > iy1:
            return
        px, py = np.meshgrid(np.arange(ix0, ix1 + 1, dtype=np.float64),
                             np.arange(iy0, iy1 + 1, dtype=np.float64))
        verts = ((x0, y0), (x1, y1), (x2, y2))
        weights = []
        inside = np.ones(px.shape, dtype=bool)
        # Edge i lies opposite vertex i. Samples on an edge belong to the
        # triangle when the edge is a top or left one.
        for i in range(3):
            ax, ay = verts[(i + 1) % 3]
            bx, by = verts[(i + 2) % 3]
            e = (bx - ax) * (py - ay) - (by - ay) * (px - ax)
            dx, dy = bx - ax, by - ay
            top_left = dy < 0.0 or (dy == 0.0 and dx > 0.0)
            inside &= (e > 0.0) | ((e == 0.0) & top_left)
            weights.append(e / area)
        if not inside.any():
            return
        b = [wt[inside] for wt in weights]
        yy = py[inside].astype(np.intp)
        xx = px[inside].astype(np.intp)
        z = b[0] * depth[0] + b[1] * depth[1] + b[2] * depth[2]
        passed = z <= self.depth[yy, xx]
        if not passed.any():
            return
        yy, xx, z = yy[passed], xx[passed], z[passed]
        b = [wt[passed] for wt in b]
        inv = b[0] / w[0] + b[1] / w[1] + b[2] / w[2]
        lit = sum((b[i] / w[i])[:, None] * colors[i] for i in range(3)) / inv[:, None]
        src = lit * tex[:3]
        dst = self.color[yy, xx]
        if op == OP_LOAD:
            out = src
        elif op == OP_ADD:
            out = dst + src
        elif op == OP_BLEND:
            alpha = tex[3]
            if alpha < 1.0 / 255.0:
                return
            out = src * alpha + dst * (1.0 - alpha)
        else:
            raise ValueError("material operation %d is not in the reference scene" % op)
        self.color[yy, xx] = np.round(np.clip(out, 0.0, 1.0) * 255.0) / 255.0
        if write_depth:
            self.depth[yy, xx] = z


def rasterise(scene):
    width, height = scene["width"], scene["height"]
    cam = Camera(scene["camera"], width, height)
    frame = Frame(width, height, scene["clear"])

    draws = []
    for box in scene["boxes"]:
        mat = scene["materials"][box["material"]]
        pos, nrm, tris = box_mesh(box["half"])
        rot = rotation(box["axis"], box["angle"])
        world_pos = pos @ rot.T + box["position"]
        world_nrm = nrm @ rot.T
        colors = vertex_colors(scene, world_pos, world_nrm)
        view = cam.view(world_pos)
        centre_depth = cam.view(box["position"][None, :])[0, 2]
        argb = mat["color"]
        tex = np.array([(argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255]) / 255.0
        draws.append((mat["op"], centre_depth, view, colors, tris, tex))

    # The opaque group first (depth decides among them), then the translucent
    # boxes farthest first.
    opaque = [d for d in draws if d[0] == OP_LOAD]
    translucent = sorted((d for d in draws if d[0] != OP_LOAD), key=lambda d: -d[1])
    for op, _, view, colors, tris, tex in opaque + translucent:
        sx, sy, depth, w = cam.project(view)
        write_depth = op != OP_ADD
        for t in tris:
            if (w[t] <= cam.near).any():
                frame.skipped_near += 1
                continue
            frame.triangle(sx[t], sy[t], depth[t], w[t], colors[t], tex, op, write_depth)
    return np.round(frame.color * 255.0).astype(np.uint8), frame.skipped_near


# ---------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------
def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = []
    pos = 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end])
        pos = end
    if parts[0] != b"P6" or int(parts[3]) != 255:
        raise ValueError("%s is not an 8-bit binary PPM" % path)
    width, height = int(parts[1]), int(parts[2])
    pixels = np.frombuffer(data, dtype=np.uint8, count=width * height * 3, offset=pos + 1)
    return pixels.reshape(height, width, 3)


def write_ppm(path, pixels):
    height, width, _ = pixels.shape
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(np.ascontiguousarray(pixels, dtype=np.uint8).tobytes())


def neighbourhood_error(image, reference):
    """Per pixel of image: the smallest over the 3 x 3 neighbourhood of the
    reference of the largest channel difference."""
    height, width, _ = image.shape
    padded = np.pad(reference.astype(np.int16), ((1, 1), (1, 1), (0, 0)), mode="constant", constant_values=-1000)
    img = image.astype(np.int16)
    best = np.full((height, width), 1000, dtype=np.int16)
    for dy in range(3):
        for dx in range(3):
            shifted = padded[dy:dy + height, dx:dx + width]
            err = np.abs(img - shifted).max(axis=2)
            np.minimum(best, err, out=best)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="the drawing test's folder (scene.txt and NAME.ppm)")
    parser.add_argument("name", help="the back-end's picture: NAME.ppm, or NAME.skipped without a device")
    parser.add_argument("--tolerance", type=int, default=2, help="largest channel difference (of 255)")
    parser.add_argument("--share", type=float, default=0.995, help="smallest share of pixels that must agree")
    args = parser.parse_args()

    description = os.path.join(args.folder, "scene.txt")
    image_path = os.path.join(args.folder, args.name + ".ppm")
    if os.path.exists(os.path.join(args.folder, args.name + ".skipped")):
        print("refscene: %s had no device; nothing to compare" % args.name)
        return SKIP_STATUS
    for path in (description, image_path):
        if not os.path.exists(path):
            print("refscene: %s is missing (did the drawing test run?)" % path)
            return 2

    scene = parse_description(description)
    reference, skipped_near = rasterise(scene)
    write_ppm(os.path.join(args.folder, args.name + ".reference.ppm"), reference)
    image = read_ppm(image_path)
    if image.shape != reference.shape:
        print("refscene: %s is %dx%d, the scene %dx%d" % (image_path, image.shape[1], image.shape[0],
                                                          reference.shape[1], reference.shape[0]))
        return 1

    error = neighbourhood_error(image, reference)
    good = error <= args.tolerance
    share = float(good.mean())
    # Where the two differ, for a look: the picture darkened, the misses white.
    marked = image // 3
    marked[~good] = 255
    write_ppm(os.path.join(args.folder, args.name + ".misses.ppm"), marked)
    direct = np.abs(image.astype(np.int16) - reference.astype(np.int16)).max(axis=2)
    print("refscene: %s: %.4f%% of %d pixels within %d/255 of their 3x3 neighbourhood (need %.2f%%); "
          "%.4f%% equal within that without the neighbourhood; largest miss %d; triangles past the near plane %d"
          % (args.name, share * 100.0, good.size, args.tolerance, args.share * 100.0,
             float((direct <= args.tolerance).mean()) * 100.0, int(error.max()), skipped_near))
    return 0 if share >= args.share else 1


if __name__ == "__main__":
    sys.exit(main())
