#!/usr/bin/env python3
"""Compiles a language source into the language file that nrv_main loads.

Source: one text per line, "NUMBER<TAB>TEXT"; lines that are empty or begin
with "#" are skipped; in TEXT the escapes \\n, \\r, \\t and \\\\ stand for
their characters. Texts are kept as UTF-8 bytes.

File: the marker "wtloaded", 3072 little-endian 16-bit offsets, a pool of
30000 bytes of NUL-ended texts. Numbers without a text point at the empty
text at offset 0. Fails when a number repeats or lies outside 0..3071, or when
the texts do not fit into the pool.
"""
import struct
import sys

TEXT_COUNT = 3072
POOL_SIZE = 30000
MARKER = b"wtloaded"
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                raise ValueError(f"{where}: unknown escape")
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parse(path):
    texts = {}
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{lineno}"
            number, sep, text = line.partition("\t")
            if not sep or not number.isdigit():
                raise ValueError(f"{where}: expected NUMBER<TAB>TEXT")
            n = int(number)
            if n >= TEXT_COUNT:
                raise ValueError(f"{where}: text number {n} above {TEXT_COUNT - 1}")
            if n in texts:
                raise ValueError(f"{where}: text number {n} repeats")
            body = unescape(text, where).encode("utf-8")
            if b"\0" in body:
                raise ValueError(f"{where}: NUL inside a text")
            texts[n] = body
    return texts


def build(texts):
    pool = bytearray(b"\0")  # offset 0: the empty text
    where = {b"": 0}
    offsets = [0] * TEXT_COUNT
    for n in sorted(texts):
        body = texts[n]
        if body not in where:
            where[body] = len(pool)
            pool += body + b"\0"
        offsets[n] = where[body]
    if len(pool) > POOL_SIZE:
        raise ValueError(f"texts need {len(pool)} bytes, the pool holds {POOL_SIZE}")
    pool += b"\0" * (POOL_SIZE - len(pool))
    return MARKER + struct.pack(f"<{TEXT_COUNT}H", *offsets) + bytes(pool)


def main():
    if len(sys.argv) != 3:
        print("usage: compile_texts.py SOURCE OUTPUT", file=sys.stderr)
        return 2
    try:
        image = build(parse(sys.argv[1]))
    except (ValueError, UnicodeDecodeError) as e:
        print(f"compile_texts: {e}", file=sys.stderr)
        return 1
    with open(sys.argv[2], "wb") as f:
        f.write(image)
    return 0


if __name__ == "__main__":
    sys.exit(main())
