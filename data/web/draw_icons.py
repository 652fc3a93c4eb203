#!/usr/bin/python3
"""The pictures of the status and configuration pages, drawn with Pillow.

Usage: draw_icons.py OUTPUT_FOLDER    draws them all into the folder
       draw_icons.py --list           names them, one a line

Every state picture differs from its neighbours in shape as well as in
colour (a badge of its own: a circle with a tick for ok, a triangle for a
warning, a square with a cross for an alarm, a ring for nothing there), so
that an operator who cannot tell red from green still reads it. Pictures are
drawn four times larger and reduced; edges are laid on a light grey that suits
the grey pages and the white cells alike.
"""
import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

SCALE = 4
RIM = 6  # subpixels of a state picture's rim
MATTE = (200, 202, 208)

GREEN = (0, 140, 0)
ORANGE = (255, 153, 0)
RED = (220, 0, 0)
GREY = (128, 128, 128)
LIGHT_GREY = (190, 190, 190)
DARK = (40, 40, 40)
# A door or lock that is not there: lighter than the fitted ones' lines, yet
# 4.5:1 on the grey page and on white (the rim, below, parts it as well).
ABSENT = (52, 52, 52)
WHITE = (255, 255, 255)
BLUE = (20, 90, 200)
STEEL = (90, 96, 110)


