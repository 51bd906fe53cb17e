"""KALVEX.COM and QORIN.COM on a DOS machine (DOSBox, a DOS kernel booted in
QEMU, DOSBox-X under Node: the layers of harness/machines.py): from the
primary shell and under "command /c", checking standard output byte for
byte, the error stream on the text screen, the exit code, and the shell's
environment block and `set` listing afterwards. Each class is one session
and one ctest test per machine.

    dosbox_test.py --list|--not-run [--machine NAME]
    dosbox_test.py [--machine NAME] [--dosbox dosbox] [--qemu qemu-system-i386] [--node node]
                   [--dosboxx PACKAGE] --programs build/dos --helpers build/dos/helpers GROUP...
"""

import argparse
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import Dosbox, SessionError, Step, definitions, listing, run_session  # noqa: E402
from machines import NAMES, Tools, machine  # noqa: E402
from texts import KALVEX, QORIN  # noqa: E402

OPTIONS = argparse.Namespace(machine=Dosbox(), programs=".", helpers=".")
# The exit code of a test that could not run here (ctest: skipped).
SKIPPED = 77

# The programs' texts as they reach a file or the screen, from the data
# files the host tests check the programs against.
QORIN_VERSION = QORIN["version"].dos()
QORIN_HELP = QORIN["help"].dos()
KALVEX_HELP = KALVEX["help"].dos()
KALVEX_BANNER = KALVEX["banner"].screen_lines()
QORIN_HINT = QORIN["hint"].dos()
NO_PATH = QORIN["no-path"].screen_lines()[0]
PATH_TOO_LONG = QORIN["too-long"].screen_lines()[0]
KALVEX_HINT = KALVEX["hint"].screen_lines()[0]
PROMPT = KALVEX["prompt"].bytes()
PAGE_PAUSE = KALVEX["more"].bytes()
LINE_TOO_LONG = KALVEX["line-too-long"].screen_lines()[0]


# MS-DOS 4.00 gives a secondary shell a block of 160 bytes however little
# it holds; with this definition in it too, the long edits of the groups
# that fill a secondary shell do not fit there either.
SECONDARY_FILL = "FILL=" + "f" * 30


def name_of(definition: bytes) -> bytes:
    return definition.split(b"=", 1)[0].upper()


def stored(defs, definition: bytes):
    """defs after storing definition: the old one of its name gone, the new
    one last."""
    return [d for d in defs if name_of(d) != name_of(definition)] + [definition]


def removed(defs, name: bytes):
    return [d for d in defs if name_of(d) != name]


# What DOSBox's `mem` writes when it has walked the arena to its end.
MEM_REPORT = re.compile(
    rb"\n *(\d+) Kb free conventional memory\r\n"
    rb" *(\d+) Kb free upper memory in (\d+) blocks \(largest UMB (\d+) Kb\)\r\n"
    rb" *(\d+) Kb free extended memory\r\n"
    rb" *(\d+) Kb free expanded memory\r\n")


def list_bytes(block: bytes) -> int:
    """Bytes the definitions take, up to the list's terminating zero."""
    return sum(len(d) + 1 for d in definitions(block))


def arena_link(walk: bytes) -> str:
    """The UMB link state that ARENA.COM found: "0", "1", or "-" where DOS
    has no such state."""
    word, state = walk.decode("ascii").splitlines()[0].split()
    if word != "LINK":
        raise ValueError(f"no link state in front of the walk: {walk[:40]!r}")
    return state


def settled(blocks):
    """The blocks of arena_blocks as the walking program leaves them, its
    own free, with each run of free blocks joined into one, as DOS joins
    them at its next allocation: on FreeDOS 2046 with FreeCOM 0.87 the
    block of a program loaded high stays a free block of its own beside the
    free rest of its upper memory block until then."""
    joined = []
    for block in blocks:
        if block[2] == "SELF":
            block = (block[0], block[1], "0000", block[3])
        if joined and block[2] == joined[-1][2] == "0000":
            seg, _, owner, size = joined[-1]
            joined[-1] = (seg, block[1], owner, size + 1 + block[3])
        else:
            joined.append(block)
    return joined


def arena_blocks(walk: bytes):
    """ARENA.COM's block lines as (segment, signature, owner, size); owner
    is "SELF" for the blocks of the walking program."""
    blocks = []
    for line in walk.decode("ascii").splitlines()[1:]:
        seg, signature, owner, size = line.split()
        blocks.append((int(seg, 16), signature, owner, int(size, 16)))
    return blocks


