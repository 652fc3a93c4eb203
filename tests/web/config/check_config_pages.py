#!/usr/bin/env python3
"""Parses the golden access, combination and logic pages as a browser does
(html5lib) and checks their forms: the field names, types and values the
appliers expect, and that hostile names stay text."""
import glob
import os
import sys

import html5lib

CONDITIONS = {f"{k}{n}" for k in "SIM" for n in "1234"} | {"L1", "L2", "L3"}


def fields(form):
    out = {}
    for el in form.iter():
        name = el.get("name")
        if el.tag in ("input", "select") and name:
            out.setdefault(name, []).append(el)
    return out


def check(path):
    name = os.path.basename(path)
    with open(path, "rb") as f:
        doc = html5lib.parse(f.read(), namespaceHTMLElements=False)
    faults = []
    # The page's own script (its return to the overview) is the head's one.
    own = doc.find("head").findall("script")
    if any(el.tag in ("svg", "x") for el in doc.iter()) or len(own) != 1 or \
            sum(el.tag == "script" for el in doc.iter()) != 1:
        faults.append("a data text became markup")
    forms = doc.findall(".//form")
    if name == "config-access-list.html":
        return faults + (["a form on the list page"] if forms else [])
    if len(forms) != 1:
        return faults + ["not one form"]
    form = forms[0]
    got = fields(form)
    if not form.get("action", "").startswith("/nrvget.cgi?"):
        faults.append("form target")
    if got.get("p021", [None])[0] is None or got["p021"][0].get("type") != "hidden":
        faults.append("no hidden p021")
    # The stamp comes first, so that no applier takes it for a row's field,
    # and posts as it stands: at most 128 characters that need no encoding.
    first = next((el for el in form.iter() if el.tag in ("input", "select") and el.get("name")), None)
    stamp = first.get("value", "") if first is not None else ""
    if first is None or first.get("name") != "p999" or first.get("type") != "hidden" or not 12 <= len(stamp) <= 128 \
            or any(not (c.isascii() and (c.isalnum() or c in "-_")) for c in stamp):
        faults.append("no stamp ahead of the fields")
    for sel in form.iter("select"):
        if sum(1 for o in sel.iter("option") if o.get("selected") is not None) > 1:
            faults.append(f"select {sel.get('name')} has several selected options")
        for o in sel.iter("option"):
            v = o.get("value", "")
            if len(v) != 2 or any(c not in "0123456789ABCDEF" for c in v):
                faults.append(f"select {sel.get('name')} value {v!r}")
    if name.startswith("config-access"):
        want = {"p999", "p021"} | {f"p{50 + k:03}" for k in range(8)} | {f"p{60 + k:03}" for k in range(8)} | {"ok", "reset"}
        for k in range(8):
            code = got.get(f"p{50 + k:03}", [None])[0]
            if code is None or code.get("maxlength") != "9":
                faults.append(f"code {k} input")
            boxes = got.get(f"p{60 + k:03}", [])
            if [b.get("value") for b in boxes] != ["0", "1"] or any(b.get("type") != "checkbox" for b in boxes):
                faults.append(f"reader boxes of code {k}")
        if name == "config-access-readers-1.html" and got["p050"][0].get("value") != '00"<&':
            faults.append("code text not as stored")
    elif name.startswith("config-combination"):
        want = {"p999", "p021"} | CONDITIONS | {"ok", "reset"}
        if "liquid" not in name:
            want.add("RE")
    else:
        want = {"p999", "p021", "ok", "test", "reset"} | CONDITIONS
        for k in range(10):
            want |= {f"p{2000 + 10 * f + k}" for f in range(5)}
        if got["p2000"][0].get("value") != 'srv "a" <x>;&()$*?#':
            faults.append("server name not as stored")
        if got["p2040"][0].get("checked") is None or got["p2041"][0].get("checked") is not None:
            faults.append("enabled boxes")
    if set(got) != want:
        faults.append(f"fields {sorted(set(got) ^ want)}")
    return faults


def main():
    paths = sorted(glob.glob(os.path.join(sys.argv[1], "config-*.html")))
    bad = 0
    for path in paths:
        for fault in check(path):
            print(f"{os.path.basename(path)}: {fault}")
            bad += 1
    if not paths:
        print("no golden pages")
        return 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