class Canvas:
    """A picture of w x h pixels; coordinates are in pixels, fractions allowed."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SCALE, h * SCALE), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)
        # Below 1 while a symbol leaves room for its badge.
        self.zoom = 1.0
        # A state picture gets a dark rim inside its outline, so that it
        # stands out on the grey pages and on white alike.
        self.rim = False

    def _k(self):
        return SCALE * self.zoom

    def _p(self, points):
        k = self._k()
        return [(x * k, y * k) for x, y in points]

    def _box(self, x0, y0, x1, y1):
        k = self._k()
        return [x0 * k, y0 * k, x1 * k - 1, y1 * k - 1]

    def _w(self, width):
        return max(1, int(width * self._k()))

    def polygon(self, points, fill=None, outline=None, width=1):
        self.d.polygon(self._p(points), fill=fill)
        if outline:
            self.line(list(points) + [points[0]], outline, width)

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1, radius=0):
        self.d.rounded_rectangle(self._box(x0, y0, x1, y1), radius=radius * self._k(), fill=fill, outline=outline,
                                 width=self._w(width) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.ellipse(self._box(x0, y0, x1, y1), fill=fill, outline=outline, width=self._w(width) if outline else 0)

    def line(self, points, fill, width=1):
        self.d.line(self._p(points), fill=fill, width=self._w(width), joint="curve")

    def arc(self, x0, y0, x1, y1, start, end, fill, width=1):
        self.d.arc(self._box(x0, y0, x1, y1), start, end, fill=fill, width=self._w(width))


    def image(self):
        img = self.img
        if self.rim:
            # The rim lies inside the shape, which keeps its outline: every
            # pixel near a transparent one, or near the picture's edge, is dark.
            alpha = img.getchannel("A")
            edge = ImageChops.subtract(alpha, alpha.filter(ImageFilter.MinFilter(2 * RIM + 1)))
            strip = Image.new("L", img.size, 255)
            ImageDraw.Draw(strip).rectangle([RIM, RIM, img.width - 1 - RIM, img.height - 1 - RIM], fill=0)
            edge = ImageChops.lighter(edge, ImageChops.multiply(strip, alpha))
            rgb = img.convert("RGB")
            rgb.paste(DARK, mask=edge.point(lambda v: 255 if v else 0))
            rgb.putalpha(alpha)
            img = rgb
        small = img.resize((self.w, self.h), Image.LANCZOS)
        return flatten(small)


def flatten(rgba):
    """RGBA to a palette picture with one transparent colour: half-covered
    pixels are laid on the matte, the rest is transparent."""
    matte = Image.new("RGBA", rgba.size, MATTE + (255,))
    solid = Image.alpha_composite(matte, rgba).convert("RGB")
    pal = solid.convert("P", palette=Image.ADAPTIVE, colors=255)
    palette = pal.getpalette()[: 255 * 3]
    palette += [0] * (255 * 3 - len(palette)) + [255, 0, 255]
    pal.putpalette(palette)
    alpha = rgba.getchannel("A")
    clear = alpha.point(lambda a: 255 if a < 128 else 0)
    pal.paste(255, mask=clear)
    pal.info["transparency"] = 255
    return pal


# --- badges: the state's shape, 9 x 9 at (x, y) -------------------------------

CLEAR = (0, 0, 0, 0)


def badge(c, kind, x, y, size=9, halo=True):
    """A badge; with a halo, a transparent rim of its own shape first parts it
    from the symbol below."""
    if halo:
        rim = 1.0
        if kind in ("ok", "off", "low"):
            c.ellipse(x - rim, y - rim, x + size + rim, y + size + rim, fill=CLEAR)
        elif kind == "warn":
            c.polygon([(x + size / 2, y - 2.2), (x + size + 1.8, y + size + rim), (x - 1.8, y + size + rim)], fill=CLEAR)
        else:
            c.rect(x - rim, y - rim, x + size + rim, y + size + rim, fill=CLEAR, radius=1.5)
    s = size
    if kind == "ok":
        c.ellipse(x, y, x + s, y + s, fill=GREEN, outline=DARK, width=1)
        c.line([(x + s * 0.25, y + s * 0.52), (x + s * 0.43, y + s * 0.72), (x + s * 0.76, y + s * 0.3)], WHITE,
               s * 0.15)
    elif kind == "warn":
        c.polygon([(x + s / 2, y - 0.5), (x + s + 0.5, y + s), (x - 0.5, y + s)], fill=ORANGE, outline=DARK,
                  width=1)
        c.line([(x + s / 2, y + s * 0.32), (x + s / 2, y + s * 0.64)], DARK, s * 0.14)
        c.ellipse(x + s / 2 - 0.7, y + s * 0.74, x + s / 2 + 0.7, y + s * 0.9, fill=DARK)
    elif kind == "alarm":
        c.rect(x, y, x + s, y + s, fill=RED, outline=DARK, width=1, radius=1)
        m = s * 0.28
        c.line([(x + m, y + m), (x + s - m, y + s - m)], WHITE, s * 0.15)
        c.line([(x + s - m, y + m), (x + m, y + s - m)], WHITE, s * 0.15)
    elif kind == "off":
        c.ellipse(x, y, x + s, y + s, outline=GREY, width=s * 0.18)
        c.line([(x + s * 0.3, y + s / 2), (x + s * 0.7, y + s / 2)], GREY, s * 0.14)
    elif kind == "low":
        c.ellipse(x, y, x + s, y + s, fill=BLUE, outline=WHITE, width=0.75)
        c.polygon([(x + s * 0.25, y + s * 0.38), (x + s * 0.75, y + s * 0.38), (x + s / 2, y + s * 0.78)], fill=WHITE)
    elif kind == "high":
        c.rect(x, y, x + s, y + s, fill=RED, outline=WHITE, width=0.75, radius=1)
        c.polygon([(x + s * 0.25, y + s * 0.66), (x + s * 0.75, y + s * 0.66), (x + s / 2, y + s * 0.24)], fill=WHITE)
    elif kind == "new":
        points = []
        for k in range(10):
            r = s / 2 if k % 2 == 0 else s / 4.5
            a = math.pi / 2 + k * math.pi / 5
            points.append((x + s / 2 + r * math.cos(a), y + s / 2 - r * math.sin(a)))
        c.polygon(points, fill=BLUE, outline=WHITE, width=0.5)
    elif kind == "unknown":
        c.polygon([(x + s / 2, y), (x + s, y + s / 2), (x + s / 2, y + s), (x, y + s / 2)], fill=GREY,
                  outline=WHITE, width=0.6)
    else:
        raise ValueError(kind)


SYMBOL = 20  # pixels of a state picture


def badged(kind):
    """A state picture's canvas. Symbols are drawn in a 16-unit square: the
    whole picture, or its upper left 16 pixels when a badge is to come in the
    lower right corner. Finish it with with_badge."""
    c = Canvas(SYMBOL, SYMBOL)
    c.rim = True
    c.zoom = SYMBOL / 16 if kind is None else 1.0
    return c


def with_badge(c, kind):
    """The badge in the lower right corner."""
    c.zoom = 1.0
    if kind is None:
        return
    badge(c, kind, c.w - 9.5, c.h - 9.5)



# --- the pictures ------------------------------------------------------------

def cooling_device(kind):
    """A cooling device: a cabinet with a snowflake, and its state's badge."""
    c = badged(kind)
    body = LIGHT_GREY if kind == "off" else WHITE
    edge = GREY if kind == "off" else STEEL
    c.rect(0.5, 0.5, 15.5, 15.5, fill=body, outline=edge, width=1.2, radius=1.5)
    flake = GREY if kind == "off" else BLUE
    cx, cy, r = 8, 8, 5.5
    for k in range(3):
        a = k * math.pi / 3
        dx, dy = r * math.cos(a), r * math.sin(a)
        c.line([(cx - dx, cy - dy), (cx + dx, cy + dy)], flake, 1.4)
    with_badge(c, kind)
    return c.image()


