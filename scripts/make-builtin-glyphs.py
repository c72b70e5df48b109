#!/usr/bin/env python3
# make-builtin-glyphs: writes src/Engine/Gr/Fnt/FntBuiltin.cpp, the built-in glyph range (codes 33 to 126).
#
# The glyphs are rasterised from DejaVu Sans Mono, whose licence allows them
# to be reproduced and distributed with the notice below (DejaVu's own
# changes are in the public domain). The tool reads the TrueType tables it
# needs itself ('head', 'hhea', 'maxp', 'cmap', 'loca', 'glyf', 'hmtx'),
# flattens the quadratic outlines and measures each pixel's coverage by
# supersampling with the non-zero winding rule, then writes every glyph in
# the run-length form the glyph decoder reads: header numbers (top offset,
# width - 1, height - 1), a type nibble, and the spans. Python 3, standard
# library only.
#
#   scripts/make-builtin-glyphs.py [--font PATH] [--out PATH] [--check]
#
# --check regenerates into memory and fails when the committed file differs.
#
# Font licence (Bitstream Vera, from the font's copyright file):
#
#   Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera
#   is a trademark of Bitstream, Inc. DejaVu changes are in public domain.
#
#   Permission is hereby granted, free of charge, to any person obtaining a
#   copy of the fonts accompanying this license ("Fonts") and associated
#   documentation files (the "Font Software"), to reproduce and distribute
#   the Font Software, including without limitation the rights to use, copy,
#   merge, publish, distribute, and/or sell copies of the Font Software, and
#   to permit persons to whom the Font Software is furnished to do so,
#   subject to the following conditions:
#
#   The above copyright and trademark notices and this permission notice
#   shall be included in all copies of one or more of the Font Software
#   typefaces.
#
#   The Font Software may be modified, altered, or added to, and in
#   particular the designs of glyphs or characters in the Fonts may be
#   modified and additional glyphs or characters may be added to the Fonts,
#   only if the fonts are renamed to names not containing either the words
#   "Bitstream" or the word "Vera".
#
#   This License becomes null and void to the extent applicable to Fonts or
#   Font Software that has been modified and is distributed under the
#   "Bitstream Vera" names.
#
#   The Font Software may be sold as part of a larger software package but
#   no copy of one or more of the Font Software typefaces may be sold by
#   itself.
#
#   THE FONT SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
#   EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO ANY WARRANTIES OF
#   MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT OF
#   COPYRIGHT, PATENT, TRADEMARK, OR OTHER RIGHT. IN NO EVENT SHALL
#   BITSTREAM OR THE GNOME FOUNDATION BE LIABLE FOR ANY CLAIM, DAMAGES OR
#   OTHER LIABILITY, INCLUDING ANY GENERAL, SPECIAL, INDIRECT, INCIDENTAL, OR
#   CONSEQUENTIAL DAMAGES, WHETHER IN AN ACTION OF CONTRACT, TORT OR
#   OTHERWISE, ARISING FROM, OUT OF THE USE OR INABILITY TO USE THE FONT
#   SOFTWARE OR FROM OTHER DEALINGS IN THE FONT SOFTWARE.
#
#   Except as contained in this notice, the names of Gnome, the Gnome
#   Foundation, and Bitstream Inc., shall not be used in advertising or
#   otherwise to promote the sale, use or other dealings in this Font
#   Software without prior written authorization from the Gnome Foundation
#   or Bitstream Inc., respectively. For further information, contact: fonts
#   at gnome dot org.

import argparse
import os
import struct
import sys

FIRST_CODE = 33
LAST_CODE = 126
CELL_W = 18
CELL_H = 21
SUPERSAMPLE = 16        # samples per pixel side: 256 per pixel, a full byte of coverage
CURVE_STEPS = 8         # line segments per quadratic curve

