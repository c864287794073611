#!/usr/bin/env python3
"""Draws the editor's theme pictures into this folder and its desktop icons into packaging/icons/.

Every picture is built from a few flat shapes (discs, rings, rounded boxes,
strokes and polygons) in the theme's orange, blue and grey, rendered with 4x4
supersampling for clean edges and written as RGBA PNG files with zlib.

Run it again after changing a picture: python3 resources/draw_theme.py
"""
import math
import os
import struct
import sys
import zlib

ORANGE = (255, 153, 0)
BLUE = (0, 108, 255)
GREY = (62, 67, 71)
LIGHT_GREY = (190, 194, 198)
WHITE = (255, 255, 255)
TILE_LIGHT = (236, 242, 250)
TILE_LINE = (226, 234, 246)

SUBSAMPLES = 4


# ---- shapes: each is a function (x, y) -> True when the point is inside ----

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_outer, r_inner):
    return lambda x, y: r_inner * r_inner <= (x - cx) ** 2 + (y - cy) ** 2 <= r_outer * r_outer


def arc(cx, cy, r_outer, r_inner, start_deg, end_deg):
    """Part of a ring between two angles, counted clockwise from 3 o'clock."""
    inside_ring = ring(cx, cy, r_outer, r_inner)

    def inside(x, y):
        if not inside_ring(x, y):
            return False
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        if start_deg <= end_deg:
            return start_deg <= angle <= end_deg
        return angle >= start_deg or angle <= end_deg
    return inside


def rounded_box(x0, y0, x1, y1, radius):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        nx = min(max(x, x0 + radius), x1 - radius)
        ny = min(max(y, y0 + radius), y1 - radius)
        return (x - nx) ** 2 + (y - ny) ** 2 <= radius * radius
    return inside


def stroke(points, width):
    """A polyline of the given width with round ends and joins."""
    half = width / 2.0
    segments = list(zip(points, points[1:]))

    def near(x, y, a, b):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half * half

    return lambda x, y: any(near(x, y, a, b) for a, b in segments)


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


# ---- canvas ----

