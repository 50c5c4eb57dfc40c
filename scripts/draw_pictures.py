#!/usr/bin/env python3
"""Draws the launcher's pictures and writes them into resources/.

    resources/MAINICON.ico   one 32x32 image, 16 colours (4 bits per pixel)
    resources/tolvane-loader.png   the same image as a PNG with transparency,
                             the desktop's icon on Linux
    resources/BBOK.bmp       36x18, 16 colours: two 18x18 glyphs side by side,
    resources/BBCANCEL.bmp   the normal look left, the disabled look right
    resources/SPINUP.bmp     9x6, 16 colours: black arrow on button face
    resources/SPINDOWN.bmp
    resources/icons/tolvane-loader-<size>.png   the icon drawn at the other
                             sizes a menu or a dock asks for (16, 24, 48, 64,
                             128, 256), RGBA
    resources/icons/tolvane-loader.svg   the icon as a scalable drawing

The icon's design is the 32x32 image, whose sizes are in pixels of that
grid. The other sizes draw the same shapes at their own scale: rectangles
with their edges put on whole pixels and their lines at least one pixel
wide, so that nothing blurs, the day grid with at least one pixel between
its days, and the start arrow, the one slanted shape, smoothed.

The glyph bitmaps mark their transparent colour by their bottom-left pixel
(olive, palette index 3), which no drawing uses; whoever draws a glyph
leaves the pixels of that colour unpainted.

The output depends on nothing but this file: running it again writes the
same bytes. The build uses the committed pictures and does not need Python.
Run from anywhere:  python3 scripts/draw_pictures.py
"""

import os
import struct
import zlib

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 maroon
    (0, 128, 0),      # 2 green
    (128, 128, 0),    # 3 olive: the glyphs' transparent colour
    (0, 0, 128),      # 4 navy
    (128, 0, 128),    # 5 purple
    (0, 128, 128),    # 6 teal
    (192, 192, 192),  # 7 silver: button face
    (128, 128, 128),  # 8 grey: button shadow
    (255, 0, 0),      # 9 red
    (0, 255, 0),      # 10 lime
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 fuchsia
    (0, 255, 255),    # 14 aqua
    (255, 255, 255),  # 15 white
]
BLACK, MAROON, GREEN, OLIVE, NAVY = 0, 1, 2, 3, 4
SILVER, GREY, RED, LIME, BLUE, WHITE = 7, 8, 9, 10, 12, 15
TRANSPARENT = OLIVE