def fan(kind):
    """A fan: three swept blades in a ring."""
    colour = {"ok": GREEN, "warn": ORANGE, "alarm": RED, "off": LIGHT_GREY}[kind]
    edge = GREY if kind == "off" else DARK
    c = badged(kind)
    c.ellipse(0.5, 0.5, 15.5, 15.5, outline=GREY if kind == "off" else STEEL, width=1.6)
    cx = cy = 8
    for k in range(3):
        a = -math.pi / 2 + k * 2 * math.pi / 3
        blade = [(a - 0.45, 1.8), (a - 0.2, 5.5), (a + 0.15, 6.6), (a + 0.6, 6.0), (a + 0.75, 4.2), (a + 0.45, 1.8)]
        c.polygon([(cx + r * math.cos(t), cy + r * math.sin(t)) for t, r in blade], fill=colour, outline=edge,
                  width=0.5)
    c.ellipse(cx - 1.8, cy - 1.8, cx + 1.8, cy + 1.8, fill=edge)
    with_badge(c, kind)
    return c.image()


def valve(kind):
    """The valve sign: two triangles point to point, with its stem; filled
    when closed, hollow with the flow through it when open."""
    c = badged("warn" if kind == "warn" else None)
    colour = {"open": GREEN, "closed": STEEL, "warn": ORANGE}[kind]
    c.line([(8, 8), (8, 2.5)], DARK, 1.2)
    c.rect(5, 1, 11, 3, fill=DARK)
    left = [(1, 4.5), (8, 8), (1, 11.5)]
    right = [(15, 4.5), (8, 8), (15, 11.5)]
    if kind == "open":
        c.polygon(left, fill=WHITE, outline=colour, width=1.3)
        c.polygon(right, fill=WHITE, outline=colour, width=1.3)
        c.line([(0.5, 8), (15.5, 8)], BLUE, 1.2)
    else:
        c.polygon(left, fill=colour, outline=DARK, width=0.6)
        c.polygon(right, fill=colour, outline=DARK, width=0.6)
    with_badge(c, "warn" if kind == "warn" else None)
    return c.image()


def door(kind):
    """A rack door in its frame: shut, swung open, or only the frame."""
    c = badged("warn" if kind == "open" else None)
    if kind == "none":
        c.rect(2, 0.5, 14, 15.5, outline=ABSENT, width=1.2)
        c.line([(5, 8), (11, 8)], ABSENT, 1.2)
        with_badge(c, None)
        return c.image()
    c.rect(2, 0.5, 14, 15.5, fill=DARK, outline=DARK, width=1)
    if kind == "closed":
        c.rect(3, 1.5, 13, 14.5, fill=GREEN)
        c.rect(10.5, 6.5, 12, 9.5, fill=WHITE)
    else:
        # The opening shows dark; the door stands out to the left in perspective.
        c.rect(3, 1.5, 13, 14.5, fill=(70, 70, 70))
        c.polygon([(2, 0.5), (7, 3), (7, 13), (2, 15.5)], fill=ORANGE, outline=DARK, width=2)
        c.rect(5, 7, 6, 9.5, fill=WHITE)
    with_badge(c, "warn" if kind == "open" else None)
    return c.image()