class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, colour):
        for p in self.pixels:
            p[0], p[1], p[2], p[3] = colour[0], colour[1], colour[2], 1.0

    def draw(self, shape, colour, opacity=1.0):
        """Blends the shape over the canvas, covering each pixel by its subsample share."""
        step = 1.0 / SUBSAMPLES
        offsets = [(i + 0.5) * step for i in range(SUBSAMPLES)]
        total = SUBSAMPLES * SUBSAMPLES
        for py in range(self.height):
            for px in range(self.width):
                hits = sum(1 for oy in offsets for ox in offsets if shape(px + ox, py + oy))
                if hits:
                    self._blend(px, py, colour, opacity * hits / total)

    def _blend(self, px, py, colour, alpha):
        p = self.pixels[py * self.width + px]
        out_alpha = alpha + p[3] * (1.0 - alpha)
        for c in range(3):
            p[c] = (colour[c] * alpha + p[c] * p[3] * (1.0 - alpha)) / out_alpha
        p[3] = out_alpha

    def png_bytes(self):
        rows = bytearray()
        for py in range(self.height):
            rows.append(0)
            for px in range(self.width):
                r, g, b, a = self.pixels[py * self.width + px]
                rows += bytes((round(r), round(g), round(b), round(a * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# ---- the pictures ----

def panel_tile():
    c = Canvas(16, 16)
    c.fill(TILE_LIGHT)
    c.draw(lambda x, y: (int(x) + int(y)) % 8 == 0, TILE_LINE)
    return c


def hide_button(pointing_down):
    c = Canvas(15, 15)
    c.draw(rounded_box(0.5, 0.5, 14.5, 14.5, 3), GREY)
    if pointing_down:
        c.draw(stroke([(4, 6), (7.5, 9.5), (11, 6)], 2), WHITE)
    else:
        c.draw(stroke([(4, 9), (7.5, 5.5), (11, 9)], 2), WHITE)
    return c


def wide_button(colour):
    c = Canvas(40, 15)
    c.draw(rounded_box(0.5, 0.5, 39.5, 14.5, 4), colour)
    c.draw(rounded_box(2, 2, 38, 6.5, 2.5), WHITE, 0.18)
    return c


def enable_button(enabled):
    c = Canvas(15, 15)
    c.draw(disc(7.5, 7.5, 7), ORANGE if enabled else LIGHT_GREY)
    symbol = WHITE if enabled else GREY
    c.draw(arc(7.5, 8, 4.6, 3.1, 300, 240), symbol)
    c.draw(stroke([(7.5, 2.8), (7.5, 7.5)], 1.6), symbol)
    return c


def solo_button(on):
    c = Canvas(15, 15)
    if on:
        c.draw(rounded_box(0.5, 0.5, 14.5, 14.5, 3), BLUE)
        ink = WHITE
    else:
        c.draw(rounded_box(0.5, 0.5, 14.5, 14.5, 3), LIGHT_GREY)
        c.draw(rounded_box(1.5, 1.5, 13.5, 13.5, 2.2), WHITE)
        ink = GREY
    c.draw(s_shape(7.5, 7.5, 8.5, 1.7), ink)
    return c


def s_shape(cx, cy, height, width):
    """The letter S: an upper arc open to the right, a lower arc open to the left."""
    r = height / 4.0
    upper = arc(cx, cy - r, r + width / 2, r - width / 2, 90, 335)
    lower = arc(cx, cy + r, r + width / 2, r - width / 2, 270, 155)
    return lambda x, y: upper(x, y) or lower(x, y)


def direction_arrow(pointing_up):
    c = Canvas(25, 25)
    c.draw(disc(12.5, 12.5, 12), BLUE)
    if pointing_up:
        c.draw(polygon([(12.5, 5), (19, 13), (15, 13), (15, 19.5), (10, 19.5), (10, 13), (6, 13)]), WHITE)
    else:
        c.draw(polygon([(12.5, 20), (19, 12), (15, 12), (15, 5.5), (10, 5.5), (10, 12), (6, 12)]), WHITE)
    return c


def tool_base(colour):
    c = Canvas(32, 32)
    c.draw(rounded_box(1, 1, 31, 31, 6), colour)
    return c


def monitor_tool(on):
    c = tool_base(ORANGE if on else LIGHT_GREY)
    ink = WHITE if on else GREY
    for i, level in enumerate((8, 13, 15, 10)):
        x0 = 6 + i * 5.5
        c.draw(rounded_box(x0, 26 - level, x0 + 3.5, 26, 1), ink)
    c.draw(stroke([(5, 7), (11, 9.5), (17, 4.5), (23, 8), (27, 5)], 1.6), ink)
    return c


def unsolo_tool():
    c = tool_base(BLUE)
    c.draw(s_shape(16, 16, 17, 3.2), WHITE)
    c.draw(stroke([(7, 25), (25, 7)], 3), GREY)
    c.draw(stroke([(7, 25), (25, 7)], 1.5), WHITE)
    return c


def mute_tool():
    c = tool_base(GREY)
    c.draw(polygon([(6, 12.5), (11, 12.5), (17, 7), (17, 25), (11, 19.5), (6, 19.5)]), WHITE)
    c.draw(stroke([(20.5, 12.5), (27, 19.5)], 2.4), ORANGE)
    c.draw(stroke([(27, 12.5), (20.5, 19.5)], 2.4), ORANGE)
    return c


def reload_tool():
    c = tool_base(BLUE)
    c.draw(arc(16, 16, 10, 7, 320, 250), WHITE)
    c.draw(polygon([(17, 2.5), (24.5, 7.5), (16.5, 11.5)]), WHITE)
    return c


def compress_tool():
    c = tool_base(GREY)
    c.draw(rounded_box(6, 14.5, 26, 17.5, 1.5), ORANGE)
    c.draw(polygon([(11, 4), (21, 4), (16, 11.5)]), WHITE)
    c.draw(polygon([(11, 28), (21, 28), (16, 20.5)]), WHITE)
    return c


def expand_tool():
    c = tool_base(GREY)
    c.draw(rounded_box(6, 14.5, 26, 17.5, 1.5), ORANGE)
    c.draw(polygon([(11, 11.5), (21, 11.5), (16, 4)]), WHITE)
    c.draw(polygon([(11, 20.5), (21, 20.5), (16, 28)]), WHITE)
    return c


def burn_tool():
    c = tool_base(ORANGE)
    c.draw(rounded_box(8, 16, 24, 27, 2), WHITE)
    for i in range(4):
        c.draw(rounded_box(10 + i * 3.5, 19, 11.5 + i * 3.5, 24, 0.6), ORANGE)
    c.draw(polygon([(12, 4), (20, 4), (20, 8), (24, 8), (16, 14.5), (8, 8), (12, 8)]), GREY)
    return c


def radio_tool():
    c = tool_base(BLUE)
    c.draw(disc(16, 20, 3), WHITE)
    c.draw(arc(16, 20, 9, 6.8, 215, 325), WHITE)
    c.draw(arc(16, 20, 14, 11.8, 220, 320), WHITE)
    c.draw(stroke([(16, 22), (16, 28)], 2), WHITE)
    return c


def app_icon(size):
    """The hand-worn ring in orange with the three axes it measures."""
    c = Canvas(size, size)
    s = size / 64.0
    c.draw(rounded_box(2 * s, 2 * s, 62 * s, 62 * s, 12 * s), GREY)
    c.draw(ring(32 * s, 34 * s, 17 * s, 11 * s), ORANGE)
    c.draw(rounded_box(25 * s, 11 * s, 39 * s, 19 * s, 3 * s), ORANGE)
    c.draw(arc(32 * s, 34 * s, 26 * s, 23 * s, 200, 250), BLUE)
    c.draw(arc(32 * s, 34 * s, 26 * s, 23 * s, 290, 340), BLUE)
    c.draw(arc(32 * s, 34 * s, 26 * s, 23 * s, 60, 120), WHITE, 0.9)
    return c


PICTURES = {
    "blue2.png": panel_tile,
    "button_down_arrow.png": lambda: hide_button(True),
    "button_up_arrow.png": lambda: hide_button(False),
    "button_gray_40x15_off.png": lambda: wide_button(LIGHT_GREY),
    "button_orange_40x15_on.png": lambda: wide_button(ORANGE),
    "button_disable.png": lambda: enable_button(False),
    "button_enable.png": lambda: enable_button(True),
    "button_solo_on.png": lambda: solo_button(True),
    "button_solo_off.png": lambda: solo_button(False),
    "button_arrow_up.png": lambda: direction_arrow(True),
    "button_arrow_down.png": lambda: direction_arrow(False),
    "button_bar_monitor_on.png": lambda: monitor_tool(True),
    "button_bar_monitor_off.png": lambda: monitor_tool(False),
    "button_unsolo.png": unsolo_tool,
    "button_mute.png": mute_tool,
    "button_reload.png": reload_tool,
    "button_compress.png": compress_tool,
    "button_expand.png": expand_tool,
    "button_burn.png": burn_tool,
    "button_radio.png": radio_tool,
    "kd_icon.png": lambda: app_icon(64),
}

# The desktop icon in the sizes menus, launchers and software centres ask for,
# laid out as under /usr/share/icons.
ICON_SIZES = (32, 48, 64, 128, 256)
PICTURES.update({
    f"../packaging/icons/hicolor/{size}x{size}/apps/gyusb-editor.png": lambda size=size: app_icon(size)
    for size in ICON_SIZES
})


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    names = sys.argv[1:] or sorted(PICTURES)
    for name in names:
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(PICTURES[name]().png_bytes())
        print(name)


if __name__ == "__main__":
    main()