class Canvas:
    """A grid of palette indices, row 0 at the top."""

    def __init__(self, width, height, fill):
        self.width = width
        self.height = height
        self.rows = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def get(self, x, y):
        return self.rows[y][x]

    def fill_rect(self, left, top, right, bottom, colour):
        """Fills the pixels left <= x <= right, top <= y <= bottom."""
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.set(x, y, colour)

    def paste(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                self.set(left + x, top + y, other.get(x, y))


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    cx, cy = ax + t * dx, ay + t * dy
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5


def stroke(canvas, points, half_width, colour):
    """Paints every pixel whose centre lies within half_width of the polyline."""
    for y in range(canvas.height):
        for x in range(canvas.width):
            for (ax, ay), (bx, by) in zip(points, points[1:]):
                if distance_to_segment(x, y, ax, ay, bx, by) <= half_width:
                    canvas.set(x, y, colour)
                    break


def disabled_look(normal):
    """The greyed look: the shape in shadow grey over a white copy moved one
    pixel down and right, as disabled controls are drawn."""
    out = Canvas(normal.width, normal.height, TRANSPARENT)
    shape = [(x, y) for y in range(normal.height) for x in range(normal.width)
             if normal.get(x, y) != TRANSPARENT]
    for x, y in shape:
        out.set(x + 1, y + 1, WHITE)
    for x, y in shape:
        out.set(x, y, GREY)
    return out


def glyph_pair(normal):
    pair = Canvas(36, 18, TRANSPARENT)
    pair.paste(normal, 0, 0)
    pair.paste(disabled_look(normal), 18, 0)
    return pair


def draw_ok():
    glyph = Canvas(18, 18, TRANSPARENT)
    check = [(3, 9), (7, 13), (14, 4)]
    stroke(glyph, check, 1.6, GREEN)
    stroke(glyph, check, 0.7, LIME)
    return glyph_pair(glyph)


def draw_cancel():
    glyph = Canvas(18, 18, TRANSPARENT)
    stroke(glyph, [(4, 4), (13, 13)], 1.4, MAROON)
    stroke(glyph, [(13, 4), (4, 13)], 1.4, MAROON)
    stroke(glyph, [(4, 4), (13, 13)], 0.8, RED)
    stroke(glyph, [(13, 4), (4, 13)], 0.8, RED)
    return glyph_pair(glyph)


def draw_spin(pointing_up):
    arrow = Canvas(9, 6, SILVER)
    # Four rows of 1, 3, 5 and 7 pixels, centred, with a blank row above and below.
    for step in range(4):
        row = 1 + step if pointing_up else 4 - step
        arrow.fill_rect(4 - step, row, 4 + step, row, BLACK)
    return arrow


def draw_icon():
    """A calendar sheet with a green start arrow. Returns the colours and
    the set of transparent pixels."""
    icon = Canvas(32, 32, BLACK)
    opaque = set()

    def paint(left, top, right, bottom, colour):
        icon.fill_rect(left, top, right, bottom, colour)
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                opaque.add((x, y))

    paint(3, 5, 28, 29, BLACK)            # outline
    paint(4, 6, 27, 28, WHITE)            # sheet
    paint(4, 6, 27, 11, RED)              # header band
    for ring_x in (9, 21):                # binding rings
        paint(ring_x, 2, ring_x + 1, 8, GREY)
        paint(ring_x, 2, ring_x + 1, 2, BLACK)
    for row in range(3):                  # day grid
        for col in range(5):
            left = 6 + col * 4
            top = 14 + row * 4
            paint(left, top, left + 2, top + 2, SILVER)
    paint(18, 22, 20, 24, BLUE)           # today
    # The start arrow: a triangle pointing right, its tip at x = 22, in dark
    # green with a light green inside.
    for x in range(12, 23):
        half = (22 - x) // 2
        for y in range(21 - half, 21 + half + 1):
            icon.set(x, y, GREEN)
        for y in range(21 - half + 1, 21 + half):
            if x < 21:
                icon.set(x, y, LIME)
    return icon, opaque


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def packed_rows(canvas):
    """4-bit pixel rows, bottom row first, each padded to 4 bytes."""
    stride = ((canvas.width * 4 + 31) // 32) * 4
    data = b""
    for y in reversed(range(canvas.height)):
        row = canvas.rows[y] + [0] * (canvas.width % 2)
        raw = bytes((row[i] << 4) | row[i + 1] for i in range(0, len(row), 2))
        data += raw + b"\0" * (stride - len(raw))
    return data


def info_header(width, height, image_bytes):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_bytes, 0, 0, 16, 0)


def bmp_file(canvas):
    pixels = packed_rows(canvas)
    header = info_header(canvas.width, canvas.height, len(pixels)) + palette_bytes()
    offset = 14 + len(header)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return file_header + header + pixels


def ico_file(canvas, opaque):
    xor = packed_rows(canvas)
    and_stride = ((canvas.width + 31) // 32) * 4
    and_mask = b""
    for y in reversed(range(canvas.height)):
        bits = [0 if (x, y) in opaque else 1 for x in range(canvas.width)]
        raw = bytes(sum(bit << (7 - i) for i, bit in enumerate(bits[n:n + 8]))
                    for n in range(0, canvas.width, 8))
        and_mask += raw + b"\0" * (and_stride - len(raw))
    # The height of an icon image counts the colour and the mask rows together.
    image = (info_header(canvas.width, canvas.height * 2, len(xor) + len(and_mask))
             + palette_bytes() + xor + and_mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", canvas.width, canvas.height, 16, 0, 1, 4,
                        len(image), 6 + 16)
    return directory + entry + image


def png_file(canvas, opaque):
    """8-bit RGBA; the pixels outside `opaque` are transparent."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b""
    for y in range(canvas.height):
        raw += b"\0"  # no filter
        for x in range(canvas.width):
            r, g, b = PALETTE[canvas.get(x, y)]
            raw += struct.pack("BBBB", r, g, b, 255 if (x, y) in opaque else 0)
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# The other sizes of the icon, in the units of the 32x32 design.
ICON_SIZES = (16, 24, 48, 64, 128, 256)
OUTLINE = (3, 5, 29, 30)               # left, top, right, bottom (exclusive)
HEADER_BOTTOM = 12
RINGS = ((9, 2, 11, 9), (21, 2, 23, 9))
GRID = (6, 14, 5, 3, 3, 4)             # left, top, columns, rows, day, pitch
TODAY = (3, 2)                          # its column and row in the grid
ARROW = ((12, 16), (23, 21.5), (12, 27))
ARROW_INSIDE = ((12, 17), (21, 21.5), (12, 26))


def snap(value, scale):
    return int(value * scale + 0.5)


class Image:
    """RGBA pixels, row 0 at the top; starts fully transparent."""

    def __init__(self, size):
        self.size = size
        self.pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def fill(self, left, top, right, bottom, colour):
        """Fills left <= x < right, top <= y < bottom with a palette colour."""
        for y in range(max(top, 0), min(bottom, self.size)):
            for x in range(max(left, 0), min(right, self.size)):
                self.pixels[y][x] = PALETTE[colour] + (255,)

    def polygon(self, points, colour, samples=8):
        """Paints a convex polygon given in pixels, each pixel blended with
        the part of it that the polygon covers."""
        def inside(x, y):
            sign = 0
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                side = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
                if side != 0:
                    if sign and (side > 0) != (sign > 0):
                        return False
                    sign = side
            return True
        r, g, b = PALETTE[colour]
        for y in range(self.size):
            for x in range(self.size):
                hits = sum(inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
                           for i in range(samples) for j in range(samples))
                if hits:
                    cover = hits / float(samples * samples)
                    old = self.pixels[y][x]
                    self.pixels[y][x] = (int(r * cover + old[0] * (1 - cover) + 0.5),
                                         int(g * cover + old[1] * (1 - cover) + 0.5),
                                         int(b * cover + old[2] * (1 - cover) + 0.5),
                                         max(old[3], int(255 * cover + 0.5)))


def grid_days(scale):
    """The pixel rectangles of the day grid's days, column by column: each
    day at least one pixel, with at least one pixel between days, centred
    where the design's grid is."""
    left, top, columns, rows, day, pitch = GRID
    day_px = max(1, int(day * scale))
    pitch_px = max(day_px + 1, snap(pitch, scale))

    def start(origin, count):
        centre = (origin + ((count - 1) * pitch + day) / 2.0) * scale
        return int(centre - ((count - 1) * pitch_px + day_px) / 2.0 + 0.5)
    x0, y0 = start(left, columns), start(top, rows)
    return [[(x0 + c * pitch_px, y0 + r * pitch_px,
              x0 + c * pitch_px + day_px, y0 + r * pitch_px + day_px)
             for r in range(rows)] for c in range(columns)]


def draw_icon_at(size):
    """The icon drawn for `size` x `size` pixels."""
    scale = size / 32.0
    image = Image(size)
    line = max(1, snap(1, scale))
    left, top, right, bottom = (snap(v, scale) for v in OUTLINE)
    image.fill(left, top, right, bottom, BLACK)
    image.fill(left + line, top + line, right - line, bottom - line, WHITE)
    image.fill(left + line, top + line, right - line, snap(HEADER_BOTTOM, scale), RED)
    for ring in RINGS:
        ring_left, ring_top, ring_right, ring_bottom = (snap(v, scale) for v in ring)
        ring_right = max(ring_right, ring_left + 1)
        image.fill(ring_left, ring_top, ring_right, ring_bottom, GREY)
        image.fill(ring_left, ring_top, ring_right, ring_top + line, BLACK)
    days = grid_days(scale)
    for column in days:
        for day in column:
            image.fill(*day, SILVER)
    image.fill(*days[TODAY[0]][TODAY[1]], BLUE)
    image.polygon([(x * scale, y * scale) for x, y in ARROW], GREEN)
    image.polygon([(x * scale, y * scale) for x, y in ARROW_INSIDE], LIME)
    return image


def rgba_png_file(image):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row)
                   for row in image.pixels)
    header = struct.pack(">IIBBBBB", image.size, image.size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon_svg():
    """The design as a drawing: the same shapes on the 32-unit grid."""
    def colour(index):
        return "#%02x%02x%02x" % PALETTE[index]

    def rect(left, top, right, bottom, index):
        return ('  <rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>\n'
                % (left, top, right - left, bottom - top, colour(index)))

    def polygon(points, index):
        return ('  <polygon points="%s" fill="%s"/>\n'
                % (" ".join("%g,%g" % p for p in points), colour(index)))
    left, top, right, bottom = OUTLINE
    shapes = [rect(left, top, right, bottom, BLACK),
              rect(left + 1, top + 1, right - 1, bottom - 1, WHITE),
              rect(left + 1, top + 1, right - 1, HEADER_BOTTOM, RED)]
    for ring_left, ring_top, ring_right, ring_bottom in RINGS:
        shapes.append(rect(ring_left, ring_top, ring_right, ring_bottom, GREY))
        shapes.append(rect(ring_left, ring_top, ring_right, ring_top + 1, BLACK))
    days = grid_days(1.0)
    for column in days:
        for day in column:
            shapes.append(rect(*day, SILVER))
    shapes.append(rect(*days[TODAY[0]][TODAY[1]], BLUE))
    shapes.append(polygon(ARROW, GREEN))
    shapes.append(polygon(ARROW_INSIDE, LIME))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" '
            'viewBox="0 0 32 32">\n' + "".join(shapes) + "</svg>\n").encode("ascii")


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    icon, opaque = draw_icon()
    icons = os.path.join(out_dir, "icons")
    os.makedirs(icons, exist_ok=True)
    for size in ICON_SIZES:
        with open(os.path.join(icons, "tolvane-loader-%d.png" % size), "wb") as out:
            out.write(rgba_png_file(draw_icon_at(size)))
    with open(os.path.join(icons, "tolvane-loader.svg"), "wb") as out:
        out.write(icon_svg())
    files = {
        "MAINICON.ico": ico_file(icon, opaque),
        "tolvane-loader.png": png_file(icon, opaque),
        "BBOK.bmp": bmp_file(draw_ok()),
        "BBCANCEL.bmp": bmp_file(draw_cancel()),
        "SPINUP.bmp": bmp_file(draw_spin(True)),
        "SPINDOWN.bmp": bmp_file(draw_spin(False)),
    }
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