def own_definitions(machine, path: bytes):
    """The definitions the machine's primary shell holds once PATH is
    path."""
    return [d for d in machine.defaults if name_of(d) != b"PATH"] + [path]


class DosCase(unittest.TestCase):
    """One session per class: SETUP runs `set` for each definition, then
    STEPS run in order; the tests read the outcomes. A group whose session
    depends on the machine overrides setup or steps."""

    SETUP = [r"PATH=C:\DOS;C:\BIN", r"TEMP=C:\TMP"]
    STEPS = []
    WALK_ARENA = False  # record the arena walks around every step
    MACHINES = None  # the names of the machines the group runs on; None: all
    # With MACHINES: where the group runs, and why there alone, in words.
    WHERE = ""
    # The least size of the primary shell's block the group needs.
    PRIMARY_BYTES = 0

    @classmethod
    def setup(cls, machine):
        return cls.SETUP

    @classmethod
    def steps(cls, machine):
        return cls.STEPS

    @classmethod
    def on(cls, machine):
        """The machine of the group's session, from the one the command
        line chose: that one, unless a group needs it set up otherwise."""
        return machine

    @classmethod
    def drive_files(cls, folder):
        """Puts into folder what the session needs on its drive besides the
        programs and the helpers: nothing, unless a group needs more."""

    @classmethod
    def setUpClass(cls):
        cls.machine = cls.on(OPTIONS.machine)
        cls.session_steps = cls.steps(cls.machine)
        with tempfile.TemporaryDirectory(prefix="drive-files-") as files:
            cls.drive_files(files)
            cls.outcomes = run_session(cls.session_steps, cls.setup(cls.machine), cls.machine,
                                       OPTIONS.programs, OPTIONS.helpers, cls.WALK_ARENA,
                                       cls.PRIMARY_BYTES, files)

    def assertRun(self, step, stdout, exit_code, screen=()):
        outcome = self.outcomes[step]
        if stdout is not None:
            self.assertEqual(outcome.stdout, stdout)
        self.assertEqual(outcome.exit_code, exit_code)
        self.assertEqual(outcome.screen, list(screen))

    def assertEnvironment(self, block, shown, defs):
        """The block holds defs, and the shell's `set` shows them too."""
        self.assertEqual(definitions(block), defs)
        self.assertEqual(shown, listing(block, self.machine.set_width))

    def assertEdited(self, step, change):
        """The shell that ran the step holds its old definitions changed by
        change(defs)."""
        o = self.outcomes[step]
        self.assertEnvironment(o.env_after, o.listing_after, change(definitions(o.env_before)))

    def assertUnchanged(self, step):
        o = self.outcomes[step]
        self.assertEqual(o.env_after, o.env_before)

    def assertPrimaryEdited(self, step, change):
        o = self.outcomes[step]
        self.assertEnvironment(o.primary_after, o.primary_listing,
                               change(definitions(o.primary_before)))

    def assertPrimaryUnchanged(self, step):
        o = self.outcomes[step]
        self.assertEqual(o.primary_after, o.primary_before)


class ArenaCase(DosCase):
    """Walks the arena around every step: it must be whole after each run."""

    WALK_ARENA = True

    def assertArenaWalked(self, walk: bytes):
        """Every block but the last signed 'M', the last 'Z'."""
        blocks = arena_blocks(walk)
        self.assertTrue(blocks, "no arena walked")
        self.assertEqual([b[1] for b in blocks], ["M"] * (len(blocks) - 1) + ["Z"], walk)

    def test_the_arena_is_whole_after_every_run(self):
        for i, o in enumerate(self.outcomes):
            with self.subTest(step=i):
                if self.machine.mem:
                    self.assertMemReport(o)

                # mem overlooks a broken signature; the walk does not. Once
                # the walker's own blocks are free, the arena is as before,
                # and it ends where it ended; the UMB link is as the run
                # found it. (A copy of an environment that grew may no longer
                # fit into the free block that the walk before was given for
                # it, as under FreeCOM on DOSBox.)
                self.assertArenaWalked(o.arena_before)
                self.assertArenaWalked(o.arena_after)
                self.assertEqual(arena_link(o.arena_after), arena_link(o.arena_before))
                walks = [settled(arena_blocks(w)) for w in (o.arena_before, o.arena_after)]
                self.assertEqual(*walks)
                self.assertEqual(*[w[-1][0] + w[-1][3] for w in walks])

    def assertMemReport(self, o):
        before = MEM_REPORT.fullmatch(o.mem_before)
        after = MEM_REPORT.fullmatch(o.mem_after)
        self.assertIsNotNone(before, o.mem_before)
        self.assertIsNotNone(after, o.mem_after)
        kb_before = [int(n) for n in before.groups()]
        kb_after = [int(n) for n in after.groups()]
        self.assertEqual(kb_after[1:], kb_before[1:])
        # mem's own copy of the environment comes out of conventional
        # memory: a list of another length may move the free total across a
        # KB boundary, nothing more.
        slack = 0 if list_bytes(o.env_after) == list_bytes(o.env_before) else 1
        self.assertLessEqual(abs(kb_after[0] - kb_before[0]), slack)


