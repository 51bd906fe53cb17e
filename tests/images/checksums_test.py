#!/usr/bin/env python3
"""The boot floppies and drivers of harness/images against their README's
table: every file of the folder has a row, each row's file is there with
the SHA-256 the row gives, and each licence the table links to is there.

    checksums_test.py [IMAGES_FOLDER]    (default: harness/images)
"""

import hashlib
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "..", "..", "harness", "images")
# A row of the table: | `FILE` | what | licence | `SHA-256` |
ROW = re.compile(r"^\| `([^`]+)` \|(.*)\| `([0-9a-f]{64})` \|$")
LINK = re.compile(r"\]\(([^)]+)\)")


def rows(readme: str):
    """{file: (the row's middle cells, SHA-256)} of the README's table."""
    found = {}
    with open(readme, encoding="utf-8") as f:
        for line in f:
            match = ROW.match(line.rstrip("\n"))
            if match:
                found[match.group(1)] = (match.group(2), match.group(3))
    return found


def sha256(path: str) -> str:
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Checksums(unittest.TestCase):
    def setUp(self):
        self.table = rows(os.path.join(FOLDER, "README.md"))

    def test_every_file_of_the_folder_has_a_row(self):
        files = {n for n in os.listdir(FOLDER)
                 if os.path.isfile(os.path.join(FOLDER, n)) and n != "README.md"}
        self.assertTrue(files)
        self.assertEqual(files, set(self.table))

    def test_each_file_has_the_sha256_of_its_row(self):
        for name, (_, digest) in self.table.items():
            with self.subTest(name):
                self.assertEqual(sha256(os.path.join(FOLDER, name)), digest)

    def test_each_row_links_a_licence_that_is_there(self):
        for name, (cells, _) in self.table.items():
            with self.subTest(name):
                links = LINK.findall(cells)
                self.assertTrue(links, cells)
                for link in links:
                    self.assertTrue(os.path.isfile(os.path.join(FOLDER, link)), link)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        FOLDER = sys.argv.pop(1)
    unittest.main(verbosity=2)
