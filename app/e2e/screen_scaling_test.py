#!/usr/bin/env python3
"""The New User window at 96, 144 and 192 DPI under wine.

The test has a wine prefix of its own, since the DPI (LogPixels) is the
prefix's; the wine session reads it when it starts, so each DPI gets a
session of its own. In each, the probe
(scaling_probe_win32.cpp) shows the window of a first start in a virtual
desktop and writes its pixels and the places of its controls. The test
checks that the window grows with the DPI, that OCR reads every caption
whole, and that the glyphs and the step buttons are drawn, sharp.

  screen_scaling_test.py --run wine-run.sh --probe scaling_probe.exe
                         --launcher tolvane-loader.exe --work FOLDER
                         [--pictures FOLDER]   (also writes PNGs there)
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib

DPIS = (96, 144, 192)
CAPTIONS_IN_CONTROLS = ("Number of Programs", "Program 1", "OK", "Cancel")
DESKTOP = (1600, 1200)
# The smallest growth of the window's outer size over its size at 96 DPI.
GROWTH = {144: 1.4, 192: 1.9}


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Picture:
    """A 24-bit bottom-up BMP as the probe writes it, as rows of RGB triples."""

    def __init__(self, path):
        with open(path, "rb") as file:
            data = file.read()
        offset = struct.unpack_from("<I", data, 10)[0]
        self.width, self.height = struct.unpack_from("<ii", data, 18)
        row = (self.width * 3 + 3) & ~3
        self.rows = []
        for y in range(self.height):
            start = offset + (self.height - 1 - y) * row
            line = data[start:start + self.width * 3]
            # BGR to RGB.
            self.rows.append(bytes(b for i in range(0, len(line), 3)
                                   for b in (line[i + 2], line[i + 1], line[i])))

    def clip(self, area):
        """The part of `area` (left, top, width, height) inside the picture."""
        left, top, width, height = area
        right = min(left + width, self.width)
        bottom = min(top + height, self.height)
        left, top = max(left, 0), max(top, 0)
        return (left, top, max(right - left, 0), max(bottom - top, 0))

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])

    def colours(self, *area):
        left, top, width, height = self.clip(area)
        found = set()
        for y in range(top, top + height):
            for x in range(left, left + width):
                found.add(self.pixel(x, y))
        return found

    def count(self, *area_and_test):
        left, top, width, height = self.clip(area_and_test[:4])
        test = area_and_test[4]
        return sum(1 for y in range(top, top + height) for x in range(left, left + width)
                   if test(self.pixel(x, y)))

    def write_png(self, path):
        raw = b"".join(b"\0" + row for row in self.rows)
        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n")
            file.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2,
                                                  0, 0, 0)))
            file.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            file.write(chunk(b"IEND", b""))

    def write_for_ocr(self, path, area, factor=4, margin=12):
        """The area as a PGM for OCR: grey, coloured pixels (a glyph) made
        white, each pixel a block of `factor` by `factor`, in a white margin."""
        left, top, width, height = self.clip(area)
        out_width = width * factor + 2 * margin
        blank = bytes([255]) * out_width
        with open(path, "wb") as file:
            file.write(b"P5 %d %d 255\n" % (out_width, height * factor + 2 * margin))
            file.write(blank * margin)
            for y in range(top, top + height):
                grey = []
                for x in range(left, left + width):
                    r, g, b = self.pixel(x, y)
                    coloured = max(r, g, b) - min(r, g, b) > 60
                    grey.append(255 if coloured else (r * 30 + g * 59 + b * 11) // 100)
                line = (bytes([255]) * margin + bytes(v for v in grey for _ in range(factor)) +
                        bytes([255]) * margin)
                file.write(line * factor)
            file.write(blank * margin)


def show_at(dpi, args):
    """Runs the probe in a prefix at `dpi`: (window line, controls, picture)."""
    env = dict(os.environ, WINEPREFIX=os.path.join(args.work, "prefix"))
    run = [args.run]
    def wine(*command, **kwargs):
        return subprocess.run(run + list(command), env=env, check=True,
                              stdout=subprocess.PIPE, text=True, **kwargs).stdout
    subprocess.run(run + ["--init-only"], env=env, check=True)
    settings = os.path.join(args.work, "dpi-%d.reg" % dpi)
    with open(settings, "w", newline="") as file:
        file.write("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                   "\"LogPixels\"=dword:%08x\r\n" % dpi)
    wine("regedit", "/S", windows_path(settings))
    wine("reg", "add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", "Scaling", "/d",
         "%dx%d" % DESKTOP, "/f")
    for program in ("scaling_probe.exe", "tolvane-loader.exe"):
        wine("reg", "add", "HKCU\\Software\\Wine\\AppDefaults\\%s\\Explorer" % program,
             "/v", "Desktop", "/d", "Scaling", "/f")
    # The DPI is read when the session starts: a new one.
    subprocess.run(["wineserver", "-k"], env=env)
    subprocess.run(["wineserver", "-w"], env=env)
    folder = os.path.join(args.work, "launcher-%d" % dpi)
    shutil.rmtree(folder, ignore_errors=True)
    picture = os.path.join(args.work, "new-user-%d.bmp" % dpi)
    # A screen of its own, large enough for the window at 192 DPI at its
    # scaled place (446, 252), with a virtual desktop as large.
    screen = ["xvfb-run", "--auto-servernum",
              "--server-args=-screen 0 %dx%dx24 -nolisten tcp" % DESKTOP]
    run[:0] = screen
    try:
        report = wine(args.probe, windows_path(args.launcher), windows_path(folder),
                      windows_path(picture))
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
    window = None
    loading = None
    controls = []
    for line in report.splitlines():
        words = line.split()
        if words and words[0] == "window":
            window = tuple(int(w) for w in words[1:])
        elif words and words[0] == "loading":
            loading = tuple(int(w) for w in words[1:])
        elif words and words[0] == "control":
            controls.append((words[1],) + tuple(int(w) for w in words[2:]))
    return window, loading, controls, Picture(picture)


def read_texts(picture, area, path):
    """What OCR reads in the area, enlarged two, three and four times: OCR
    misreads a letter at one size or another, while a caption cut short
    reads short at every size."""
    texts = []
    for factor in (2, 3, 4):
        picture.write_for_ocr(path, area, factor)
        text = subprocess.run(["tesseract", path, "stdout", "--psm", "7"], check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True).stdout
        texts.append(" ".join(text.split()))
    return texts


def is_dark(colour):
    return sum(colour) < 3 * 64


def is_green(colour):
    r, g, b = colour
    return g > r + 60 and g > b + 60


def is_red(colour):
    r, g, b = colour
    return r > g + 60 and r > b + 60


def main():
    parser = argparse.ArgumentParser()
    for option in ("--run", "--probe", "--launcher", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--pictures")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    if args.pictures:
        os.makedirs(args.pictures, exist_ok=True)

    failures = []
    def check(condition, what):
        print(("ok    " if condition else "FAIL  ") + what)
        if not condition:
            failures.append(what)

    sizes = {}
    glyphs = {}
    arrows = {}  # the dark pixels of the step buttons' arrows
    loadings = {}  # the Loading window's client area
    for dpi in DPIS:
        window, loading, controls, picture = show_at(dpi, args)
        loadings[dpi] = loading
        check(window is not None, "%d DPI: the New User window is shown" % dpi)
        if window is None:
            continue
        sizes[dpi] = window
        if args.pictures:
            picture.write_png(os.path.join(args.pictures, "new-user-%d-dpi.png" % dpi))

        # Each caption in its control: the label, the first edit box and
        # the two buttons, in the order the layout makes them.
        labels = [c for c in controls if c[0] == "Static"]
        edits = [c for c in controls if c[0] == "Edit"]
        buttons = [c for c in controls if c[0] == "Button"]
        check(len(labels) == 1 and len(edits) == 6 and len(buttons) == 2,
              "%d DPI: the label, the edit boxes and the count field, the buttons" % dpi)
        if len(labels) == 1 and len(edits) == 6 and len(buttons) == 2:
            shown = [labels[0], edits[0], buttons[0], buttons[1]]
            for caption, control in zip(CAPTIONS_IN_CONTROLS, shown):
                # Inside the frames (and the default button's black one);
                # the label has none.
                kind, left, top, width, height = control
                inset = 0 if kind == "Static" else round(5 * dpi / 96)
                area = (left + inset, top + inset, width - 2 * inset, height - 2 * inset)
                texts = read_texts(picture, area, os.path.join(args.work, "ocr-%d.pgm" % dpi))
                check(any(caption in text for text in texts),
                      "%d DPI: OCR reads %r (read %r)" % (dpi, caption, texts))

        scale = dpi / 96
        # The glyphs: the green tick of OK, the red cross of Cancel, as many
        # pixels as the 96 DPI picture's grown with the area, and as few
        # shades as the 16-colour picture has (smoothing would mix dozens).
        for (_, left, top, width, height), name, hue in zip(buttons, ("OK", "Cancel"),
                                                             (is_green, is_red)):
            area = (left + 2, top + 2, width - 4, height - 4)
            pixels = picture.count(*area, hue)
            shades = len([c for c in picture.colours(*area) if hue(c)])
            glyphs.setdefault(name, {})[dpi] = (pixels, shades)
        steps = [c for c in controls if c[0] == "TolvaneStepButtons"]
        check(len(steps) == 1, "%d DPI: the step buttons" % dpi)
        for _, left, top, width, height in steps:
            check(width >= round(15 * scale) - 1, "%d DPI: step buttons %d wide" % (dpi, width))
            arrows[dpi] = picture.count(left + 2, top + 2, width - 4, height - 4, is_dark)

    if 96 in sizes:
        for dpi, least in GROWTH.items():
            if dpi not in sizes:
                continue
            for index, name in ((0, "width"), (1, "height")):
                grown = sizes[dpi][index] / sizes[96][index]
                check(grown >= least, "%d DPI: the window's %s %d is %.2f times that at 96" %
                      (dpi, name, sizes[dpi][index], grown))
    # The Loading window's client area in proportion: its layout gives the
    # outer size, and the frame does not grow as the DPI does.
    for dpi, client in loadings.items():
        if dpi == 96 or loadings.get(96) is None or client is None:
            continue
        expected = tuple(round(side * dpi / 96) for side in loadings[96])
        check(all(abs(a - b) <= 1 for a, b in zip(client, expected)),
              "%d DPI: the Loading window's client area %s is %s scaled (%s)" %
              (dpi, client, loadings[96], expected))
    # The arrows, grown with the area.
    check(arrows.get(96, 0) >= 10, "96 DPI: the arrows are drawn %s" % arrows)
    for dpi, dark in arrows.items():
        if dpi != 96 and 96 in arrows:
            check(dark >= 0.8 * arrows[96] * (dpi / 96) ** 2,
                  "%d DPI: the arrows are drawn at their size (%d dark pixels)" % (dpi, dark))
    for name, drawn in glyphs.items():
        check(drawn.get(96, (0, 0))[0] >= 10, "96 DPI: the %s glyph is drawn %s" % (name, drawn))
        for dpi, (pixels, shades) in drawn.items():
            if dpi == 96 or 96 not in drawn:
                continue
            scale = dpi / 96
            check(pixels >= 0.8 * drawn[96][0] * scale * scale,
                  "%d DPI: the %s glyph is drawn at its size (%d pixels)" % (dpi, name, pixels))
            check(shades <= drawn[96][1],
                  "%d DPI: the %s glyph is sharp (%d shades)" % (dpi, name, shades))
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