def lock(kind):
    """A padlock: shackle shut (locked), lifted (unlocked, with a warning
    badge), lifted with a tick badge (access granted), or an outline (not
    used)."""
    mark = {"open": "warn", "granted": "ok"}.get(kind)
    c = badged(mark)
    body = {"locked": RED, "open": ORANGE, "granted": GREEN, "none": None}[kind]
    shackle = ABSENT if kind == "none" else DARK
    if kind == "locked":
        c.arc(4, 1.5, 12, 9.5, 180, 360, shackle, 1.8)
        c.line([(4.9, 5.5), (4.9, 8)], shackle, 1.8)
        c.line([(11.1, 5.5), (11.1, 8)], shackle, 1.8)
    else:
        c.arc(4, 0.3, 12, 8.3, 180, 360, shackle, 1.8)
        c.line([(11.1, 4.3), (11.1, 8)], shackle, 1.8)
        c.line([(4.9, 4.3), (4.9, 5.5)], shackle, 1.8)
    if body:
        c.rect(2, 7, 14, 15.5, fill=body, outline=DARK, width=1.6, radius=1.2)
        c.ellipse(7, 9.5, 9, 11.5, fill=DARK)
        c.line([(8, 11), (8, 13.5)], DARK, 1.2)
    else:
        c.rect(2, 7, 14, 15.5, outline=ABSENT, width=1.6, radius=1.2)
        c.line([(5.5, 11.5), (10.5, 11.5)], ABSENT, 1.2)
    with_badge(c, mark)
    return c.image()


def outlet(kind):
    """A socket outlet of a power strip, with its state's badge."""
    face = {"ok": GREEN, "warn": ORANGE, "low": BLUE, "high": RED, "off": LIGHT_GREY}[kind]
    mark = {"ok": None, "warn": "warn", "low": "low", "high": "high", "off": "off"}[kind]
    c = badged(mark)
    c.ellipse(0.5, 0.5, 15.5, 15.5, fill=face, outline=DARK if kind != "off" else GREY, width=0.8)
    hole = DARK if kind != "off" else GREY
    c.ellipse(3.5, 6.5, 6, 9, fill=hole)
    c.ellipse(10, 6.5, 12.5, 9, fill=hole)
    with_badge(c, mark)
    return c.image()


def circuit(fitted):
    """A circuit of the liquid cooling: a closed loop of pipe with its pump."""
    c = badged(None)
    pipe = BLUE if fitted else LIGHT_GREY
    c.rect(1.5, 2.5, 14.5, 13.5, outline=pipe, width=1.8, radius=3)
    c.ellipse(4.5, 5, 11.5, 11, fill=WHITE if fitted else None, outline=DARK if fitted else GREY, width=1)
    if fitted:
        c.polygon([(6.6, 6.4), (10, 8), (6.6, 9.6)], fill=DARK)
    else:
        c.line([(6, 8), (10, 8)], GREY, 1.2)
    return c.image()


def liquid_cooling_unit(kind):
    """The liquid-cooling unit as a whole: its cabinet with a drop of water,
    and the badge of its state (faults, warnings, or neither)."""
    c = badged(kind)
    c.rect(0.5, 0.5, 15.5, 15.5, fill=WHITE, outline=STEEL, width=1.2, radius=1.5)
    c.polygon([(7, 2), (10, 6.8), (4, 6.8)], fill=BLUE)
    c.ellipse(4, 4.4, 10, 10.4, fill=BLUE)
    with_badge(c, kind)
    return c.image()


def rack_device(kind):
    """A device in the rack picture: one height unit high (9 pixels), with a
    state mark, so that it stays inside the device's rows."""
    c = Canvas(24, 9)
    c.rim = True
    c.rect(0.5, 0.5, 15.5, 8.5, fill=WHITE, outline=DARK, width=0.8, radius=1)
    c.line([(3, 4.5), (10, 4.5)], GREY, 1)
    c.ellipse(11.5, 3, 14, 6, fill=GREEN if kind == "ok" else GREY)
    badge(c, kind, 15.5, 0.5, 8, halo=False)
    return c.image()


