"""KALVEX.COM and QORIN.COM on a DOS machine (DOSBox, or FreeDOS in QEMU)
under bad input and a full or odd environment: a block with almost no free
space, overlong lines, NUL, 1Ah and lone lead bytes in the input, a block
full of definitions, no PATH at all. Every run must leave the shell's block
as the program reports it, and the memory arena must still be whole
afterwards, as ARENA.COM and, on DOSBox, `mem` walk it.

    faults_test.py --list|--not-run [--machine NAME]
    faults_test.py [--machine NAME] --programs build/dos --helpers build/dos/helpers GROUP...
"""

import functools
import itertools
import os
import string
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import Step, definitions, listing  # noqa: E402
from texts import QORIN  # noqa: E402
from dosbox_test import (LINE_TOO_LONG, NO_PATH, PAGE_PAUSE, PROMPT, QORIN_HINT,  # noqa: E402
                         QORIN_VERSION, SECONDARY_FILL, ArenaCase, DosCase, list_bytes, main,
                         name_of, own_definitions, removed, stored)

NO_ROOM = QORIN["no-room"].screen_lines()[0]
PAGE_LINES = 20

# The PATH of a crowded primary shell. Not Z:\, which DOSBox-X's SET
# turns into the list of its Z: folders.
CROWD_PATH = "PATH=C:\\"
CROWD_FREE = 6


def crowd(machine):
    """Definitions of five bytes each, AA=1 on, that together with the
    machine's own and CROWD_PATH leave CROWD_FREE bytes of the primary
    shell's block free; the last is longer by what steps of five leave
    over. On DOSBox: AA=1 to HW=1, 208 definitions in 1088 bytes."""
    own = own_definitions(machine, CROWD_PATH.encode())
    room = machine.primary_bytes - CROWD_FREE - sum(len(d) + 1 for d in own)
    count, rest = divmod(room, 5)
    names = ["".join(p) for p in itertools.product(string.ascii_uppercase, repeat=2)][:count]
    return [f"{name}=1" for name in names[:-1]] + [f"{names[-1]}=1" + "1" * rest]


def crowded_setup(machine):
    return [CROWD_PATH] + crowd(machine)


def long_line(length: int, fill: bytes) -> bytes:
    """An assignment of length bytes."""
    return b"L=" + fill * (length - 2)


def free_space(block: bytes) -> int:
    """From the list's terminating zero byte, included, to the block's end."""
    return len(block) - list_bytes(block)


class RefusalCase(ArenaCase):
    # Per step: standard output, exit code and screen of a run that must
    # leave the shell's block byte for byte as it was.
    UNCHANGED = []

    def test_refused_runs_leave_the_block_as_it_was(self):
        for i, stdout, exit_code, screen in self.UNCHANGED:
            with self.subTest(step=i, command=self.session_steps[i].command):
                self.assertRun(i, stdout, exit_code, screen)
                self.assertUnchanged(i)
                if self.session_steps[i].secondary:
                    self.assertPrimaryUnchanged(i)


class NearlyFullRoot(RefusalCase):
    """The primary shell's block with 6 bytes free: a definition of 4 bytes
    still fits, one of 5 does not."""

    STEPS = [
        Step(r"QORIN.COM -a C:\XY"),
        Step(r"KALVEX.COM -e PATH=Z:\;C:\XY"),
        Step("KALVEX.COM", stdin=b"PATH+=;C:\\XY\n+PATH=C:\\XY;\nNEW=1\nNEW?\nPATH?\n"),
        # From here on the block has 1 byte free.
        Step(r"QORIN.COM -a C:\X"),
        Step(r"QORIN.COM -force C:\X"),
        Step("KALVEX.COM", stdin=b"AA=22\naa=2\n"),
        Step("KALVEX.COM", stdin=b"AB=\nNEW=1\nNE=1\n"),
    ]
    UNCHANGED = [
        (0, QORIN_VERSION, 0, [NO_ROOM]),
        # An assignment that does not fit shows the old definition.
        (1, b"PATH=C:\\\r\n", 0, []),
        (2, b"PATH=C:\\\r\n", 0, []),
    ]

    @classmethod
    def setup(cls, machine):
        return crowded_setup(machine)

    def test_free_space_to_start_with(self):
        self.assertEqual(free_space(self.outcomes[0].env_before), CROWD_FREE)

    def test_qorin_fills_the_last_free_bytes(self):
        self.assertRun(3, QORIN_VERSION + b"PATH=C:\\;C:\\X\r\n", 0)
        self.assertEdited(3, lambda d: stored(d, b"PATH=C:\\;C:\\X"))
        self.assertEqual(free_space(self.outcomes[3].env_after), 1)

    def test_edits_that_need_no_more_room_still_fit(self):
        self.assertRun(4, QORIN_VERSION + b"PATH=C:\\X;C:\\\r\n", 0)
        self.assertEdited(4, lambda d: stored(d, b"PATH=C:\\X;C:\\"))
        self.assertRun(5, b"AA=1\r\nAA=2\r\n", 0)
        self.assertEdited(5, lambda d: stored(d, b"AA=2"))

    def test_room_freed_by_a_removal_takes_four_bytes_not_five(self):
        self.assertEqual(free_space(self.outcomes[6].env_before), 1)
        self.assertRun(6, b"NE=1\r\n", 0)
        self.assertEdited(6, lambda d: stored(removed(d, b"AB"), b"NE=1"))
        self.assertEqual(free_space(self.outcomes[6].env_after), 1)


