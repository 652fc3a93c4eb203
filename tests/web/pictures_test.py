#!/usr/bin/python3
"""The drawn pictures of the pages and the colours their links sit on.

Usage: pictures_test.py PICTURE_FOLDER STYLE_SHEET [WALKED_COLOURS]

- Each state picture is at least 16 x 16 (a rack device is one height unit,
  9 pixels, high) and differs from the other states of its kind in shape, not
  only in colour: their outlines differ.
- The rack background numbers its height units at 9 pixels each.
- Links on the overview's coloured rows and on the green and red tabs stand
  at least 4.5:1 against every colour of those rows.
- Each state picture is outlined: next to every pixel of its edge (within
  two pixels) lies one that stands 4.5:1 on the grey page and on white.
- The state colours of values and texts, the colours the pages print, and the
  links of the navigation line stand at least 4.5:1 on every page background.
- Text on a coloured row or cell of the golden pages, and the state colours of
  the cooling unit's black device row, stand at least 4.5:1 on it, but for
  the greys the pages' own layout fixes.
- With WALKED_COLOURS (the "colour" lines of tests/browser/navigate.js: every
  text of every page the browser walk visits, its computed colour and what
  lies under it), each text stands at least 4.5:1 on every colour under it,
  every colour of a background picture included, but for the colours the
  pages' own layout fixes (listed below with the text they are given to).
"""
import glob
import os
import re
import sys
import unittest

from PIL import Image