def tag(kind):
    """A tag of the rack inventory in the tag list."""
    c = badged(kind)
    c.polygon([(1, 3.5), (10, 3.5), (15, 8), (10, 12.5), (1, 12.5)], fill=(255, 236, 170), outline=DARK, width=1)
    c.ellipse(9.5, 7, 11.5, 9, fill=DARK)
    with_badge(c, kind)
    return c.image()


def list_picture(columns):
    """The switch to the list view: lines of text beside their bullets."""
    c = Canvas(16, 16)
    width = 16 / columns
    for col in range(columns):
        x = col * width
        for row in range(4):
            y = 2.5 + row * 3.5
            c.rect(x + 1, y, x + 3, y + 2, fill=BLUE)
            c.line([(x + 4.5, y + 1), (x + width - 1, y + 1)], DARK, 1.2)
    return c.image()


def rack_small():
    """The switch back to the rack picture: a small rack with devices."""
    c = Canvas(16, 16)
    c.rect(2, 0.5, 14, 15.5, fill=(70, 70, 70), outline=DARK, width=0.8)
    for y, colour in ((2, WHITE), (5, (204, 255, 204)), (8, (204, 204, 255)), (11.5, WHITE)):
        c.rect(4, y, 12, y + 2.2, fill=colour)
    return c.image()