LEVELS = [0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255]

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf'
DEFAULT_OUT = os.path.join(ROOT, 'src', 'Engine', 'Gr', 'FntBuiltin.cpp')


# ---------------------------------------------------------------------------
# TrueType tables
# ---------------------------------------------------------------------------
class Font:
    def __init__(self, data):
        self.data = data
        num_tables = struct.unpack_from('>H', data, 4)[0]
        self.tables = {}
        for i in range(num_tables):
            tag, _, offset, length = struct.unpack_from('>4sIII', data, 12 + 16 * i)
            self.tables[tag.decode('latin-1')] = (offset, length)
        head = self.table('head')
        self.units_per_em = struct.unpack_from('>H', data, head + 18)[0]
        self.long_loca = struct.unpack_from('>h', data, head + 50)[0] == 1
        hhea = self.table('hhea')
        self.ascender, self.descender = struct.unpack_from('>hh', data, hhea + 4)
        self.num_hmetrics = struct.unpack_from('>H', data, hhea + 34)[0]
        self.num_glyphs = struct.unpack_from('>H', data, self.table('maxp') + 4)[0]
        self.cmap = self.read_cmap()

    def table(self, tag):
        if tag not in self.tables:
            raise SystemExit('font has no %r table' % tag)
        return self.tables[tag][0]

    def read_cmap(self):
        base = self.table('cmap')
        count = struct.unpack_from('>H', self.data, base + 2)[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack_from('>HHI', self.data, base + 4 + 8 * i)
            sub = base + offset
            fmt = struct.unpack_from('>H', self.data, sub)[0]
            if fmt == 4 and (platform, encoding) in ((3, 1), (0, 3), (0, 4), (0, 1)):
                return self.read_cmap4(sub)
        raise SystemExit('font has no Unicode cmap of format 4')

    def read_cmap4(self, sub):
        seg_count = struct.unpack_from('>H', self.data, sub + 6)[0] // 2
        ends = struct.unpack_from('>%dH' % seg_count, self.data, sub + 14)
        starts_at = sub + 16 + 2 * seg_count
        starts = struct.unpack_from('>%dH' % seg_count, self.data, starts_at)
        deltas = struct.unpack_from('>%dh' % seg_count, self.data, starts_at + 2 * seg_count)
        ranges_at = starts_at + 4 * seg_count
        ranges = struct.unpack_from('>%dH' % seg_count, self.data, ranges_at)
        mapping = {}
        for seg in range(seg_count):
            for code in range(starts[seg], ends[seg] + 1):
                if code == 0xFFFF:
                    continue
                if ranges[seg] == 0:
                    glyph = (code + deltas[seg]) & 0xFFFF
                else:
                    at = ranges_at + 2 * seg + ranges[seg] + 2 * (code - starts[seg])
                    glyph = struct.unpack_from('>H', self.data, at)[0]
                    if glyph:
                        glyph = (glyph + deltas[seg]) & 0xFFFF
                mapping[code] = glyph
        return mapping

    def glyph_offset(self, glyph):
        loca = self.table('loca')
        if self.long_loca:
            start, end = struct.unpack_from('>II', self.data, loca + 4 * glyph)
        else:
            start, end = (2 * v for v in struct.unpack_from('>HH', self.data, loca + 2 * glyph))
        return self.table('glyf') + start, end - start

    def advance(self, glyph):
        hmtx = self.table('hmtx')
        index = min(glyph, self.num_hmetrics - 1)
        return struct.unpack_from('>H', self.data, hmtx + 4 * index)[0]

    # Contours as lists of (x, y, on_curve) in font units.
    def contours(self, glyph, depth=0):
        offset, length = self.glyph_offset(glyph)
        if length == 0:
            return []
        n = struct.unpack_from('>h', self.data, offset)[0]
        if n >= 0:
            return self.simple_contours(offset, n)
        if depth > 8:
            raise SystemExit('composite glyphs nest too deep')
        return self.composite_contours(offset, depth)

    def simple_contours(self, offset, n):
        at = offset + 10
        ends = struct.unpack_from('>%dH' % n, self.data, at)
        at += 2 * n
        instructions = struct.unpack_from('>H', self.data, at)[0]
        at += 2 + instructions
        points = ends[-1] + 1 if n else 0
        flags = []
        while len(flags) < points:
            flag = self.data[at]
            at += 1
            flags.append(flag)
            if flag & 8:
                repeat = self.data[at]
                at += 1
                flags.extend([flag] * repeat)
        flags = flags[:points]
        xs, at = self.coords(flags, at, 2, 16)
        ys, at = self.coords(flags, at, 4, 32)
        result, first = [], 0
        for end in ends:
            result.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(first, end + 1)])
            first = end + 1
        return result

    def coords(self, flags, at, short_bit, same_bit):
        values, value = [], 0
        for flag in flags:
            if flag & short_bit:
                delta = self.data[at]
                at += 1
                value += delta if flag & same_bit else -delta
            elif not flag & same_bit:
                value += struct.unpack_from('>h', self.data, at)[0]
                at += 2
            values.append(value)
        return values, at

    def composite_contours(self, offset, depth):
        at = offset + 10
        result = []
        while True:
            flags, glyph = struct.unpack_from('>HH', self.data, at)
            at += 4
            if flags & 1:
                dx, dy = struct.unpack_from('>hh', self.data, at)
                at += 4
            else:
                dx, dy = struct.unpack_from('>bb', self.data, at)
                at += 2
            if not flags & 2:
                raise SystemExit('composite glyphs placed by points are not supported')
            a, b, c, d = 1.0, 0.0, 0.0, 1.0
            if flags & 8:
                a = d = struct.unpack_from('>h', self.data, at)[0] / 16384.0
                at += 2
            elif flags & 0x40:
                a, d = (v / 16384.0 for v in struct.unpack_from('>hh', self.data, at))
                at += 4
            elif flags & 0x80:
                a, b, c, d = (v / 16384.0 for v in struct.unpack_from('>hhhh', self.data, at))
                at += 8
            for contour in self.contours(glyph, depth + 1):
                result.append([(a * x + c * y + dx, b * x + d * y + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return result


# ---------------------------------------------------------------------------
# Rasterising
# ---------------------------------------------------------------------------
def flatten(contour):
    """Line segments of one closed quadratic contour."""
    n = len(contour)
    if n == 0:
        return []
    # Start on an on-curve point; two off-curve points in a row imply one between them.
    pts = []
    for i in range(n):
        x, y, on = contour[i]
        nx, ny, non = contour[(i + 1) % n]
        pts.append((x, y, on))
        if not on and not non:
            pts.append(((x + nx) / 2.0, (y + ny) / 2.0, True))
    start = next((i for i, p in enumerate(pts) if p[2]), None)
    if start is None:
        return []
    pts = pts[start:] + pts[:start]
    segments = []
    cur = pts[0][:2]
    i = 1
    m = len(pts)
    while i <= m:
        p = pts[i % m]
        if p[2]:
            segments.append((cur, p[:2]))
            cur = p[:2]
            i += 1
        else:
            end = pts[(i + 1) % m][:2]
            prev = cur
            for step in range(1, CURVE_STEPS + 1):
                t = step / CURVE_STEPS
                u = 1 - t
                q = (u * u * cur[0] + 2 * u * t * p[0] + t * t * end[0],
                     u * u * cur[1] + 2 * u * t * p[1] + t * t * end[1])
                segments.append((prev, q))
                prev = q
            cur = end
            i += 2
    return segments


def coverage(segments):
    """Coverage 0..255 of every pixel of the cell; segments in pixel units, y downward."""
    cells = [[0] * CELL_W for _ in range(CELL_H)]
    for row in range(CELL_H):
        for sub in range(SUPERSAMPLE):
            y = row + (sub + 0.5) / SUPERSAMPLE
            crossings = []
            for (x0, y0), (x1, y1) in segments:
                if y0 == y1:
                    continue
                if (y0 <= y < y1) or (y1 <= y < y0):
                    x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                    crossings.append((x, 1 if y1 > y0 else -1))
            crossings.sort()
            winding = 0
            for k in range(len(crossings) - 1):
                winding += crossings[k][1]
                if winding == 0:
                    continue
                left, right = crossings[k][0], crossings[k + 1][0]
                # Samples at x = column + (s + 0.5) / SUPERSAMPLE inside [left, right).
                first = max(0, int(-(-(left * SUPERSAMPLE - 0.5) // 1)))
                last = min(CELL_W * SUPERSAMPLE, int(-(-(right * SUPERSAMPLE - 0.5) // 1)))
                for s in range(first, last):
                    cells[row][s // SUPERSAMPLE] += 1
    full = SUPERSAMPLE * SUPERSAMPLE
    return [[min(255, (v * 255 + full // 2) // full) for v in line] for line in cells]


def quantise(value):
    """The level nibble nearest to a coverage value."""
    return min(range(16), key=lambda n: (abs(LEVELS[n] - value), n))


# ---------------------------------------------------------------------------
# Run-length coding
# ---------------------------------------------------------------------------
def number_nibbles(value):
    if value < 8:
        return [value]
    if value <= 119:
        return [8 | (value & 7), value >> 3]
    assert value <= 2047
    return [8 | (value & 7), 15, (value >> 3) & 15, value >> 7]


def run_nibbles(length):
    assert length >= 1
    if length <= 15:
        return [length - 1]
    out, rest = [15], length - 16
    while rest >= 15:
        out.append(15)
        rest -= 15
    out.append(rest)
    return out


def encode(top, nibble_rows):
    width, height = len(nibble_rows[0]), len(nibble_rows)
    pixels = [n for line in nibble_rows for n in line]
    out = number_nibbles(top) + number_nibbles(width - 1) + number_nibbles(height - 1)
    if all(n in (0, 15) for n in pixels):
        kind = 15 if pixels[0] == 15 else 0
        out.append(kind)
        i = 0
        while i < len(pixels):
            j = i
            while j < len(pixels) and pixels[j] == pixels[i]:
                j += 1
            out += run_nibbles(j - i)
            i = j
    else:
        out.append(1)
        i = 0
        while i < len(pixels):
            n = pixels[i]
            if n in (0, 15):
                j = i
                while j < len(pixels) and pixels[j] == n:
                    j += 1
                out += [n] + run_nibbles(j - i)
                i = j
            else:
                out.append(n)
                i += 1
    if len(out) % 2:
        out.append(0)
    return bytes(out[k] | out[k + 1] << 4 for k in range(0, len(out), 2))


def decode(data, at):
    """(top, width, height, levels, end): the reading side, to check the writing side."""
    state = {'pos': at * 2}

    def nibble():
        p = state['pos']
        state['pos'] += 1
        b = data[p // 2]
        return b >> 4 if p & 1 else b & 15

    def number():
        a = nibble()
        if a < 8:
            return a
        b = nibble()
        if b < 15:
            return (a & 7) | b << 3
        c, d = nibble(), nibble()
        return (a & 7) | c << 3 | d << 7

    def run():
        a = nibble()
        total = a + 1
        while a == 15:
            a = nibble()
            total += a
        return total

    top, width, height = number(), number() + 1, number() + 1
    kind = nibble()
    assert kind in (0, 1, 15)
    levels, level = [], 0 if kind == 0 else 255
    while len(levels) < width * height:
        if kind == 1:
            n = nibble()
            count = run() if n in (0, 15) else 1
            levels += [LEVELS[n]] * count
        else:
            levels += [level] * run()
            level = 255 - level
    assert len(levels) == width * height
    return top, width, height, levels, (state['pos'] + 1) // 2


# ---------------------------------------------------------------------------
# The range
# ---------------------------------------------------------------------------
def build(font_path):
    with open(font_path, 'rb') as f:
        font = Font(f.read())
    scale = CELL_H / float(font.ascender - font.descender)
    baseline = font.ascender * scale
    blob = bytearray()
    for code in range(FIRST_CODE, LAST_CODE + 1):
        glyph = font.cmap.get(code, 0)
        if not glyph:
            raise SystemExit('font has no glyph for code %d' % code)
        segments = []
        for contour in font.contours(glyph):
            for (x0, y0), (x1, y1) in flatten(contour):
                segments.append(((x0 * scale, baseline - y0 * scale), (x1 * scale, baseline - y1 * scale)))
        cells = coverage(segments)
        nibbles = [[quantise(v) for v in line] for line in cells]
        rows = [r for r in range(CELL_H) if any(nibbles[r])]
        cols = [c for c in range(CELL_W) if any(nibbles[r][c] for r in range(CELL_H))]
        if not rows:
            raise SystemExit('code %d has no ink at this size' % code)
        top, bottom = rows[0], rows[-1] + 1
        left, right = cols[0], cols[-1] + 1
        box = [line[left:right] for line in nibbles[top:bottom]]
        data = encode(top, box)
        got = decode(data, 0)
        want = [LEVELS[n] for line in box for n in line]
        assert got[:3] == (top, right - left, bottom - top) and got[3] == want and got[4] == len(data), code
        blob += data
    return bytes(blob)


def cpp_source(blob, font_path):
    lines = []
    lines.append('// FntBuiltin: the built-in glyph range, codes 33 to 126 in cells of 18 x 21 (generated, do not edit).')
    lines.append('//')
    lines.append('// Written by scripts/make-builtin-glyphs.py from %s.' % os.path.basename(font_path))
    lines.append('// The glyphs are DejaVu Sans Mono, under the Bitstream Vera licence:')
    lines.append('//')
    lines.append('//   Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera')
    lines.append('//   is a trademark of Bitstream, Inc. DejaVu changes are in public domain.')
    lines.append('//')
    lines.append('//   The full permission notice that must travel with the glyphs is in the')
    lines.append('//   header of scripts/make-builtin-glyphs.py.')
    lines.append('#include "Engine/Gr/Fnt/FntGlyph.h"')
    lines.append('')
    lines.append('static const u8 s_builtinGlyphs[%d] = {' % len(blob))
    for i in range(0, len(blob), 16):
        lines.append('    ' + ' '.join('0x%02X,' % b for b in blob[i:i + 16]))
    lines.append('};')
    lines.append('')
    lines.append('void FntBuiltinRange (u32 * firstChar, const u8 ** data, u32 * bytes, Coord2u * cellDims) {')
    lines.append('    *firstChar = %d;' % FIRST_CODE)
    lines.append('    *data      = s_builtinGlyphs;')
    lines.append('    *bytes     = sizeof(s_builtinGlyphs);')
    lines.append('    *cellDims  = { %d, %d };' % (CELL_W, CELL_H))
    lines.append('}')
    return '\n'.join(lines) + '\n'


def main():
    parser = argparse.ArgumentParser(description='Write the built-in glyph range.')
    parser.add_argument('--font', default=DEFAULT_FONT)
    parser.add_argument('--out', default=DEFAULT_OUT)
    parser.add_argument('--check', action='store_true')
    args = parser.parse_args()
    source = cpp_source(build(args.font), args.font)
    if args.check:
        with open(args.out) as f:
            if f.read() != source:
                print('%s is not what the tool writes' % args.out, file=sys.stderr)
                return 1
        return 0
    with open(args.out, 'w') as f:
        f.write(source)
    return 0


if __name__ == '__main__':
    sys.exit(main())
