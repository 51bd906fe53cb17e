#!/usr/bin/env python3
"""The release packages as a DOS user gets them, KALVEX.ZIP and QORIN.ZIP.

    package_test.py layout --programs build/dos --source . RELEASE_FOLDER
    package_test.py install --machine dosbox|freedos [--dosbox dosbox] [--qemu qemu-system-i386]
                    --helpers build/dos/helpers RELEASE_FOLDER

layout, on the host: the zips' names, the folders and 8.3 names inside,
Deflate, the description, the manuals and licence as DOS text, the sources.
install: both packages unpacked as FreeDOS's installer unpacks them (the
zip's folders under the DOS directory, FDOS on the session's drive, its BIN
on the PATH, LANG=EN and NLSPATH its NLS folder, as FreeDOS's AUTOEXEC sets
them), and both programs run from there, in English, on DOSBox or on
FreeDOS in QEMU; the drive holds no other copy of them. Exit code 77: skipped (the
machine cannot run here).
"""

import argparse
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import QemuKernel, SessionError, Step, run_session  # noqa: E402
from machines import Tools, machine  # noqa: E402
from texts import KALVEX, QORIN  # noqa: E402

SKIPPED = 77
OPTIONS = argparse.Namespace(release=".", programs=".", source=".", machine=None, helpers=".")
PACKAGES = ("KALVEX", "QORIN")
# Each package's files, as FreeDOS lays a package out.
FILES = {p: [f"APPINFO/{p}.LSM", f"BIN/{p}.COM", f"DOC/{p}/{p}.TXT", f"DOC/{p}/LICENSE.TXT",
             f"NLS/{p}.EN", f"SOURCE/{p}/SOURCES.ZIP"] for p in PACKAGES}
TEXTS = ("APPINFO/{p}.LSM", "DOC/{p}/{p}.TXT", "DOC/{p}/LICENSE.TXT", "NLS/{p}.EN")
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Primary-site", "Platforms", "Copying-policy"]
# A DOS name: at most 8 characters, a dot and at most 3 more; upper case
# and no character that FAT refuses.
DOS_NAME = re.compile(r"^[A-Z0-9_$~!#%&@^()'{}-]{1,8}(\.[A-Z0-9_$~!#%&@^()'{}-]{1,3})?$")


def versions():
    """Each program's version, as its own texts state it."""
    return {"KALVEX": re.search(rb"Ver\.([0-9.]+)", KALVEX["banner"].bytes()).group(1).decode(),
            "QORIN": re.search(rb"Version ([0-9.]+)", QORIN["version"].bytes()).group(1).decode()}


def read_packages():
    """{package: {path: bytes}} of the release folder's zips, and the
    ZipInfo of every entry."""
    contents, infos = {}, {}
    for p in PACKAGES:
        with zipfile.ZipFile(os.path.join(OPTIONS.release, f"{p}.ZIP")) as z:
            infos[p] = z.infolist()
            contents[p] = {i.filename: z.read(i) for i in infos[p]}
    return contents, infos


def lsm_fields(lsm: bytes):
    """The lines of an LSM between Begin3 and End, as (field, value)."""
    lines = lsm.decode("ascii").split("\r\n")
    assert lines[0] == "Begin3" and lines[-2:] == ["End", ""], lines
    return [tuple(part.strip() for part in line.split(":", 1)) for line in lines[1:-2]]