class QorinPrimary(ArenaCase):
    STEPS = [
        Step(r"QORIN.COM c:\dos"),
        Step(r"QORIN.COM -d c:\bin -a c:\util"),
        Step("QORIN.COM"),
        Step(r"QORIN.COM c:\x -?"),
    ]

    def test_duplicate_is_reported_and_path_stored_again_at_the_end(self):
        self.assertRun(0, QORIN_VERSION + QORIN["already-exists"].dos(pathname=b"C:\\DOS")
                       + b"PATH=C:\\DOS;C:\\BIN\r\n", 0)
        self.assertEdited(0, lambda d: stored(d, b"PATH=C:\\DOS;C:\\BIN"))

    def test_delete_and_append_reach_the_shell(self):
        self.assertRun(1, QORIN_VERSION + b"PATH=C:\\DOS;C:\\UTIL\r\n", 0)
        self.assertEdited(1, lambda d: stored(d, b"PATH=C:\\DOS;C:\\UTIL"))

    def test_no_arguments_show_path_and_save_nothing(self):
        self.assertRun(2, QORIN_VERSION + QORIN_HINT + b"PATH=C:\\DOS;C:\\UTIL\r\n", 1)
        self.assertUnchanged(2)

    def test_help_wherever_it_stands(self):
        self.assertRun(3, QORIN_VERSION + QORIN_HELP, 1)
        self.assertUnchanged(3)


class QorinAborts(ArenaCase):
    # A PATH definition of 494 characters: C:\B still fits under the limit
    # of 512, C:\CCCCCCCCCCCC only without C:\B in front. Longer than a
    # line FreeCOM runs in a batch file: Kalvex stores it.
    LONG_PATH = b"PATH=C:\\" + b"A" * 486
    SETUP = [r"TEMP=C:\TMP"]
    PRIMARY_BYTES = 1024
    STEPS = [
        Step("KALVEX.COM", stdin=LONG_PATH + b"\n"),
        Step(r"QORIN.COM C:\B C:\CCCCCCCCCCCC"),
        Step("KALVEX.COM -e PATH="),
        Step(r"QORIN.COM -a C:\X"),
    ]

    def test_kalvex_stores_the_long_path(self):
        self.assertRun(0, self.LONG_PATH + b"\r\n", 0)
        self.assertEdited(0, lambda d: stored(d, self.LONG_PATH))

    def test_too_long_discards_the_earlier_edits_of_the_run(self):
        self.assertRun(1, QORIN_VERSION, 0, [PATH_TOO_LONG])
        self.assertUnchanged(1)

    def test_kalvex_removes_path(self):
        self.assertRun(2, b"", 0)
        self.assertEdited(2, lambda d: removed(d, b"PATH"))

    def test_no_path_aborts(self):
        self.assertRun(3, QORIN_VERSION, 0, [NO_PATH])
        self.assertUnchanged(3)


class KalvexCommandLine(ArenaCase):
    STEPS = [
        Step(r"KALVEX.COM -e path=c:\new"),
        Step(r"KALVEX.COM -e +PATH=C:\BIN;"),
        Step(r"KALVEX.COM -quiet -e PATH+=;C:\UTIL"),
        Step("KALVEX.COM -e A=1 -e"),
        Step("KALVEX.COM -e q!"),
        Step("KALVEX.COM -e A=1 -?"),
    ]

    def test_assignment_shows_the_definition_name_upper_cased(self):
        self.assertRun(0, b"PATH=c:\\new\r\n", 0)
        self.assertEdited(0, lambda d: stored(d, b"PATH=c:\\new"))

    def test_prepend(self):
        self.assertRun(1, b"", 0)
        self.assertEdited(1, lambda d: stored(d, b"PATH=C:\\BIN;c:\\new"))

    def test_append_after_quiet(self):
        self.assertRun(2, b"", 0)
        self.assertEdited(2, lambda d: stored(d, b"PATH=C:\\BIN;c:\\new;C:\\UTIL"))

    def test_trailing_e_writes_nothing_back(self):
        self.assertRun(3, b"A=1\r\n", 1, KALVEX["trailing-command-missing"].screen_lines())
        self.assertUnchanged(3)

    def test_quit_without_saving(self):
        self.assertRun(4, b"", 0)
        self.assertUnchanged(4)

    def test_help_banner_on_the_error_stream(self):
        self.assertRun(5, KALVEX_HELP, 1, KALVEX_BANNER)
        self.assertUnchanged(5)


