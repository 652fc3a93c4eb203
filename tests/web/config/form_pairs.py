#!/usr/bin/python3
"""Reads pages (files named on the command line) as a browser does and prints,
per page, one line: the query of the form's target, a tab, and the body the
browser posts when the "ok" button is pressed: text and hidden fields with
their values, each select's chosen option, only checked boxes and radios,
the pressed button where it stands, all in page order and URL-encoded."""
import sys
import urllib.parse

import html5lib

SENT_AS_TEXT = {"text", "hidden", "password"}
BUTTONS = {"submit", "image"}


def pairs(form):
    out = []
    for el in form.iter():
        if not isinstance(el.tag, str) or "disabled" in el.attrib:
            continue
        name = el.get("name")
        if not name:
            continue
        if el.tag == "input":
            kind = (el.get("type") or "text").lower()
            if kind in SENT_AS_TEXT:
                out.append((name, el.get("value", "")))
            elif kind in ("checkbox", "radio"):
                if "checked" in el.attrib:
                    out.append((name, el.get("value", "on")))
            elif kind in BUTTONS and name == "ok":
                out.append((name, el.get("value", "")))
        elif el.tag == "select":
            options = [o for o in el.iter("option")]
            chosen = [o for o in options if "selected" in o.attrib] or options[:1]
            for o in chosen[-1:]:
                value = o.get("value")
                out.append((name, value if value is not None else "".join(o.itertext()).strip()))
        elif el.tag == "button" and (el.get("type") or "submit") == "submit" and name == "ok":
            out.append((name, el.get("value", "")))
    return out


def main():
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            doc = html5lib.parse(f.read(), treebuilder="etree", namespaceHTMLElements=False)
        forms = [el for el in doc.iter("form")]
        if len(forms) != 1:
            print("no-form\t")
            continue
        action = forms[0].get("action", "")
        query = action.split("?", 1)[1] if "?" in action else ""
        body = urllib.parse.urlencode(pairs(forms[0]), encoding="utf-8")
        print("%s\t%s" % (query, body))


main()
