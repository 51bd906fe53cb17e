"""Both programs in the user's language on every machine: the English
catalogues the build writes, KALVEX.EN and QORIN.EN, in a folder that
NLSPATH names (NLS, as FreeDOS keeps them) or beside the programs (as a
DOSBox user puts them), chosen by LANG. Help and aborts come in English;
what the runs edit and their exit codes are those of the runs without a
catalogue (dosbox_test.py); without LANG, or for a language without a
catalogue, every byte is the built-in one.

    languages_test.py --list|--not-run [--machine NAME]
    languages_test.py [--machine NAME] [tool options] --programs build/dos
                      --helpers build/dos/helpers GROUP...
"""

import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from dosbox_test import (KALVEX_HELP, OPTIONS, QORIN_HELP, QORIN_VERSION, ArenaCase, main,  # noqa: E402
                         removed, stored)
from dossession import Step, run_session  # noqa: E402
from texts import KALVEX, QORIN  # noqa: E402

CATALOGUES = ("KALVEX.EN", "QORIN.EN")

# The texts as the English catalogues make the programs write them.
QORIN_HELP_EN = QORIN["help"].english_dos()
KALVEX_HELP_EN = KALVEX["help"].english_dos()
KALVEX_BANNER_EN = KALVEX["banner"].english_screen_lines()
NO_PATH_EN = QORIN["no-path"].english_screen_lines()
TRAILING_EN = KALVEX["trailing-command-missing"].english_screen_lines()
# A line that gives qorin's help and Kalvex's another first line.
MARK = b"%d.1:MARKED\r\n" % QORIN["help"].set
assert KALVEX["help"].set == QORIN["help"].set


class CatalogueCase(ArenaCase):
    """A session whose drive holds the build's catalogues in each folder of
    PLACES ("" is the root, where the programs lie); those of the folder
    MARKED with one more line, which gives both helps another first line."""

    PLACES = ("NLS",)
    MARKED = None

    @classmethod
    def setUpClass(cls):
        cls.machine = cls.on(OPTIONS.machine)
        with tempfile.TemporaryDirectory(prefix="catalogues-") as files:
            for place in cls.PLACES:
                os.makedirs(os.path.join(files, place), exist_ok=True)
                for name in CATALOGUES:
                    with open(os.path.join(OPTIONS.programs, name), "rb") as f:
                        catalogue = f.read()
                    if place == cls.MARKED:
                        catalogue += MARK
                    with open(os.path.join(files, place, name), "wb") as f:
                        f.write(catalogue)
            cls.outcomes = run_session(cls.steps(cls.machine), cls.setup(cls.machine), cls.machine,
                                       OPTIONS.programs, OPTIONS.helpers, cls.WALK_ARENA,
                                       cls.PRIMARY_BYTES, files=files)


class EnglishFromNlsPath(CatalogueCase):
    """SET LANG=EN and SET NLSPATH to the folder of the catalogues, as
    FreeDOS's AUTOEXEC has them (there %DOSDIR%\\NLS); here \\NLS, on the
    drive the session runs on (C: or, on a kernel in QEMU, its floppy A:)."""

    SETUP = [r"PATH=C:\DOS;C:\BIN", r"TEMP=C:\TMP", "LANG=EN", r"NLSPATH=\NLS"]
    STEPS = [
        Step("QORIN.COM -?"),
        Step(r"QORIN.COM -a C:\X"),
        Step("KALVEX.COM -?"),
        Step("KALVEX.COM -e A=1"),
        Step("KALVEX.COM -e PATH="),
        Step(r"QORIN.COM C:\Y"),
        Step(r"QORIN.COM -root C:\Z", secondary=True),
    ]

    def test_qorin_help_in_english(self):
        self.assertRun(0, QORIN_VERSION + QORIN_HELP_EN, 1)
        self.assertUnchanged(0)

    def test_qorin_edits_as_ever(self):
        self.assertRun(1, QORIN_VERSION + b"PATH=C:\\DOS;C:\\BIN;C:\\X\r\n", 0)
        self.assertEdited(1, lambda d: stored(d, b"PATH=C:\\DOS;C:\\BIN;C:\\X"))

    def test_kalvex_banner_and_help_in_english(self):
        self.assertRun(2, KALVEX_HELP_EN, 1, KALVEX_BANNER_EN)
        self.assertUnchanged(2)

    def test_kalvex_edits_as_ever(self):
        self.assertRun(3, b"A=1\r\n", 0)
        self.assertEdited(3, lambda d: stored(d, b"A=1"))
        self.assertRun(4, b"", 0)
        self.assertEdited(4, lambda d: removed(d, b"PATH"))

    def test_qorin_aborts_in_english_and_saves_nothing(self):
        self.assertRun(5, QORIN_VERSION, 0, NO_PATH_EN)
        self.assertUnchanged(5)

    def test_a_secondary_shell_reads_the_catalogue_too(self):
        # The secondary shell's copy holds LANG and NLSPATH as well; -root
        # still reaches the primary shell, which has no PATH now.
        self.assertRun(6, QORIN_VERSION, 0, NO_PATH_EN)
        self.assertPrimaryUnchanged(6)


class EnglishBesideTheProgram(CatalogueCase):
    """SET LANG=EN alone, the catalogues in the programs' own folder, as a
    DOSBox user mounts a folder with both."""

    PLACES = ("",)
    SETUP = [r"PATH=C:\DOS", "LANG=en"]
    STEPS = [
        Step("QORIN.COM /?"),
        Step("KALVEX.COM -e A=1 -e"),
    ]

    def test_qorin_help_in_english(self):
        self.assertRun(0, QORIN_VERSION + QORIN_HELP_EN, 1)

    def test_kalvex_trailing_e_in_english_and_saves_nothing(self):
        self.assertRun(1, b"A=1\r\n", 1, TRAILING_EN)
        self.assertUnchanged(1)


class BuiltInTexts(CatalogueCase):
    """Catalogues in both places, but NLSPATH names a folder DOS refuses, or
    LANG asks for a language without a catalogue, or for none: each run
    writes the bytes it writes without them."""

    PLACES = ("", "NLS")
    MARKED = "NLS"
    SETUP = [r"PATH=C:\DOS", "LANG=EN", r"NLSPATH=\N*"]
    STEPS = [
        # DOS takes no wildcard in a folder's name: not the marked
        # catalogues of NLS, those of the program's folder.
        Step("QORIN.COM -?"),
        Step("KALVEX.COM -e LANG=DE"),
        Step("QORIN.COM -?"),
        Step("KALVEX.COM -e LANG="),
        Step("KALVEX.COM -?"),
        Step(r"QORIN.COM -d C:\DOS"),
    ]

    def test_a_wildcard_folder_leads_to_the_program_folder(self):
        self.assertRun(0, QORIN_VERSION + QORIN_HELP_EN, 1)

    def test_a_language_without_catalogue_keeps_the_built_in_texts(self):
        self.assertRun(1, b"LANG=DE\r\n", 0)
        self.assertRun(2, QORIN_VERSION + QORIN_HELP, 1)

    def test_without_lang_the_built_in_texts(self):
        self.assertRun(3, b"", 0)
        self.assertRun(4, KALVEX_HELP, 1, KALVEX["banner"].screen_lines())
        self.assertRun(5, QORIN_VERSION + b"PATH=\r\n", 0)
        self.assertEdited(5, lambda d: stored(d, b"PATH="))


GROUPS = [EnglishFromNlsPath, EnglishBesideTheProgram, BuiltInTexts]

if __name__ == "__main__":
    sys.exit(main(GROUPS))