class KalvexInput(ArenaCase):
    STEPS = [
        Step("KALVEX.COM -x", stdin=b"A=5\n"),
        Step("KALVEX.COM", stdin=b"B=1\r\nsave\r\nB=2\r\npath?\r\nq!\r\n"),
        Step("KALVEX.COM", stdin=b"C=3\n\x1aD=4\n"),
    ]

    def test_unknown_option_then_commands_without_prompt(self):
        self.assertRun(0, b"A=5\r\n", 0, KALVEX["unknown-option"].screen_lines(argument=b"-x"))
        self.assertEdited(0, lambda d: stored(d, b"A=5"))

    def test_save_keeps_what_q_discards(self):
        self.assertRun(1, b"B=1\r\nB=2\r\nPATH=C:\\DOS;C:\\BIN\r\n", 0)
        self.assertEdited(1, lambda d: stored(d, b"B=1"))

    def test_end_of_file_byte_ends_input_and_saves(self):
        self.assertRun(2, b"C=3\r\n", 0)
        self.assertEdited(2, lambda d: stored(d, b"C=3"))


class KalvexConsole(ArenaCase):
    # 19 definitions in the shell; with Z=9 the listing holds 20.
    SHELL_DEFINITIONS = 19

    @classmethod
    def setup(cls, machine):
        own = len(own_definitions(machine, b"PATH=C:\\DOS"))
        return [r"PATH=C:\DOS"] + [f"V{n:02}={n}" for n in range(1, cls.SHELL_DEFINITIONS - own + 1)]
    STEPS = [
        Step("KALVEX.COM", keys=b"Z=9\n??\nXq!\n"),
        Step("KALVEX.COM", keys=b"A=1\n\x1a\n"),
    ]

    def test_pause_after_the_20th_definition_waits_for_a_key(self):
        o = self.outcomes[0]
        defs = definitions(o.env_before)
        self.assertEqual(len(defs), self.SHELL_DEFINITIONS)
        # The key X goes to the pause, unseen: the next line reads q!.
        self.assertEqual(o.screen[-22:], defs + [b"Z=9", PAGE_PAUSE, PROMPT + b"q!"])
        self.assertEqual(o.exit_code, 0)
        self.assertUnchanged(0)

    def test_hint_prompt_and_end_of_input_at_the_console(self):
        o = self.outcomes[1]
        self.assertEqual(o.screen, [KALVEX_HINT, PROMPT + b"A=1", b"A=1",
                                    PROMPT + self.machine.eof_echo])
        self.assertEqual(o.exit_code, 0)
        self.assertEdited(1, lambda d: stored(d, b"A=1"))


class QorinSecondary(ArenaCase):
    STEPS = [
        Step(r"QORIN.COM -a C:\SUB", secondary=True),
        Step(r"QORIN.COM -root C:\X", secondary=True),
    ]

    def test_parent_is_the_secondary_shell(self):
        self.assertRun(0, QORIN_VERSION + b"PATH=C:\\DOS;C:\\BIN;C:\\SUB\r\n", 0)
        self.assertEdited(0, lambda d: stored(d, b"PATH=C:\\DOS;C:\\BIN;C:\\SUB"))
        self.assertPrimaryUnchanged(0)

    def test_root_reaches_the_primary_shell(self):
        self.assertRun(1, QORIN_VERSION + b"PATH=C:\\X;C:\\DOS;C:\\BIN\r\n", 0)
        self.assertPrimaryEdited(1, lambda d: stored(d, b"PATH=C:\\X;C:\\DOS;C:\\BIN"))
        self.assertUnchanged(1)


