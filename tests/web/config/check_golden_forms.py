#!/usr/bin/python3
"""Parses the unit page's golden pages as a browser does and checks that
every form field has the name, type and value its field table gives, and
that names typed on the pages (markup, quotes, entities) stay text."""
import glob
import os
import re
import sys

import html5lib

INT = re.compile(r"^-?\d+$")

# name: (type, allowed values or a pattern, length limit)
FIELDS = {
    "p021": ("hidden", INT, None),
    "p022": ("text", None, 20),
    "p031": ("text", None, 7),
    "p037": ("text", None, 7),
    "p3000": ("text", None, 4),
    "p026": ("radio", {"0", "1"}, None),
    "p027": ("radio", {"0", "1"}, None),
    "p028": ("radio", {"0", "1"}, None),
    "p035": ("radio", {"0", "1"}, None),
    "p036": ("radio", {"2", "3", "4"}, None),
    "p029": ("checkbox", {"0", "1", "2", "3"}, None),
    "p030": ("checkbox", {"0", "1", "2", "3"}, None),
    "p033": ("select", {"0", "1", "2"}, None),
    "p034": ("radio|hidden", {"0", "1"}, None),  # hidden for a user who may not switch
    "p070": ("hidden", {"0", "1"}, None),  # the switch state the page showed
    "p071": ("hidden", INT, None),  # the slot a cooling unit's tab showed
}
for n in ("p032", "p038", "p039", "p2302", "p2303", "p2306", "p2307"):
    FIELDS[n] = ("text", INT, 3)
for n in ("p023", "p024", "p025", "p3005"):
    FIELDS[n] = ("text", INT, None)
FIELDS["p3004"] = ("text", INT, 2)
FIELDS["p3002"] = ("text", INT, 7)
FIELDS["p3003"] = ("text", INT, 7)
for k in range(19):
    FIELDS["p%d" % (2330 + k)] = ("radio", {"0", "1", "2"}, None)
# The power and cooling rows.
DEC = re.compile(r"^-?\d+(\.\d)?$")
FIELDS["p019"] = ("hidden", INT, None)
FIELDS["p080"] = ("text", INT, 3)
FIELDS["p111"] = ("text", None, 20)
FIELDS["p112"] = ("text", INT, 3)
FIELDS["p113"] = ("text", None, 20)
for n in (81, 82, 100, 101, 102, 107, 114, 200, 201, 202, 203, 204, 205, 206, 207):
    FIELDS["p%.3d" % n] = ("text", INT, 2)
for n in range(140, 148):
    FIELDS["p%d" % n] = ("text", INT, 3)
for n in (103,) + tuple(range(150, 158)):
    FIELDS["p%d" % n] = ("radio", {"0", "1"}, None)
for n in range(160, 167):
    FIELDS["p%d" % n] = ("text", DEC, 5)

# Names and texts cut to their record field (a unit text may exceed its 4-character input).
BOUNDED = {"p022", "p031", "p037", "p111", "p113"}
TAGS = {"html", "head", "meta", "title", "body", "form", "table", "tbody", "tr", "td", "input", "select",
        "option", "small", "b", "span", "font", "a"}
BUTTON = re.compile(r"^location\.href='nrvget\.cgi\?4[89]\d{16}'$")
HOSTILE = ["<svg/onload=alert()>", '"quoted" \'x\' &lt;', "&lt;<b>", '"><i>']


def check(path):
    faults = []
    with open(path, "rb") as f:
        raw = f.read()
    doc = html5lib.parse(raw, treebuilder="etree", namespaceHTMLElements=False)
    texts = []
    for el in doc.iter():
        if not isinstance(el.tag, str):
            continue
        texts.append(el.text or "")
        texts.append(el.tail or "")
        texts.extend(el.attrib.values())
        if el.tag not in TAGS:
            faults.append("element <%s>" % el.tag)
        for a, v in el.attrib.items():
            if a.startswith("on") and not (a == "onclick" and el.get("type") == "button" and BUTTON.match(v)):
                faults.append("handler %s=%r" % (a, v))
        name = el.get("name")
        if el.tag not in ("input", "select") or name is None:
            continue
        kind = "select" if el.tag == "select" else el.get("type")
        if kind == "button":
            if name not in ("combi", "access"):
                faults.append("button %s" % name)
            continue
        if name not in FIELDS:
            faults.append("unknown field %s" % name)
            continue
        want, values, limit = FIELDS[name]
        if kind not in want.split("|"):
            faults.append("%s is %s, not %s" % (name, kind, want))
        value = el.get("value", "")
        if kind == "select":
            options = [o.get("value") for o in el.iter("option")]
            if set(options) != values:
                faults.append("%s options %r" % (name, options))
            continue
        if isinstance(values, set) and value not in values:
            faults.append("%s value %r" % (name, value))
        elif values in (INT, DEC) and not values.match(value):
            faults.append("%s value %r" % (name, value))
        size = el.get("maxlength")
        if kind == "text":
            if limit is not None and size != str(limit):
                faults.append("%s maxlength %s" % (name, size))
            if name in BOUNDED and len(value) > limit:
                faults.append("%s value longer than %s" % (name, size))
    joined = "\n".join(texts)
    for h in HOSTILE:
        # Where a hostile name went in, it comes out as the same text.
        escaped = h.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
        if escaped.replace("'", "&#39;").encode() in raw and h not in joined:
            faults.append("%r is not text" % h)
    return faults


def main():
    pages = sorted(glob.glob(os.path.join(sys.argv[1], "*.html")))
    if not pages:
        print("no golden pages in", sys.argv[1])
        return 1
    bad = 0
    for p in pages:
        for fault in check(p):
            print("%s: %s" % (os.path.basename(p), fault))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