class FullSecondary(RefusalCase):
    """The secondary shell's block holds little more than its definitions:
    no edit that adds a long pathname fits, and nothing is written."""

    SETUP = DosCase.SETUP + [SECONDARY_FILL]

    @classmethod
    def long(cls, machine) -> str:
        """A pathname of 113 characters, or as long as the shell's batch
        lines allow: Kalvex's line, the longest, has 28 bytes more."""
        room = (machine.max_line or 1000) - len("KALVEX.COM -e PATH= > O3.TXT")
        return "C:\\" + "L" * (min(113, room) - 3)

    @classmethod
    def steps(cls, machine):
        long = cls.long(machine)
        return [
            Step(f"QORIN.COM -a {long}", secondary=True),
            # The first pathname fits, the second does not: neither is saved.
            Step(f"QORIN.COM -a C:\\A {long}", secondary=True),
            Step(f"KALVEX.COM -e PATH={long}", secondary=True),
            Step("KALVEX.COM", secondary=True,
                 stdin=f"PATH+=;{long}\n+PATH={long};\nNEW={long}\nNEW?\nPATH?\n".encode()),
        ]

    UNCHANGED = [
        (0, QORIN_VERSION, 0, [NO_ROOM]),
        (1, QORIN_VERSION, 0, [NO_ROOM]),
        (2, b"PATH=C:\\DOS;C:\\BIN\r\n", 0, []),
        (3, b"PATH=C:\\DOS;C:\\BIN\r\n", 0, []),
    ]

    def test_every_edit_grows_the_block_by_more_than_is_free(self):
        self.assertLessEqual(free_space(self.outcomes[0].env_before), len(self.long(self.machine)))


class LongLines(ArenaCase):
    """Redirected lines around the 511 characters a line may have; a longer
    line is skipped whole and the next one runs."""

    PRIMARY_BYTES = 1024  # room for a definition of 511 bytes beside the others

    CASES = [
        # length of the long line, input, the definition it stores, error stream
        (510, long_line(510, b"a") + b"\n", long_line(510, b"a"), []),
        (511, long_line(511, b"b") + b"\r\n", long_line(511, b"b"), []),
        (512, long_line(512, b"c") + b"\nM=1\n", b"M=1", [LINE_TOO_LONG]),
        # The last line, without a line feed.
        (600, b"N=2\n" + long_line(600, b"d"), b"N=2", [LINE_TOO_LONG]),
    ]
    STEPS = [Step("KALVEX.COM", stdin=c[1]) for c in CASES]

    def test_lines_up_to_511_run_longer_ones_are_skipped(self):
        for i, (length, _, definition, screen) in enumerate(self.CASES):
            with self.subTest(length=length):
                self.assertRun(i, definition + b"\r\n", 0, screen)
                self.assertEdited(i, lambda d: stored(d, definition))