class KalvexSecondary(ArenaCase):
    SETUP = [r"PATH=C:\DOS", SECONDARY_FILL]
    LONG = b"LONG=" + b"x" * 100
    STEPS = [
        Step("KALVEX.COM -e A=1", secondary=True),
        Step("KALVEX.COM -e -root A=1", secondary=True),
        # Without .COM the line fits the 127 bytes of a batch line that
        # MS-DOS 4.00 reads.
        Step("KALVEX -e " + LONG.decode(), secondary=True),
    ]

    def test_parent_is_the_secondary_shell(self):
        self.assertRun(0, b"A=1\r\n", 0)
        self.assertEdited(0, lambda d: stored(d, b"A=1"))
        self.assertPrimaryUnchanged(0)

    def test_root_reaches_the_primary_shell(self):
        self.assertRun(1, b"A=1\r\n", 0)
        self.assertPrimaryEdited(1, lambda d: stored(d, b"A=1"))
        self.assertUnchanged(1)

    def test_definition_that_does_not_fit_changes_nothing(self):
        o = self.outcomes[2]
        used = sum(len(d) + 1 for d in definitions(o.env_before))
        self.assertLess(len(o.env_before) - used, len(self.LONG) + 2)
        self.assertRun(2, b"", 0)
        self.assertUnchanged(2)
        self.assertPrimaryUnchanged(2)


class LinesThatRunNoProgram(DosCase):
    """A line the shell refuses runs no program and has no exit code; the
    exit code that the session leaves in front of each run to tell so
    never stands in for a program's own."""

    STEPS = [
        Step("NOSUCH.COM"),
        Step("KALVEX.COM -e A=1"),
        Step("KALVEX.COM -e"),
        Step("NOSUCH.COM", secondary=True),
    ]

    def test_a_refused_line_has_no_exit_code(self):
        for i in (0, 3):
            with self.subTest(step=i):
                o = self.outcomes[i]
                self.assertIsNone(o.exit_code)
                # The shell says why: on the screen, or where the line sent
                # standard output.
                self.assertTrue(o.stdout or any(row.strip() for row in o.screen))
                self.assertUnchanged(i)

    def test_the_runs_after_it_end_with_their_own_exit_codes(self):
        self.assertRun(1, b"A=1\r\n", 0)
        self.assertRun(2, b"", 1, KALVEX["trailing-command-missing"].screen_lines())


GROUPS = [QorinPrimary, QorinAborts, KalvexCommandLine, KalvexInput, KalvexConsole,
          QorinSecondary, KalvexSecondary, LinesThatRunNoProgram]


def runs_on(group, machine: str) -> bool:
    return group.MACHINES is None or machine in group.MACHINES


def not_run_line(group, machine: str) -> str:
    """The line that says where a group that does not run on machine runs."""
    return f"{machine}.{group.__name__}: {group.WHERE}"


def main(groups=None):
    """Lists or runs groups (default: the ones above) as the command line
    asks, on the machine of the layer --machine names (DOSBox unless it
    names another), made from the programs the other options name; the
    other test scripts of this folder use it too. A group with MACHINES
    runs only on the machines it names, and --not-run lists the others
    with its WHERE. A machine that cannot run here skips the run
    (exit code 77) with a line that says why."""
    groups = GROUPS if groups is None else groups
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true",
                        help="print the names of the groups that run on the machine")
    parser.add_argument("--not-run", action="store_true",
                        help="print the groups that do not run on the machine, and where they "
                             "run, as MACHINE.GROUP: WHERE")
    parser.add_argument("--machine", choices=NAMES, default="dosbox")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--qemu", default="qemu-system-i386")
    parser.add_argument("--node", default="node")
    parser.add_argument("--dosboxx", metavar="PACKAGE", default=Tools.dosboxx,
                        help="the folder of DOSBox-X's npm package")
    parser.add_argument("--programs", help="folder of KALVEX.COM and QORIN.COM")
    parser.add_argument("--helpers", help="folder of the helper programs")
    parser.add_argument("groups", nargs="*")
    args = parser.parse_args()
    if args.list:
        print("\n".join(g.__name__ for g in groups if runs_on(g, args.machine)))
        return 0
    if args.not_run:
        print("\n".join(not_run_line(g, args.machine) for g in groups
                        if not runs_on(g, args.machine)))
        return 0
    OPTIONS.machine = machine(args.machine, Tools(args.dosbox, args.qemu, args.node, args.dosboxx))
    try:
        OPTIONS.machine.check()
    except SessionError as e:
        print(f"skipped: {e}")
        return SKIPPED
    OPTIONS.programs, OPTIONS.helpers = args.programs, args.helpers
    names = {g.__name__: g for g in groups if runs_on(g, args.machine)}
    unknown = [g for g in args.groups if g not in names]
    if unknown:
        parser.error(f"no such group on {args.machine}: {', '.join(unknown)}")
    loader = unittest.TestLoader()
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(names[g]) for g in args.groups or names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