def hatch(colours, size=16):
    """A row background: stripes of two colours at 45 degrees, seamless when
    repeated."""
    img = Image.new("RGB", (size, size))
    for y in range(size):
        for x in range(size):
            img.putpixel((x, y), colours[((x + y) // (size // 2)) % 2])
    return img.convert("P", palette=Image.ADAPTIVE, colors=2)


DIGITS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "011", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
}


def rack_background(units=60, unit_height=9, width=170, rail=16):
    """The rack behind the rack picture: two rails with three holes to a
    height unit, a line between the units and each unit's number, counted
    from the bottom as the racks are. The page lays it at the bottom of the
    rack table, above the table's end row."""
    h = units * unit_height
    img = Image.new("RGB", (width, h), (70, 72, 78))
    d = ImageDraw.Draw(img)
    rail_colour, hole_colour, line_colour, digit_colour = (150, 154, 162), (40, 40, 44), (96, 98, 106), (20, 20, 24)
    for x0 in (0, width - rail):
        d.rectangle([x0, 0, x0 + rail - 1, h - 1], fill=rail_colour)
        d.line([(x0, 0), (x0, h - 1)], fill=(190, 194, 200))
        d.line([(x0 + rail - 1, 0), (x0 + rail - 1, h - 1)], fill=(110, 112, 120))
    for u in range(units):
        top = h - (u + 1) * unit_height
        d.line([(rail, top), (width - rail - 1, top)], fill=line_colour)
        for x0 in (0, width - rail):
            d.line([(x0 + 1, top), (x0 + rail - 2, top)], fill=(120, 124, 130))
            hole_x = x0 + rail - 5 if x0 == 0 else x0 + 2
            for k in range(3):
                y = top + 1 + k * 3
                d.rectangle([hole_x, y, hole_x + 2, y + 1], fill=hole_colour)
        text = str(u + 1)
        x = 1 if len(text) == 2 else 5
        for ch in text:
            for r, bits in enumerate(DIGITS[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        img.putpixel((x + col, top + 2 + r), digit_colour)
            x += 4
    return img.convert("P", palette=Image.ADAPTIVE, colors=32)


def page_background(size=(1920, 1200), base=(0xB2, 0xB6, 0xC2), light=(0xDE, 0xE1, 0xE8)):
    """The page background: lighter at the top left, ending in the page colour
    at its right and bottom edges, so no edge shows on a larger screen."""
    w, h = size
    across = Image.new("L", (w, 1))
    across.putdata([max(0, round(255 * (1 - x / (w * 0.9)))) for x in range(w)])
    down = Image.new("L", (1, h))
    down.putdata([max(0, round(255 * (1 - y / (h * 0.6)))) for y in range(h)])
    mask = ImageChops.multiply(across.resize((w, h)), down.resize((w, h)))
    mask = mask.point(lambda v: round(255 * (v / 255) ** 0.8))
    return Image.composite(Image.new("RGB", size, light), Image.new("RGB", size, base), mask)


PICTURES = {
    # Cooling devices of the cooling unit and the wireless cooling sensors.
    "wem_g.gif": lambda: cooling_device("ok"),
    "wem_w.gif": lambda: cooling_device("warn"),
    "wem_a.gif": lambda: cooling_device("alarm"),
    "wem_b.gif": lambda: cooling_device("off"),
    # Fans: running, warning, failed, not fitted.
    "fan_g.gif": lambda: fan("ok"),
    "fan_w.gif": lambda: fan("warn"),
    "fan_a.gif": lambda: fan("alarm"),
    "fan_b.gif": lambda: fan("off"),
    # The valve of the liquid cooling.
    "valve_o.gif": lambda: valve("open"),
    "valve_c.gif": lambda: valve("closed"),
    "valve_w.gif": lambda: valve("warn"),
    # Rack doors and their locks on the access unit.
    "rackc.gif": lambda: door("closed"),
    "racko.gif": lambda: door("open"),
    "rackn.gif": lambda: door("none"),
    "lockr.gif": lambda: lock("locked"),
    "locko.gif": lambda: lock("open"),
    "lockg.gif": lambda: lock("granted"),
    "lockn.gif": lambda: lock("none"),
    # Outlets of the power strips: on, warning, low, high, off.
    "dtgrn.gif": lambda: outlet("ok"),
    "dtorg.gif": lambda: outlet("warn"),
    "dtgrb.gif": lambda: outlet("low"),
    "dtred.gif": lambda: outlet("high"),
    "dtoff.gif": lambda: outlet("off"),
    # Circuits of the liquid cooling: fitted, not fitted.
    "zob1.gif": lambda: circuit(True),
    "zob2.gif": lambda: circuit(False),
    # The liquid-cooling unit's state, named by its page's code: a fault bit
    # set (03), only a warning bit (04), neither (06).
    "zob03.gif": lambda: liquid_cooling_unit("alarm"),
    "zob04.gif": lambda: liquid_cooling_unit("warn"),
    "zob06.gif": lambda: liquid_cooling_unit("ok"),
    # The rack inventory: the rack, its devices by state, the tags by state,
    # the switches between picture and list.
    "vam00.gif": rack_background,
    "vam01.gif": lambda: rack_device("ok"),
    "vam03.gif": lambda: rack_device("alarm"),
    "vam05.gif": lambda: rack_device("unknown"),
    "vam06.gif": lambda: rack_device("new"),
    "vam20.gif": lambda: tag("ok"),
    "vam21.gif": lambda: tag("alarm"),
    "vam22.gif": lambda: tag("unknown"),
    "vam23.gif": lambda: tag("new"),
    "ilist.gif": lambda: list_picture(1),
    "ilist2.gif": lambda: list_picture(2),
    "corvo.gif": rack_small,
    # Row backgrounds of the overview: an alarm, a unit to be set up.
    "b_alarm.gif": lambda: hatch([(0xFF, 0x00, 0x00), (0xFF, 0x44, 0x44)]),
    "b_config.gif": lambda: hatch([(0xD4, 0xD4, 0xD4), (0xEC, 0xD9, 0x8F)]),
    # Page backgrounds: configuration pages, status pages.
    "rmbck3.jpg": page_background,
    "rmbck4.jpg": page_background,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--list":
        print("\n".join(PICTURES))
        return
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, draw in PICTURES.items():
        picture = draw()
        path = os.path.join(folder, name)
        if name.endswith(".jpg"):
            picture.save(path, quality=90, optimize=True)
        else:
            picture.save(path, optimize=False,
                         **({"transparency": picture.info["transparency"]} if "transparency" in picture.info else {}))


if __name__ == "__main__":
    main()