class InputBytes(ArenaCase):
    """NUL ends what a line says, 1Ah ends the input, and a lead byte with
    no second byte is kept as it is."""

    CASES = [
        # input, what it shows, the definitions it stores in order
        (b"A=1\0B=2\n\0C=3\nD=4\n", b"A=1\r\nD=4\r\n", [b"A=1", b"D=4"]),
        (b"E=\x81\x1aF=6\n", b"E=\x81\r\n", [b"E=\x81"]),
        (b"J=\x81\nK\x81=2\r\nK\x81?\nM=\x81\r\nL=\x81",
         b"J=\x81\r\nK\x81=2\r\nK\x81=2\r\nM=\x81\r\nL=\x81\r\n",
         [b"J=\x81", b"K\x81=2", b"M=\x81", b"L=\x81"]),
    ]
    STEPS = [Step("KALVEX.COM", stdin=c[0]) for c in CASES]

    def test_input_bytes(self):
        for i, (stdin, shown, defs) in enumerate(self.CASES):
            with self.subTest(stdin=stdin):
                self.assertRun(i, shown, 0)
                self.assertEdited(i, lambda old: functools.reduce(stored, defs, old))


class CrowdedListing(ArenaCase):
    """The primary shell's block full of definitions (208 on DOSBox): all
    are listed, and at the console the listing pauses after every 20th."""

    @classmethod
    def count(cls, machine):
        return len(own_definitions(machine, CROWD_PATH.encode())) + len(crowd(machine))

    @classmethod
    def setup(cls, machine):
        return crowded_setup(machine)

    @classmethod
    def steps(cls, machine):
        pause_keys = b"0123456789"[:cls.count(machine) // PAGE_LINES]  # one per pause
        return [
            Step("KALVEX.COM -e ??"),
            # Ctrl-Z and Enter end input at the prompt that follows the
            # listing; a pause too many would wait for a key forever.
            Step("KALVEX.COM", keys=b"??\n" + pause_keys + b"\x1a\n"),
        ]

    def test_the_listing_holds_every_definition_in_order(self):
        o = self.outcomes[0]
        self.assertEqual(len(definitions(o.env_before)), self.count(self.machine))
        self.assertRun(0, listing(o.env_before), 0)
        self.assertUnchanged(0)

    def test_console_listing_pauses_after_every_20th(self):
        o = self.outcomes[1]
        rows = []
        for n, d in enumerate(definitions(o.env_before), 1):
            rows.append(d)
            if n % PAGE_LINES == 0:
                rows.append(PAGE_PAUSE)
        # The pause keys are read unseen; the next prompt got Ctrl-Z.
        rows.append(PROMPT + self.machine.eof_echo)
        # The listing has scrolled: every row but the cursor's holds a line.
        shown = self.machine.console_rows - 1
        self.assertEqual(len(o.screen), shown)
        self.assertEqual(o.screen, rows[-shown:])
        self.assertEqual(o.exit_code, 0)
        self.assertUnchanged(1)


class NoPath(RefusalCase):
    """No PATH in the environment: qorin aborts in every mode, Kalvex shows
    and changes nothing."""

    SETUP = ["PATH=", r"TEMP=C:\TMP"]
    CASES = [
        (Step(r"QORIN.COM C:\X"), QORIN_VERSION, 0, [NO_PATH]),
        (Step(r"QORIN.COM -d C:\X"), QORIN_VERSION, 0, [NO_PATH]),
        (Step(r"QORIN.COM -force -a C:\X C:\Y"), QORIN_VERSION, 0, [NO_PATH]),
        (Step(r"QORIN.COM -root C:\X", secondary=True), QORIN_VERSION, 0, [NO_PATH]),
        (Step("QORIN.COM"), QORIN_VERSION + QORIN_HINT, 1, []),
        (Step("KALVEX.COM -e PATH?"), b"", 0, []),
        (Step("KALVEX.COM", stdin=b"PATH+=;C:\\X\n+PATH=C:\\X;\nPATH?\n"), b"", 0, []),
    ]
    STEPS = [c[0] for c in CASES]
    UNCHANGED = [(i,) + c[1:] for i, c in enumerate(CASES)]

    def test_there_is_no_path_to_start_with(self):
        secondary = self.outcomes[3]
        for block in self.outcomes[0].env_before, secondary.env_before, secondary.primary_before:
            self.assertNotIn(b"PATH", [name_of(d) for d in definitions(block)])


GROUPS = [NearlyFullRoot, FullSecondary, LongLines, InputBytes, CrowdedListing, NoPath]

if __name__ == "__main__":
    sys.exit(main(GROUPS))
