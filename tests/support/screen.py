"""Screenshots of the X display that Wine draws on, and pixel probes over them.

`Screenshot.take()` grabs the whole root window with ImageMagick's `import` (what a player would
see, layered windows included) and keeps the pixels in memory; probes then ask for colours at
points or inside rectangles. Tests keep the PNG as an artefact with `save()`.
"""

import os
import subprocess


class Screenshot:
    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self._pixels = pixels  # RGB bytes, row by row

    @classmethod
    def take(cls, display=None):
        env = dict(os.environ)
        if display:
            env["DISPLAY"] = display
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env, check=True,
                             capture_output=True, timeout=30).stdout
        return cls.from_ppm(ppm)

    @classmethod
    def from_ppm(cls, data):
        # binary PPM (P6): magic, width, height, maximum value, one whitespace byte, then the samples
        fields = []
        at = 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at) + 1
                continue
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("expected an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        pixels = data[at + 1:at + 1 + width * height * 3]
        if len(pixels) != width * height * 3:
            raise ValueError("truncated PPM")
        return cls(width, height, pixels)

    def save(self, path):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        header = b"P6\n%d %d\n255\n" % (self.width, self.height)
        subprocess.run(["convert", "ppm:-", "png:" + str(path)], input=header + self._pixels,
                       check=True, timeout=30)

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self._pixels[at:at + 3])

    def count(self, colour, rect, tolerance=0):
        """Pixels inside rect (left, top, right, bottom; right and bottom excluded) that match
        colour within tolerance on every channel."""
        left, top, right, bottom = clip(rect, self.width, self.height)
        found = 0
        for y in range(top, bottom):
            row = self._pixels[(y * self.width + left) * 3:(y * self.width + right) * 3]
            for i in range(0, len(row), 3):
                if all(abs(row[i + c] - colour[c]) <= tolerance for c in range(3)):
                    found += 1
        return found

    def bounds(self, colour, rect, tolerance=0):
        """The smallest rectangle holding every matching pixel inside rect, or None."""
        left, top, right, bottom = clip(rect, self.width, self.height)
        xs, ys = [], []
        for y in range(top, bottom):
            for x in range(left, right):
                p = self.pixel(x, y)
                if all(abs(p[c] - colour[c]) <= tolerance for c in range(3)):
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def clip(rect, width, height):
    left, top, right, bottom = rect
    return max(0, left), max(0, top), min(width, right), min(height, bottom)


def rgb(colorref):
    """A Win32 COLORREF (0x00BBGGRR) as an (r, g, b) tuple."""
    return (colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF)
