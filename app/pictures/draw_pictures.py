#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Draws Kalvetor's pictures (background, browse glyph, button glyphs, icon) and writes their files.
"""Run without arguments to rewrite the pictures beside this script, or give
another folder to write them there.  Only +, -, *, / and sqrt are used on
floats, so every run on every machine writes the same bytes."""

import os
import struct
import sys
from math import sqrt

# ---------------------------------------------------------------------------
# Colours and paints

def rgb(hex_text, alpha=1.0):
    v = int(hex_text.lstrip("#"), 16)
    return ((v >> 16) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, alpha)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def ramp(stops, t):
    """The colour at t in 0..1 along stops of (offset, colour)."""
    for i in range(1, len(stops)):
        if t <= stops[i][0]:
            o0, c0 = stops[i - 1]
            o1, c1 = stops[i]
            return mix(c0, c1, (t - o0) / (o1 - o0) if o1 > o0 else 1.0)
    return stops[-1][1]


def gradient(x0, y0, x1, y1, stops):
    """Linear gradient from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    return lambda x, y: ramp(stops, clamp01(((x - x0) * dx + (y - y0) * dy) / length2))


def radial(cx, cy, r, stops):
    return lambda x, y: ramp(stops, clamp01(sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r))


def solid(colour):
    return lambda x, y: colour

# ---------------------------------------------------------------------------
# Shapes as signed distances in pixels (negative inside)

def circle(cx, cy, r):
    return lambda x, y: sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r


def ellipse(cx, cy, a, b):
    def d(x, y):
        ux, uy = (x - cx) / a, (y - cy) / b
        k = sqrt(ux * ux + uy * uy)
        if k < 1e-9:
            return -min(a, b)
        gx, gy = ux / a, uy / b
        return (k - 1.0) * k / sqrt(gx * gx + gy * gy)
    return d


def box(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        return sqrt(ox * ox + oy * oy) + min(max(qx, qy), 0.0) - r
    return d


def segment_distance(x, y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    wx, wy = x - ax, y - ay
    t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey))
    px, py = wx - ex * t, wy - ey * t
    return sqrt(px * px + py * py)


def polyline(points, half_width):
    """A stroked open path with round joins and caps."""
    def d(x, y):
        best = 1e9
        for i in range(len(points) - 1):
            (ax, ay), (bx, by) = points[i], points[i + 1]
            best = min(best, segment_distance(x, y, ax, ay, bx, by))
        return best - half_width
    return d


def polygon(points):
    n = len(points)

    def d(x, y):
        best = 1e18
        sign = 1.0
        j = n - 1
        for i in range(n):
            (xi, yi), (xj, yj) = points[i], points[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey))
            bx, by = wx - ex * t, wy - ey * t
            best = min(best, bx * bx + by * by)
            c1, c2, c3 = y >= yi, y < yj, ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign
            j = i
        return sign * sqrt(best)
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def below(y0):
    """The half plane under the line y = y0."""
    return lambda x, y: y0 - y


def grown(shape, by):
    return lambda x, y: shape(x, y) - by

# ---------------------------------------------------------------------------
# Canvas: premultiplied RGBA floats, anti-aliased by the distance at each
# pixel centre

class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def _paint(self, coverage_at, paint, clip):
        for y in range(self.height):
            for x in range(self.width):
                px, py = x + 0.5, y + 0.5
                cov = coverage_at(px, py)
                if cov <= 0.0:
                    continue
                if clip is not None:
                    cov *= clamp01(0.5 - clip(px, py))
                    if cov <= 0.0:
                        continue
                r, g, b, a = paint(px, py)
                a *= cov
                dst = self.pixels[y * self.width + x]
                keep = 1.0 - a
                dst[0] = r * a + dst[0] * keep
                dst[1] = g * a + dst[1] * keep
                dst[2] = b * a + dst[2] * keep
                dst[3] = a + dst[3] * keep

    def fill(self, shape, paint, clip=None):
        self._paint(lambda x, y: clamp01(0.5 - shape(x, y)), paint, clip)

    def stroke(self, shape, width, paint, clip=None):
        half = width / 2.0
        self._paint(lambda x, y: min(clamp01(half + 0.5 - abs(shape(x, y))), width), paint, clip)

    def straight(self, x, y):
        """Unpremultiplied colour and alpha of one pixel."""
        r, g, b, a = self.pixels[y * self.width + x]
        if a <= 0.0:
            return (0.0, 0.0, 0.0, 0.0)
        return (r / a, g / a, b / a, a)

# ---------------------------------------------------------------------------
# The pieces of the artwork

BLUE_OUTLINE = rgb("#1E3F66")
BLUE_DARK = rgb("#2B5A8C")
BLUE = rgb("#3A6EA5")
BLUE_LIGHT = rgb("#6E9CCB")
BLUE_PALE = rgb("#B9D0EA")
BLUE_TOP = rgb("#DCE8F5")
WHITE = rgb("#FFFFFF")

GREEN_OUTLINE = rgb("#1F6A2A")
GREEN_DARK = rgb("#2E8B3A")
GREEN = rgb("#46AD4F")
GREEN_LIGHT = rgb("#7CCB7F")

BOX_OUTLINE = rgb("#7A5A2A")
BOX_DARK = rgb("#C49A55")
BOX = rgb("#DDB878")
BOX_LIGHT = rgb("#EED7A6")

ORANGE_OUTLINE = rgb("#9A4B0C")
ORANGE_DARK = rgb("#D06A12")
ORANGE = rgb("#F08C28")
ORANGE_LIGHT = rgb("#F8B868")

RED_OUTLINE = rgb("#7E1B14")
RED_DARK = rgb("#B42A1E")
RED = rgb("#DC4331")
RED_LIGHT = rgb("#F07A66")


def draw_database(c, cx, top, bottom, rx, ry, bands=2, line=1.0):
    """A database drum: a cylinder with a light lid and grooves between its disks."""
    left, right = cx - rx, cx + rx
    body = union(box(left, top, right, bottom), ellipse(cx, bottom, rx, ry))
    whole = union(body, ellipse(cx, top, rx, ry))
    shade = gradient(left, 0, right, 0, [
        (0.0, BLUE_DARK), (0.22, BLUE_LIGHT), (0.42, BLUE), (1.0, BLUE_DARK)])
    c.fill(whole, shade)
    step = (bottom - top) / (bands + 1)
    for i in range(1, bands + 1):
        y0 = top + step * i
        groove = ellipse(cx, y0, rx, ry)
        c.stroke(groove, line, solid(rgb("#1E3F66", 0.75)), clip=intersect(below(y0), whole))
        c.stroke(ellipse(cx, y0 + line, rx, ry), line, solid(rgb("#FFFFFF", 0.30)),
                 clip=intersect(below(y0 + line), grown(whole, -line)))
    lid = ellipse(cx, top, rx, ry)
    c.fill(lid, gradient(0, top - ry, 0, top + ry, [(0.0, BLUE_TOP), (1.0, BLUE_PALE)]))
    c.stroke(lid, line, solid(rgb("#2B5A8C", 0.9)), clip=below(top))
    c.stroke(whole, line, solid(BLUE_OUTLINE))


def draw_badge(c, cx, cy, r, mark, ring=1.0):
    """A green round badge with a white mark, set off from what lies beneath by a white ring."""
    if ring > 0.0:
        c.fill(circle(cx, cy, r + ring), solid(WHITE))
    c.fill(circle(cx, cy, r), gradient(0, cy - r, 0, cy + r, [(0.0, GREEN_LIGHT), (0.45, GREEN), (1.0, GREEN_DARK)]))
    c.stroke(circle(cx, cy, r - 0.5), 1.0, solid(GREEN_OUTLINE))
    c.fill(mark, solid(WHITE))


def draw_archive_box(c, x0, y0, x1, y1, lid_height):
    """A storage box seen from the front: a lid a little wider than the body and a hand hold."""
    body = box(x0 + 1, y0 + lid_height - 1, x1 - 1, y1)
    c.fill(body, gradient(0, y0, 0, y1, [(0.0, BOX), (1.0, BOX_DARK)]))
    c.stroke(body, 1.0, solid(BOX_OUTLINE))
    lid = box(x0, y0, x1, y0 + lid_height, 0.5)
    c.fill(lid, gradient(0, y0, 0, y0 + lid_height, [(0.0, BOX_LIGHT), (1.0, BOX)]))
    c.stroke(lid, 1.0, solid(BOX_OUTLINE))
    mid = (x0 + x1) / 2.0
    hy = y0 + lid_height + (y1 - y0 - lid_height) * 0.38
    hold = box(mid - 3.0, hy - 1.0, mid + 3.0, hy + 1.0, 1.0)
    c.fill(hold, solid(rgb("#5C4320")))


def bend(start, corner, end, steps=16):
    """Points along the quadratic curve from start to end drawn towards corner."""
    points = []
    for i in range(steps + 1):
        t = i / steps
        u = 1.0 - t
        points.append((u * u * start[0] + 2 * u * t * corner[0] + t * t * end[0],
                       u * u * start[1] + 2 * u * t * corner[1] + t * t * end[1]))
    return points


def arrow_shape(points, half_width, head_length, head_half_width, towards=None):
    """A path ending in an arrow head at its last point, pointing away from towards (or the point before)."""
    bx, by = points[-1]
    ax, ay = towards if towards is not None else points[-2]
    dx, dy = bx - ax, by - ay
    length = sqrt(dx * dx + dy * dy)
    ux, uy = dx / length, dy / length
    base_x, base_y = bx - ux * head_length, by - uy * head_length
    shaft = [(x, y) for x, y in points if (x - base_x) * ux + (y - base_y) * uy < 0.0]
    shaft.append((base_x + ux * 0.5, base_y + uy * 0.5))
    head = polygon([(bx, by),
                    (base_x - uy * head_half_width, base_y + ux * head_half_width),
                    (base_x + uy * head_half_width, base_y - ux * head_half_width)])
    return union(polyline(shaft, half_width), head)


def draw_arrow(c, shape, light, mid, dark, outline, x0, y0, x1, y1):
    c.fill(grown(shape, 1.0), solid(rgb("#FFFFFF", 0.9)))
    c.fill(shape, gradient(x0, y0, x1, y1, [(0.0, light), (0.5, mid), (1.0, dark)]))
    c.stroke(shape, 1.0, solid(outline))

# ---------------------------------------------------------------------------
# The pictures

def draw_test():
    c = Canvas(32, 32)
    draw_database(c, 14.0, 6.5, 25.5, 9.5, 3.5)
    check = polyline([(19.6, 23.4), (22.3, 26.1), (27.0, 20.6)], 1.25)
    draw_badge(c, 23.5, 23.5, 7.0, check)
    return c


def draw_archive():
    c = Canvas(32, 32)
    draw_database(c, 9.0, 4.5, 18.5, 7.0, 2.5)
    draw_archive_box(c, 13.0, 17.0, 31.0, 30.0, 5.0)
    shape = arrow_shape(bend((16.0, 9.5), (23.0, 9.5), (23.0, 19.5)), 1.6, 5.5, 4.5, towards=(23.0, 9.5))
    draw_arrow(c, shape, GREEN_LIGHT, GREEN, GREEN_DARK, GREEN_OUTLINE, 17, 6, 26, 19)
    return c


def draw_restore():
    c = Canvas(32, 32)
    draw_database(c, 23.0, 4.5, 18.5, 7.0, 2.5)
    draw_archive_box(c, 1.0, 17.0, 19.0, 30.0, 5.0)
    shape = arrow_shape(bend((9.0, 18.0), (9.0, 9.5), (18.0, 9.5)), 1.6, 5.5, 4.5, towards=(9.0, 9.5))
    draw_arrow(c, shape, ORANGE_LIGHT, ORANGE, ORANGE_DARK, ORANGE_OUTLINE, 8, 6, 17, 17)
    return c


def draw_close():
    c = Canvas(32, 32)
    disc = circle(16.0, 16.0, 12.5)
    c.fill(disc, gradient(0, 3.5, 0, 28.5, [(0.0, RED_LIGHT), (0.45, RED), (1.0, RED_DARK)]))
    c.fill(ellipse(16.0, 10.0, 9.0, 5.5), gradient(0, 4.5, 0, 15.5, [(0.0, rgb("#FFFFFF", 0.45)), (1.0, rgb("#FFFFFF", 0.0))]))
    c.stroke(circle(16.0, 16.0, 12.0), 1.0, solid(RED_OUTLINE))
    cross = union(polyline([(11.5, 11.5), (20.5, 20.5)], 1.8), polyline([(20.5, 11.5), (11.5, 20.5)], 1.8))
    c.fill(grown(cross, 0.8), solid(rgb("#7E1B14", 0.35)))
    c.fill(cross, solid(WHITE))
    return c


def draw_browse():
    """An open folder: the back with its tab, a sheet of paper, the front flap tipped forward."""
    c = Canvas(16, 16)
    outline = rgb("#9C6A12")
    back = union(box(1.0, 3.0, 13.0, 14.0, 0.5), box(1.0, 2.0, 6.0, 5.0, 0.5))
    c.fill(back, gradient(0, 2, 0, 14, [(0.0, rgb("#E6AE42")), (1.0, rgb("#C58A20"))]))
    c.stroke(grown(back, -0.5), 1.0, solid(outline))
    paper = box(3.0, 5.0, 12.0, 12.0)
    c.fill(paper, solid(WHITE))
    c.stroke(grown(paper, -0.5), 1.0, solid(rgb("#B4B4B4")))
    flap = polygon([(1.0, 14.0), (4.0, 8.0), (16.0, 8.0), (13.0, 14.0)])
    c.fill(flap, gradient(0, 8, 0, 14, [(0.0, rgb("#FFE38C")), (1.0, rgb("#F2BA40"))]))
    c.fill(polyline([(5.2, 9.5), (13.8, 9.5)], 0.5), solid(rgb("#FFF6D2", 0.9)))
    c.stroke(grown(flap, -0.5), 1.0, solid(outline))
    return c


def draw_icon(size):
    c = Canvas(size, size)
    if size == 32:
        draw_database(c, 13.0, 6.5, 25.5, 11.5, 4.0)
        plus = union(box(23.0, 20.0, 25.0, 28.0), box(20.0, 23.0, 28.0, 25.0))
        draw_badge(c, 24.0, 24.0, 7.0, plus)
    else:
        draw_database(c, 6.5, 3.5, 12.5, 5.0, 2.0, bands=1)
        plus = union(box(11.0, 9.0, 12.0, 14.0), box(9.0, 11.0, 14.0, 12.0))
        draw_badge(c, 11.5, 11.5, 4.5, plus, ring=0.0)
    return c


def draw_background():
    width, height = 200, 150
    c = Canvas(width, height)
    # A light steel-blue wash near the header fading into a quiet grey; only
    # slow changes, so the picture stays smooth however it is stretched.
    c.fill(box(-1, -1, width + 1, height + 1), gradient(0, 0, 0, height, [
        (0.0, rgb("#DCE5EF")), (0.22, rgb("#E8EDF3")), (0.7, rgb("#EEF0F3")), (1.0, rgb("#E4E7EB"))]))
    c.fill(box(-1, -1, width + 1, height + 1), radial(width * 0.15, -height * 0.2, width * 0.9, [
        (0.0, rgb("#FFFFFF", 0.45)), (1.0, rgb("#FFFFFF", 0.0))]))
    return c

# ---------------------------------------------------------------------------
# Turning drawings into pixels

def byte(v):
    return int(clamp01(v) * 255.0 + 0.5)


MAGENTA = (255, 0, 255)


def keyed_frame(c, disabled):
    """Rows of (r, g, b) bytes: the drawing over the white button face, magenta where nothing is drawn."""
    rows = []
    for y in range(c.height):
        row = []
        for x in range(c.width):
            r, g, b, a = c.straight(x, y)
            if disabled:
                grey = 0.299 * r + 0.587 * g + 0.114 * b
                grey = 1.0 - (1.0 - grey) * 0.55
                r = g = b = grey
                a *= 0.85
            if a < 0.04:
                row.append(MAGENTA)
                continue
            pixel = (byte(r * a + 1.0 - a), byte(g * a + 1.0 - a), byte(b * a + 1.0 - a))
            if pixel == MAGENTA:
                pixel = (254, 0, 255)
            row.append(pixel)
        rows.append(row)
    return rows

# ---------------------------------------------------------------------------
# File formats

def bmp_file(header_and_masks, pixel_data):
    offset = 14 + len(header_and_masks)
    return b"BM" + struct.pack("<IHHI", offset + len(pixel_data), 0, 0, offset) + header_and_masks + pixel_data


PELS_PER_METER = 3780  # 96 dpi


def info_header(width, height, bits, compression, image_size, size=40):
    return struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, image_size,
                       PELS_PER_METER, PELS_PER_METER, 0, 0)


def bmp_24(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    return bmp_file(info_header(width, height, 24, 0, len(data)), bytes(data))


def bmp_32_opaque(c):
    """32 bits, BI_RGB: the fourth byte is unused and written as 255."""
    data = bytearray()
    for y in reversed(range(c.height)):
        for x in range(c.width):
            r, g, b, a = c.straight(x, y)
            data += bytes((byte(b * a + 1.0 - a), byte(g * a + 1.0 - a), byte(r * a + 1.0 - a), 255))
    return bmp_file(info_header(c.width, c.height, 32, 0, len(data)), bytes(data))


LCS_SRGB = 0x73524742
LCS_GM_IMAGES = 4


def bmp_32_alpha(c):
    """32 bits with straight alpha: a BITMAPV5HEADER with BI_BITFIELDS and an alpha mask."""
    data = bytearray()
    for y in reversed(range(c.height)):
        for x in range(c.width):
            r, g, b, a = c.straight(x, y)
            alpha = byte(a)
            if alpha == 0:
                data += bytes(4)
            else:
                data += bytes((byte(b), byte(g), byte(r), alpha))
    header = info_header(c.width, c.height, 32, 3, len(data), size=124)
    header += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack("<I", LCS_SRGB) + bytes(36) + struct.pack("<III", 0, 0, 0)
    header += struct.pack("<IIII", LCS_GM_IMAGES, 0, 0, 0)
    assert len(header) == 124
    return bmp_file(header, bytes(data))


ICON_MATTE = (0.86, 0.86, 0.86)  # a light window frame: what half-covered edge pixels are blended with


def icon_pixels(c):
    """Opaque colours and the mask of one icon image.

    A 1-bit mask cannot blend, so a pixel shows once a third of it is
    covered, mixed with a light grey in the share it is not."""
    colours, shown = [], []
    for y in range(c.height):
        for x in range(c.width):
            r, g, b, a = c.straight(x, y)
            if a >= 0.34:
                colours.append(tuple(byte(v * a + m * (1.0 - a)) for v, m in zip((r, g, b), ICON_MATTE)))
                shown.append(True)
            else:
                colours.append((0, 0, 0))
                shown.append(False)
    return colours, shown


WEIGHTS = (2, 4, 3)  # how strongly the eye tells red, green and blue apart


def box_error(members):
    n = len(members)
    mean = [sum(m[ch] for m in members) / n for ch in range(3)]
    return sum(WEIGHTS[ch] * (m[ch] - mean[ch]) * (m[ch] - mean[ch]) for m in members for ch in range(3))


def median_cut(colours, count):
    """At most count colours standing for the given ones (one entry per pixel).

    The box of pixels with the largest error is split at the median of its
    widest channel, so large flat areas and small bright marks both keep
    colours of their own."""
    boxes = [sorted(colours)]
    while len(boxes) < count:
        best, best_error = -1, 0.0
        for i, members in enumerate(boxes):
            err = box_error(members)
            if err > best_error:
                best, best_error = i, err
        if best < 0:
            break
        members = boxes.pop(best)
        spreads = [WEIGHTS[ch] * (max(m[ch] for m in members) - min(m[ch] for m in members)) for ch in range(3)]
        channel = spreads.index(max(spreads))
        members = sorted(members, key=lambda m: (m[channel], m))
        half = len(members) // 2
        value = members[half][channel]
        low = [m for m in members if m[channel] < value]
        high = [m for m in members if m[channel] >= value]
        if not low:
            low = [m for m in members if m[channel] <= value]
            high = [m for m in members if m[channel] > value]
        boxes.insert(best, high)
        boxes.insert(best, low)
    palette = []
    for members in boxes:
        n = len(members)
        palette.append(tuple((sum(m[ch] for m in members) + n // 2) // n for ch in range(3)))
    return palette


def nearest(palette, colour):
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = sum(WEIGHTS[ch] * (p[ch] - colour[ch]) * (p[ch] - colour[ch]) for ch in range(3))
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def icon_image(c, bits):
    """One icon image: BITMAPINFOHEADER of double height, palette, colour indices, AND mask."""
    colours, shown = icon_pixels(c)
    size = c.width
    slots = 1 << bits
    visible = [col for col, s in zip(colours, shown) if s]
    distinct = sorted(set(visible))
    palette = distinct if len(distinct) <= slots - 1 else median_cut(visible, slots - 1)
    # Index 0 is black: masked pixels point at it, so AND-then-XOR leaves the screen untouched.
    palette = [(0, 0, 0)] + palette
    palette += [(0, 0, 0)] * (slots - len(palette))
    lookup = {}
    indices = []
    for col, s in zip(colours, shown):
        if not s:
            indices.append(0)
            continue
        if col not in lookup:
            lookup[col] = 1 + nearest(palette[1:], col)
        indices.append(lookup[col])
    xor = bytearray()
    xor_stride = (size * bits + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(size)):
        line = bytearray()
        row = indices[y * size:(y + 1) * size]
        if bits == 4:
            for x in range(0, size, 2):
                line.append((row[x] << 4) | row[x + 1])
        else:
            line += bytes(row)
        xor += line + bytes(xor_stride - len(line))
        bits_line = bytearray(and_stride)
        for x in range(size):
            if not shown[y * size + x]:
                bits_line[x >> 3] |= 0x80 >> (x & 7)
        mask += bits_line
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(xor) + len(mask), 0, 0, 0, 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + bytes(xor) + bytes(mask)


def ico_file(images):
    """images: (size, bits, data) in directory order."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, bits, data in images:
        colours = 16 if bits == 4 else 0
        out += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
        body += data
    return out + body

# ---------------------------------------------------------------------------

def glyph_file(c):
    left = keyed_frame(c, disabled=False)
    right = keyed_frame(c, disabled=True)
    for frame in (left, right):
        assert frame[-1][0] == MAGENTA, "the bottom-left pixel of a frame must be the transparent colour"
    return bmp_24([l + r for l, r in zip(left, right)])


def build():
    icon32, icon16 = draw_icon(32), draw_icon(16)
    return {
        "background.bmp": bmp_32_opaque(draw_background()),
        "browse.bmp": bmp_32_alpha(draw_browse()),
        "test.bmp": glyph_file(draw_test()),
        "archive.bmp": glyph_file(draw_archive()),
        "restore.bmp": glyph_file(draw_restore()),
        "close.bmp": glyph_file(draw_close()),
        "kalvetor.ico": ico_file([
            (32, 4, icon_image(icon32, 4)), (16, 4, icon_image(icon16, 4)),
            (32, 8, icon_image(icon32, 8)), (16, 8, icon_image(icon16, 8))]),
    }


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    for name, data in build().items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