class Layout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.contents, cls.infos = read_packages()
        cls.versions = versions()

    def test_one_zip_per_package_named_as_the_package(self):
        zips = sorted(f for f in os.listdir(OPTIONS.release) if f.lower().endswith(".zip"))
        self.assertEqual(zips, [f"{p}.ZIP" for p in PACKAGES])
        for p in PACKAGES:
            self.assertRegex(p.lower(), r"^[a-z0-9_]{1,8}$", "a package name")

    def test_folders_and_8_3_names(self):
        for p in PACKAGES:
            names = [i.filename for i in self.infos[p]]
            self.assertEqual(names, FILES[p], p)
            for name in names:
                for part in name.split("/"):
                    self.assertRegex(part, DOS_NAME, f"{p}: {name}")

    def test_every_file_deflated(self):
        for p in PACKAGES:
            for info in self.infos[p]:
                self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED, f"{p}: {info.filename}")

    def test_programs_and_catalogues_are_the_built_ones(self):
        for p in PACKAGES:
            for name in (f"BIN/{p}.COM", f"NLS/{p}.EN"):
                with open(os.path.join(OPTIONS.programs, os.path.basename(name)), "rb") as f:
                    self.assertEqual(self.contents[p][name], f.read(), name)

    def test_texts_read_on_dos(self):
        for p in PACKAGES:
            for name in (t.format(p=p) for t in TEXTS):
                data = self.contents[p][name]
                self.assertNotIn(b"\n", data.replace(b"\r\n", b""), f"{name}: CR LF line ends only")
                for line in data.split(b"\r\n"):
                    self.assertLessEqual(len(line), 79, f"{name}: {line!r}")
                    self.assertTrue(all(0x20 <= b < 0x7F or b == 9 for b in line),
                                    f"{name}: plain ASCII: {line!r}")

    def test_manuals_list_every_exit_code(self):
        # A code is a number, or a macro that the startup code's assembly
        # shares, defined in common/ too.
        common = os.path.join(OPTIONS.source, "common")
        macros = {}
        for name in os.listdir(common):
            if name.endswith(".h"):
                with open(os.path.join(common, name)) as f:
                    macros.update(re.findall(r"^#define (EXIT_\w+) (\d+)$", f.read(), re.M))
        with open(os.path.join(common, "exitcodes.h")) as f:
            codes = sorted(int(macros.get(c, c))
                           for c in re.findall(r"const int kExit\w+ = (\w+);", f.read()))
        self.assertNotEqual(codes, [])
        for p in PACKAGES:
            manual = self.contents[p][f"DOC/{p}/{p}.TXT"].decode("ascii")
            table = re.search(r"\r\nExit codes\r\n-+\r\n(.*?)\r\n[^\r\n]+\r\n-+\r\n",
                              manual, re.S)
            self.assertIsNotNone(table, f"{p}: a section Exit codes")
            listed = [int(c) for c in re.findall(r"^  (\d+) ", table.group(1), re.M)]
            self.assertEqual(listed, codes, f"{p}: the codes of its exit-code table")

    def test_manuals_synopsis_names_every_option_of_the_help(self):
        helps = {"KALVEX": KALVEX["help"].text, "QORIN": QORIN["help"].text}
        for p in PACKAGES:
            options = set(re.findall(r"(?<![\w-])-[a-z]+", helps[p]))
            self.assertTrue(options, p)
            manual = self.contents[p][f"DOC/{p}/{p}.TXT"].decode("ascii")
            synopsis = " ".join(re.findall(rf"^    {p} (.*)$", manual, re.M))
            named = set(re.findall(r"(?<![\w-])-[a-z]+", synopsis))
            self.assertEqual(options - named, set(), f"{p}: {synopsis}")

    def test_license(self):
        with open(os.path.join(OPTIONS.source, "LICENSE"), "rb") as f:
            expected = f.read().replace(b"\n", b"\r\n")
        for p in PACKAGES:
            self.assertEqual(self.contents[p][f"DOC/{p}/LICENSE.TXT"], expected, p)

    def test_description_has_every_field_once_with_one_value(self):
        for p in PACKAGES:
            fields = lsm_fields(self.contents[p][f"APPINFO/{p}.LSM"])
            self.assertEqual([f[0] for f in fields], LSM_FIELDS, f"{p}: the fields, in order")
            for field in fields:
                self.assertEqual(len(field), 2, f"{p}: {field}: a field and its value")
                self.assertNotEqual(field[1], "", f"{p}: {field[0]} has a value")
            values = dict(fields)
            self.assertEqual(values["Title"].upper(), p)
            self.assertEqual(values["Version"], self.versions[p], p)
            # The date the zip gives its files is the entered date.
            date = "%04d-%02d-%02d" % self.infos[p][0].date_time[:3]
            self.assertEqual(values["Entered-date"], date, p)

    def test_unpacked_beside_the_zip_as_in_it(self):
        for p in PACKAGES:
            folder = os.path.join(OPTIONS.release, p)
            unpacked = sorted(os.path.relpath(os.path.join(d, f), folder).replace(os.sep, "/")
                              for d, _, files in os.walk(folder) for f in files)
            self.assertEqual(unpacked, sorted(FILES[p]), p)
            for info in self.infos[p]:
                path = os.path.join(folder, info.filename)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), self.contents[p][info.filename], info.filename)
                # The commit's date, as the zip's entry gives it (in local
                # time, as zip dates are).
                dated = time.localtime(os.stat(path).st_mtime)[:6]
                self.assertEqual(dated, info.date_time, info.filename)

    def test_sources_are_the_tree_of_head(self):
        ours = self.contents["KALVEX"]["SOURCE/KALVEX/SOURCES.ZIP"]
        self.assertEqual(self.contents["QORIN"]["SOURCE/QORIN/SOURCES.ZIP"], ours)
        with zipfile.ZipFile(io.BytesIO(ours)) as z:
            names = sorted(n for n in z.namelist() if not n.endswith("/"))
            folders = [n for n in z.namelist() if n.endswith("/")]
            self.assertIsNone(z.testzip())
        # A folder stands there only for files in it.
        self.assertEqual([f for f in folders if not any(n.startswith(f) for n in names)], [])
        tree = subprocess.run(["git", "-C", OPTIONS.source, "ls-tree", "-r", "--name-only", "HEAD"],
                              check=True, stdout=subprocess.PIPE, text=True).stdout.split()
        # Less what .gitattributes keeps out of archives (the tests' boot
        # images), which must still be something.
        attributes = subprocess.run(["git", "-C", OPTIONS.source, "check-attr", "export-ignore",
                                     "--stdin"], input="\n".join(tree), check=True,
                                    stdout=subprocess.PIPE, text=True).stdout.splitlines()
        ignored = {line.split(": ")[0] for line in attributes if line.endswith(": set")}
        self.assertTrue(any(n.startswith("harness/images/") for n in ignored), ignored)
        self.assertEqual(names, sorted(set(tree) - ignored))


