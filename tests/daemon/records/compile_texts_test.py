#!/usr/bin/env python3
"""The language compiler: the file layout, and the faults that must stop the build."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

COMPILER = sys.argv.pop(1)


def compile_text(source):
    with tempfile.TemporaryDirectory() as d:
        src, out = os.path.join(d, "src.txt"), os.path.join(d, "out.bin")
        with open(src, "wb") as f:
            f.write(source.encode("utf-8"))
        r = subprocess.run([sys.executable, COMPILER, src, out], capture_output=True, text=True)
        data = open(out, "rb").read() if r.returncode == 0 else None
        return r.returncode, r.stderr, data


def text(image, n):
    off = struct.unpack_from("<H", image, 8 + 2 * n)[0]
    pool = image[6152:]
    return pool[off:pool.index(b"\0", off)].decode("utf-8")


class CompileTexts(unittest.TestCase):
    def test_layout(self):
        rc, err, image = compile_text("# comment\n\n2\tEnglish\n2410\tLanguage %s\n3071\tTab\\there\\\\\n")
        self.assertEqual(rc, 0, err)
        self.assertEqual(len(image), 36152)
        self.assertEqual(image[:8], b"wtloaded")
        self.assertEqual(text(image, 2), "English")
        self.assertEqual(text(image, 2410), "Language %s")
        self.assertEqual(text(image, 3071), "Tab\there\\")
        self.assertEqual(text(image, 5), "")
        self.assertEqual(text(image, 0), "")

    def test_umlauts_stay_utf8(self):
        rc, err, image = compile_text("2\tDeutsch übernommen\n")
        self.assertEqual(rc, 0, err)
        self.assertEqual(text(image, 2), "Deutsch übernommen")

    def test_faults_stop_the_build(self):
        cases = {
            "repeated number": "5\ta\n5\tb\n",
            "number above 3071": "3072\tx\n",
            "no tab": "5 text\n",
            "not a number": "x5\ttext\n",
            "unknown escape": "5\ta\\qb\n",
            "pool overflow": "".join(f"{n}\t{n:05d}{'x' * 20}\n" for n in range(1200)),
        }
        for what, source in cases.items():
            with self.subTest(what):
                rc, err, _ = compile_text(source)
                self.assertNotEqual(rc, 0)
                self.assertIn("compile_texts:", err)

    def test_pool_just_fits(self):
        # 1 + 29999 bytes: the empty text and one text of 29998 characters with its NUL.
        rc, err, image = compile_text("7\t" + "y" * 29998 + "\n")
        self.assertEqual(rc, 0, err)
        self.assertEqual(len(text(image, 7)), 29998)
        rc, _, _ = compile_text("7\t" + "y" * 29999 + "\n")
        self.assertNotEqual(rc, 0)


if __name__ == "__main__":
    unittest.main()
