#!/usr/bin/env python3
"""The release zip as a user gets it: its files and their form, then, in a
headless DOSBox whose drive C holds the unpacked zip (and the helpers of
the session runner), both programs run from it and a manual shown with
TYPE.

    package_test.py --dosbox dosbox --helpers build/dos/helpers --license LICENSE RELEASE_FOLDER
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import Dosbox, Step, run_session  # noqa: E402
from texts import KALVEX, QORIN  # noqa: E402

OPTIONS = argparse.Namespace(dosbox="dosbox", helpers=".", license="LICENSE", release=".")
FILES = {"KALVEX.COM", "QORIN.COM", "KALVEX.TXT", "QORIN.TXT", "LICENSE.TXT", "KALVEX.LSM"}
TEXTS = ["KALVEX.TXT", "QORIN.TXT", "LICENSE.TXT", "KALVEX.LSM"]
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Platforms", "Copying-policy"]

# What the session runs on the unpacked package, in order.
STEPS = [
    Step("KALVEX.COM -e PKG=1"),
    Step("QORIN.COM -a C:\\PKG"),
    Step("QORIN.COM -?"),
    Step("TYPE QORIN.TXT"),
]


def version_of(text: bytes, pattern: bytes) -> str:
    m = re.search(pattern, text)
    assert m, f"no version in {text!r}"
    return m.group(1).decode()


def batch() -> bytes:
    lines = ["@echo off"]
    for i, (command, out) in enumerate(RUNS):
        lines.append(f"{command} > {out}")
        # "if errorlevel N" holds for codes >= N: one line fires.
        lines.append(f"if not errorlevel 1 echo 0 >> {i}.RC")
        lines += [f"if errorlevel {n} if not errorlevel {n + 1} echo {n} >> {i}.RC"
                  for n in range(1, 4)]
        lines.append(f"if errorlevel 4 echo 4+ >> {i}.RC")
    lines.append("set > SET.OUT")
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        zips = [f for f in os.listdir(OPTIONS.release) if f.endswith(".zip")]
        assert len(zips) == 1, f"one zip expected in {OPTIONS.release}, found {zips}"
        cls.zip_name = zips[0]
        cls.scratch = tempfile.mkdtemp(prefix="package-")
        unpacked = os.path.join(cls.scratch, "package")
        with zipfile.ZipFile(os.path.join(OPTIONS.release, cls.zip_name)) as z:
            cls.names = set(z.namelist())
            z.extractall(unpacked)
        cls.files = {n: open(os.path.join(unpacked, n), "rb").read() for n in cls.names}
        # The programs and manuals come from the package alone.
        cls.outcomes = run_session(STEPS, [], Dosbox(OPTIONS.dosbox), unpacked, OPTIONS.helpers,
                                   files=unpacked)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def ran(self, i: int):
        """Standard output and exit code of step i."""
        return self.outcomes[i].stdout, self.outcomes[i].exit_code

    def test_files_and_names(self):
        self.assertEqual(self.names, FILES)
        for name in self.names:
            self.assertRegex(name, r"^[A-Z0-9_]{1,8}\.[A-Z0-9]{1,3}$", "an 8.3 name")

    def test_texts_read_on_dos(self):
        for name in TEXTS:
            data = self.files[name]
            self.assertNotIn(b"\n", data.replace(b"\r\n", b""), f"{name}: CR LF line ends only")
            for line in data.split(b"\r\n"):
                self.assertLessEqual(len(line), 79, f"{name}: {line!r}")
                self.assertTrue(all(0x20 <= b < 0x7F or b == 9 for b in line),
                                f"{name}: plain ASCII: {line!r}")

    def test_license(self):
        with open(OPTIONS.license, "rb") as f:
            self.assertEqual(self.files["LICENSE.TXT"], f.read().replace(b"\n", b"\r\n"))

    def test_description_names_the_programs_versions(self):
        lsm = self.files["KALVEX.LSM"].decode("ascii").split("\r\n")
        self.assertEqual((lsm[0], lsm[-2]), ("Begin3", "End"))
        fields = {line.split(":")[0] for line in lsm if re.match(r"^[A-Z][a-z-]+:", line)}
        self.assertEqual(set(LSM_FIELDS) - fields, set())
        kalvex = version_of(KALVEX["banner"].bytes(), rb"Ver\.([0-9.]+)")
        qorin = version_of(QORIN["version"].bytes(), rb"Version ([0-9.]+)")
        self.assertIn(f"Version:        Kalvex {kalvex}, qorin {qorin}", lsm)
        self.assertEqual(self.zip_name, f"kalvex-{kalvex}-qorin-{qorin}.zip")

    def test_kalvex_runs_from_the_package(self):
        self.assertEqual(self.ran(0), (b"PKG=1\r\n", 0))
        self.assertIn(b"PKG=1\r\n", self.outcomes[0].listing_after)

    def test_qorin_runs_from_the_package(self):
        self.assertEqual(self.ran(1), (QORIN["version"].dos() + b"PATH=Z:\\;C:\\PKG\r\n", 0))
        self.assertEqual(self.ran(2), (QORIN["version"].dos() + QORIN["help"].dos(), 1))
        self.assertIn(b"PATH=Z:\\;C:\\PKG\r\n", self.outcomes[1].listing_after)

    def test_type_shows_the_manual(self):
        self.assertEqual(self.ran(3)[0], self.files["QORIN.TXT"])


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--helpers", required=True, help="folder of the helper programs")
    parser.add_argument("--license", required=True, help="the LICENSE of the source tree")
    parser.add_argument("release", help="the folder that holds the release zip")
    args = parser.parse_args()
    if not shutil.which(args.dosbox):
        print(f"{args.dosbox} not found: install DOSBox (apt-get install dosbox)", file=sys.stderr)
        return 1
    OPTIONS.dosbox, OPTIONS.license, OPTIONS.release = args.dosbox, args.license, args.release
    OPTIONS.helpers = args.helpers
    suite = unittest.TestLoader().loadTestsFromTestCase(Package)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