class Install(unittest.TestCase):
    """Both packages in the DOS directory FDOS, as the installer leaves
    them, and LANG and NLSPATH as FreeDOS's AUTOEXEC sets them (SET LANG=EN,
    SET NLSPATH=%DOSDIR%\\NLS); the session puts no program onto the
    drive's root."""

    @classmethod
    def setUpClass(cls):
        cls.contents, _ = read_packages()
        cls.scratch = tempfile.mkdtemp(prefix="install-")
        dosdir = os.path.join(cls.scratch, "FDOS")
        for p in PACKAGES:
            with zipfile.ZipFile(os.path.join(OPTIONS.release, f"{p}.ZIP")) as z:
                z.extractall(dosdir)
        # The drive a session runs on: a kernel in QEMU boots its floppy.
        drive = "A:" if isinstance(OPTIONS.machine, QemuKernel) else "C:"
        cls.bin = f"{drive}\\FDOS\\BIN"
        steps = [
            Step("KALVEX -e PKG=1"),
            Step(f"QORIN -a {drive}\\PKG"),
            Step("QORIN -?"),
            Step(f"TYPE {drive}\\FDOS\\DOC\\QORIN\\QORIN.TXT"),
            Step(f"TYPE {drive}\\FDOS\\DOC\\KALVEX\\KALVEX.TXT"),
            Step("KALVEX -?"),
            # Without LANG the built-in texts again.
            Step("KALVEX -e LANG="),
            Step("QORIN -?"),
        ]
        setup = [f"DOSDIR={drive}\\FDOS", f"PATH={cls.bin}", "LANG=EN",
                 f"NLSPATH={drive}\\FDOS\\NLS"]
        cls.outcomes = run_session(steps, setup, OPTIONS.machine, None, OPTIONS.helpers,
                                   files=cls.scratch)
        cls.drive = drive

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def ran(self, i: int):
        """Standard output and exit code of step i."""
        return self.outcomes[i].stdout, self.outcomes[i].exit_code

    def test_kalvex_runs_from_its_bin(self):
        self.assertEqual(self.ran(0), (b"PKG=1\r\n", 0))
        self.assertIn(b"PKG=1\r\n", self.outcomes[0].listing_after)

    def test_qorin_runs_from_its_bin(self):
        path = f"PATH={self.bin};{self.drive}\\PKG\r\n".encode("ascii")
        self.assertEqual(self.ran(1), (QORIN["version"].dos() + path, 0))
        self.assertIn(path, self.outcomes[1].listing_after)
        self.assertEqual(self.ran(2), (QORIN["version"].dos() + QORIN["help"].english_dos(), 1))

    def test_the_catalogues_of_nls_speak_english(self):
        self.assertEqual(self.ran(5), (KALVEX["help"].english_dos(), 1))
        self.assertEqual(self.outcomes[5].screen, KALVEX["banner"].english_screen_lines())

    def test_without_lang_the_texts_are_built_in(self):
        self.assertEqual(self.ran(7), (QORIN["version"].dos() + QORIN["help"].dos(), 1))

    def test_type_shows_the_manuals(self):
        self.assertEqual(self.ran(3)[0], self.contents["QORIN"]["DOC/QORIN/QORIN.TXT"])
        self.assertEqual(self.ran(4)[0], self.contents["KALVEX"]["DOC/KALVEX/KALVEX.TXT"])


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("part", choices=["layout", "install"])
    parser.add_argument("--programs", help="layout: the folder of the built .COM files")
    parser.add_argument("--source", help="layout: the source tree (its LICENSE, its git HEAD)")
    parser.add_argument("--machine", choices=["dosbox", "freedos"], help="install: on this machine")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--qemu", default="qemu-system-i386")
    parser.add_argument("--helpers", help="install: the folder of the helper programs")
    parser.add_argument("release", help="the folder that holds the release zips")
    args = parser.parse_args()
    OPTIONS.release = args.release
    if args.part == "layout":
        if not (args.programs and args.source):
            parser.error("layout needs --programs and --source")
        OPTIONS.programs, OPTIONS.source = args.programs, args.source
        case = Layout
    else:
        if not (args.machine and args.helpers):
            parser.error("install needs --machine and --helpers")
        OPTIONS.machine = machine(args.machine, Tools(dosbox=args.dosbox, qemu=args.qemu))
        try:
            OPTIONS.machine.check()
        except SessionError as e:
            print(f"skipped: {e}")
            return SKIPPED
        OPTIONS.helpers = args.helpers
        case = Install
    suite = unittest.TestLoader().loadTestsFromTestCase(case)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
