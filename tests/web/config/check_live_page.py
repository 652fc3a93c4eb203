#!/usr/bin/python3
"""Parses one configuration page as the web server delivered it, as a
browser does, and checks it:
  check_live_page.py unit PATH NAME       a unit's page: its form fields as the
                                          field table gives them, NAME shown as text
  check_live_page.py central PATH         the central unit's page: one form
  check_live_page.py norights PATH URL    only the no-rights text, refresh to URL in 30 s
Prints each fault; exits 1 when there is one."""
import glob
import os
import re
import sys

import html5lib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_golden_forms  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
FIELD = re.compile(r"^p\d{3,4}$")
# What the page frame adds around a unit's body: its elements, the name field, the form's
# stamp, the buttons. p, span: the frame's notes; title, noscript: the head's title and
# refresh without scripts.
FRAME_TAGS = {"link", "center", "h1", "colgroup", "col", "br", "p", "span", "title", "noscript"}
TAGS = check_golden_forms.TAGS | FRAME_TAGS
FRAME_FAULTS = {"unknown field p020", "unknown field p999", "unknown field ok", "unknown field reset"} | {
    "element <%s>" % t for t in FRAME_TAGS | {"script"}}


def texts_of(number):
    out = set()
    for path in glob.glob(os.path.join(ROOT, "data", "lang", "web_*.txt")):
        with open(path, encoding="utf-8") as f:
            for line in f:
                key, _, text = line.rstrip("\n").partition("\t")
                if key == str(number):
                    out.add(text)
    return out


def all_text(doc):
    parts = []
    for el in doc.iter():
        if isinstance(el.tag, str):
            parts += [el.text or "", el.tail or ""] + list(el.attrib.values())
    return "\n".join(parts)


def common(raw, doc):
    faults = []
    if raw.count(b"<html") != 1:
        faults.append("not one page: %d <html>" % raw.count(b"<html"))
    # One script, the head's own (the page's return to the overview).
    scripts = [el for el in doc.iter() if el.tag == "script"]
    if len(scripts) != 1 or scripts[0] not in doc.find("head"):
        faults.append("%d scripts, not the head's one" % len(scripts))
    for el in doc.iter():
        if isinstance(el.tag, str) and el.tag not in TAGS | {"script"}:
            faults.append("element <%s>" % el.tag)
    if b'<meta charset="utf-8">' not in raw:
        faults.append("no utf-8 charset")
    try:
        raw.decode("utf-8")
    except UnicodeDecodeError as e:
        faults.append("not UTF-8: %s" % e)
    return faults


def form_faults(doc):
    forms = doc.findall(".//form")
    if len(forms) != 1:
        return ["%d forms" % len(forms)]
    faults = []
    if not forms[0].get("action", "").startswith("/nrvget.cgi?"):
        faults.append("form target %r" % forms[0].get("action"))
    for el in doc.iter():
        if el.tag in ("input", "select") and el.get("type") not in ("button", "submit", "reset"):
            name = el.get("name", "")
            if not FIELD.match(name):
                faults.append("field %r" % name)
    return faults


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        raw = f.read()
    doc = html5lib.parse(raw, treebuilder="etree", namespaceHTMLElements=False)
    faults = common(raw, doc)
    if kind == "unit":
        faults += [f for f in check_golden_forms.check(path) if f not in FRAME_FAULTS] + form_faults(doc)
        name = sys.argv[3]
        if name not in all_text(doc):
            faults.append("unit name %r not shown as text" % name)
    elif kind == "central":
        faults += form_faults(doc)
    elif kind == "norights":
        heading = [el for el in doc.iter("h1")]
        if len(heading) != 1 or (heading[0].text or "").strip() not in texts_of(210):
            faults.append("no-rights heading %r" % [(h.text or "") for h in heading])
        refresh = [m.get("content") for m in doc.iter("meta") if m.get("http-equiv") == "refresh"]
        if refresh != ["30; url=" + sys.argv[3]]:
            faults.append("refresh %r" % refresh)
        if doc.findall(".//form") or doc.findall(".//table") or doc.findall(".//input"):
            faults.append("more than the no-rights text")
    else:
        faults.append("unknown kind " + kind)
    for fault in faults:
        print("%s: %s" % (os.path.basename(path), fault))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