FOLDER, STYLE = sys.argv.pop(1), sys.argv.pop(1)
WALKED = sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else None
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The page backgrounds (white, light grey, the grey under the background
# picture, which is lighter than it everywhere) and the rows' grey.
BACKGROUNDS = ["#ffffff", "#dddddd", "#b2b6c2", "#cccccc"]

KINDS = {
    "door": ["rackc", "racko", "rackn"],
    "lock": ["lockr", "locko", "lockg", "lockn"],
    "fan": ["fan_g", "fan_w", "fan_a", "fan_b"],
    "valve": ["valve_o", "valve_c", "valve_w"],
    "cooling device": ["wem_g", "wem_w", "wem_a", "wem_b"],
    "outlet": ["dtgrn", "dtorg", "dtgrb", "dtred", "dtoff"],
    "circuit": ["zob1", "zob2"],
    "liquid-cooling unit": ["zob03", "zob04", "zob06"],
    "rack device": ["vam01", "vam03", "vam05", "vam06"],
    "tag": ["vam20", "vam21", "vam22", "vam23"],
}


def picture(name):
    return Image.open(f"{FOLDER}/{name}.gif").convert("RGBA")


def outline(img):
    """The picture's shape: which pixels it covers."""
    return [a >= 128 for a in img.getchannel("A").getdata()]


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def style_rule(selector):
    """The declarations of the first rule whose selector list names selector."""
    css = re.sub(r"/\*.*?\*/", "", open(STYLE).read(), flags=re.S)
    for selectors, body in re.findall(r"([^{}]+)\{([^}]*)\}", css):
        if selector in [s.strip() for s in selectors.split(",")]:
            return dict((k.strip(), v.strip()) for k, v in (d.split(":", 1) for d in body.split(";") if ":" in d))
    raise AssertionError(f"no rule for {selector}")


class Pictures(unittest.TestCase):
    def test_states_differ_in_shape_and_are_large_enough(self):
        for kind, names in KINDS.items():
            shapes = {}
            for name in names:
                img = picture(name)
                if kind == "rack device":
                    self.assertEqual(img.height, 9, name)
                    self.assertGreaterEqual(img.width, 16, name)
                else:
                    self.assertGreaterEqual(min(img.size), 16, name)
                shapes[name] = (img.size, outline(img))
            for i, a in enumerate(names):
                for b in names[i + 1:]:
                    (size_a, shape_a), (size_b, shape_b) = shapes[a], shapes[b]
                    differing = sum(x != y for x, y in zip(shape_a, shape_b)) if size_a == size_b else len(shape_a)
                    self.assertGreaterEqual(differing, 6, f"{kind}: {a} and {b} have one shape")

    def test_rack_background_numbers_its_height_units(self):
        img = Image.open(f"{FOLDER}/vam00.gif").convert("RGB")
        self.assertEqual(img.size, (170, 60 * 9))
        # The numbers sit in the left rail: unit 1 (bottom) differs from unit 2 above it.
        unit = lambda u: [img.getpixel((x, img.height - u * 9 + y)) for x in range(14) for y in range(9)]
        self.assertNotEqual(unit(1), unit(2))

    def test_links_on_green_and_red_rows_stand_out(self):
        # The overview rows: green, orange, grey, and the alarm and set-up stripes.
        rows = [hex_colour(c) for c in ("#009900", "#ff9900", "#cccccc")]
        for tile in ("b_alarm", "b_config"):
            rows += [c for _, c in Image.open(f"{FOLDER}/{tile}.gif").convert("RGB").getcolors()]
        link = hex_colour(style_rule("tr.unit a")["color"])
        for row in rows:
            self.assertGreaterEqual(contrast(link, row), 4.5, f"link {link} on row {row}")
        # The green and red tabs of the configuration pages and the sensor grid.
        for cls in (".active_ok", ".active_alarm", ".nactive_ok", ".nactive_alarm"):
            rule = style_rule(cls)
            self.assertGreaterEqual(contrast(hex_colour(rule["color"]), hex_colour(rule["background-color"])), 4.5, cls)

    def test_state_pictures_are_outlined_to_stand_out(self):
        for name in [n for names in KINDS.values() for n in names]:
            img = picture(name)
            w, h = img.size
            px = img.load()
            opaque = lambda x, y: 0 <= x < w and 0 <= y < h and px[x, y][3] >= 128
            for background in ("#b2b6c2", "#ffffff"):
                bg = hex_colour(background)
                for y in range(h):
                    for x in range(w):
                        if not opaque(x, y) or all(opaque(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                            continue
                        near = max(contrast(px[x + dx, y + dy][:3], bg)
                                   for dx in range(-2, 3) for dy in range(-2, 3) if opaque(x + dx, y + dy))
                        self.assertGreaterEqual(near, 4.5, f"{name}: edge at {x},{y} on {background}")

    def test_state_colours_and_links_read_on_every_background(self):
        header = open(f"{SOURCE}/web/common/status_colours.h").read()
        states = dict(re.findall(r'inline constexpr char (TEXT_\w+)\[\] = "(#[0-9a-f]{6})"', header))
        self.assertEqual(sorted(states), ["TEXT_BLUE", "TEXT_GREEN", "TEXT_ORANGE", "TEXT_RED"])
        table = open(f"{SOURCE}/web/common/status_colours.cpp").read()
        printed = set(re.findall(r'"(#[0-9a-f]{6})"', table)) | set(states.values())
        # Text colours of the pages printed for the tests, not the black and
        # white of the head rows nor the grey of what is not fitted.
        for page in glob.glob(f"{SOURCE}/tests/web/golden/*.html") + glob.glob(f"{SOURCE}/tests/web/config/golden/*.html"):
            for style in re.findall(r'style="([^"]*)"', open(page, encoding="utf-8").read()):
                if "background" not in style:
                    printed |= set(re.findall(r"(?<![-\w])color:\s*(#[0-9a-f]{6})", style))
        for colour in sorted(printed - {"#ffffff", "#cccccc", "#999999", "#ffff00", "#ccccff"}):
            for background in BACKGROUNDS:
                self.assertGreaterEqual(contrast(hex_colour(colour), hex_colour(background)), 4.5,
                                        f"{colour} on {background}")
        for selector in ("a", "p.done", ".refused", "tr.unused td"):
            colour = hex_colour(style_rule(selector)["color"])
            for background in BACKGROUNDS:
                self.assertGreaterEqual(contrast(colour, hex_colour(background)), 4.5, f"{selector} on {background}")

    def test_text_on_dark_and_grey_cells(self):
        # Greys the pages' layout fixes: the power module selector's "Modules"
        # and its unfitted module numbers, the fan digits of unfitted fans.
        fixed = {("#ffffff", "#999999"), ("#cccccc", "#999999"), ("#999999", "#cccccc")}
        pages = glob.glob(f"{SOURCE}/tests/web/golden/*.html") + glob.glob(f"{SOURCE}/tests/web/config/golden/*.html")
        checked = 0
        for page in pages:
            html = open(page, encoding="utf-8").read()
            # Each row or cell with a background of its own, and the text colours inside it.
            for m in re.finditer(r'<(tr|td)\b[^>]*style="([^"]*background-color:\s*(#[0-9a-f]{6})[^"]*)"[^>]*>', html):
                tag, style, background = m.groups()
                inside = style + html[m.end():html.find(f"</{tag}>", m.end())]
                colours = re.findall(r"(?<![-\w])color:\s*(#[0-9a-f]{6})", inside)
                colours += re.findall(r'<font color="(#[0-9a-f]{6})"', inside)
                for colour in colours:
                    if (colour, background) in fixed:
                        continue
                    checked += 1
                    self.assertGreaterEqual(contrast(hex_colour(colour), hex_colour(background)), 4.5,
                                            f"{colour} on {background} in {os.path.basename(page)}")
        self.assertGreater(checked, 0)
        # The cooling unit's device row is black; its name takes the state's colour.
        source = open(f"{SOURCE}/web/config/cooling_rows.cpp").read()
        body = re.search(r"const char\* Dark_Row_Colour\(uint8_t state\) \{(.*?)\n\}", source, flags=re.S).group(1)
        for colour in re.findall(r'"(#[0-9a-f]{6})"', body):
            self.assertGreaterEqual(contrast(hex_colour(colour), (0, 0, 0)), 4.5, f"{colour} on the black device row")


# Text colours on backgrounds the pages' own layout fixes, though below 4.5:1:
# (text colour, background) -> the text it is given to.
PAGE_GREYS = ["#b2b6c2", "rmbck3.jpg", "rmbck4.jpg"]
LAYOUT_COLOURS = {
    **{("#999999", grey): "what is not fitted or not assigned (a fan, a slot), on the page grey" for grey in PAGE_GREYS},
    ("#ffffff", "#999999"): "\"Modules\" on the power module selector's row",
    ("#cccccc", "#999999"): "the numbers of modules not fitted on the power module selector's row",
}


class WalkedPages(unittest.TestCase):
    def test_every_text_reads_on_what_lies_under_it(self):
        if not WALKED:
            self.skipTest("no colours of a browser walk given")
        pictures = {}

        def colours_of(under):
            if under.startswith("#"):
                return [hex_colour(under)]
            if under not in pictures:
                with Image.open(f"{FOLDER}/{under}") as img:
                    # Room for every colour of a picture (a whole screen's 24-bit room is slow to count).
                    counted = img.convert("RGBA").getcolors(img.width * img.height)
                    pictures[under] = [c[:3] for _, c in counted if c[3] >= 128]
            return pictures[under]

        lines = [l.split(" ", 4) for l in open(WALKED, encoding="utf-8").read().splitlines() if l.startswith("colour ")]
        self.assertTrue(lines, "the walk recorded no colours")
        faults, worst = set(), {}
        for _, page, colour, under, text in (l + [""] * (5 - len(l)) for l in lines):
            for layer in under.split(","):
                if colour == "null" or (colour, layer) in LAYOUT_COLOURS:  # null: text drawn in no colour
                    continue
                if (colour, layer) not in worst:
                    worst[colour, layer] = min((contrast(hex_colour(colour), c), c) for c in colours_of(layer))
                ratio, at = worst[colour, layer]
                if ratio < 4.5:
                    faults.add(f"{page}: {colour} on {layer} ({ratio:.2f}:1 at {at}): {text}")
        self.assertFalse(faults, "\n".join(sorted(faults)))


if __name__ == "__main__":
    unittest.main()
