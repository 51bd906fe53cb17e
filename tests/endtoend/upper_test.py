"""-root with upper memory in the arena: from a secondary shell started
with "command /c" and with "lh command /c", and from the primary shell with
the program loaded high by LH. The primary shell's block must get the edit
and the secondary's must not, the arena must be whole and the UMB link as
the run found it. On FreeDOS with the shell high (HimemX and Jemm386) a
second group proves the layout: the primary shell's PSP and environment
lie in upper memory. On every kernel in QEMU a resident program that
hooked INT 23h and 24h before the shell started takes the primary shell's
handler addresses, and -root must still find the primary.

    upper_test.py --list|--not-run [--machine NAME]
    upper_test.py --machine NAME --programs build/dos --helpers build/dos/helpers GROUP...
"""

import copy
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import Step, definitions  # noqa: E402
from machines import LAYERS, QEMU_KERNELS  # noqa: E402
from dosbox_test import (QORIN_VERSION, ArenaCase, DosCase, arena_blocks, arena_link,  # noqa: E402
                         main, name_of, stored)

# The first segment of upper memory.
UPPER = 0xA000


def appended(element: bytes):
    """The PATH that qorin -a element makes of the definitions defs."""
    def definition(defs):
        path = next(d for d in defs if name_of(d) == b"PATH")
        return path + b";" + element
    return definition


def assigned(definition: bytes):
    return lambda defs: definition


def qorin_shows(definition: bytes) -> bytes:
    return QORIN_VERSION + definition + b"\r\n"


def kalvex_shows(definition: bytes) -> bytes:
    return definition + b"\r\n"


class RootWithUpperMemory(ArenaCase):
    # On DOSBox-X a program loaded with LH crashed the emulator after some
    # DOS calls ("null function or function signature mismatch") until
    # run.js skipped the pauses it cannot come back from.
    MACHINES = [layer.name for layer in LAYERS if layer.loads_high]
    WHERE = "only where the shell has LH (not on MS-DOS 4.00)"
    SETUP = [r"PATH=C:\DOS;C:\BIN", r"TEMP=C:\TMP"]
    CASES = [
        # the run, the definition it stores in the primary shell, what it shows
        (Step(r"QORIN.COM -root -a C:\Y", secondary=True), appended(b"C:\\Y"), qorin_shows),
        (Step("KALVEX.COM -e -root BAR=2", secondary=True), assigned(b"BAR=2"), kalvex_shows),
        (Step(r"QORIN.COM -root -a C:\Z", secondary=True, high=True), appended(b"C:\\Z"),
         qorin_shows),
        (Step("KALVEX.COM -e -root BAZ=3", secondary=True, high=True), assigned(b"BAZ=3"),
         kalvex_shows),
        (Step(r"QORIN.COM -root -a C:\W", high=True), appended(b"C:\\W"), qorin_shows),
        (Step("KALVEX.COM -e -root QUX=4", high=True), assigned(b"QUX=4"), kalvex_shows),
    ]
    STEPS = [c[0] for c in CASES]

    def test_root_edits_the_primary_shell_and_nothing_else(self):
        for i, (step, definition, shows) in enumerate(self.CASES):
            how = ("lh " if step.high else "") + ("command /c " if step.secondary else "")
            with self.subTest(how + step.command):
                o = self.outcomes[i]
                primary = o.primary_before if step.secondary else o.env_before
                new = definition(definitions(primary))
                # Under LH from the primary shell, where LH keeps the code.
                kept = step.secondary or not step.high or self.machine.lh_keeps_exit_code
                self.assertRun(i, shows(new), 0 if kept else None)
                if step.secondary:
                    self.assertPrimaryEdited(i, lambda d: stored(d, new))
                    self.assertUnchanged(i)
                else:
                    self.assertEdited(i, lambda d: stored(d, new))


def psp_chain(report: bytes):
    """PSPCHAIN.COM's lines as dictionaries of hex words, the far pointers
    as (segment, offset)."""
    chain = []
    for line in report.decode("ascii").splitlines():
        words = line.split()
        fields = {}
        for name, value in zip(words[::2], words[1::2]):
            if ":" in value:
                fields[name] = tuple(int(v, 16) for v in value.split(":"))
            else:
                fields[name] = None if value == "-" else int(value, 16)
        chain.append(fields)
    return chain


def block_owner(blocks, pointer):
    """The owner of the arena block (of arena_blocks) that the far pointer
    (segment, offset) points into, as a number; "SELF" for the walking
    program's; None where no block holds it (the kernel, ROM)."""
    segment, offset = pointer
    paragraph = segment + (offset >> 4)
    owner = next((b[2] for b in blocks if b[0] < paragraph <= b[0] + b[3]), None)
    return owner if owner in (None, "SELF") else int(owner, 16)


class ShellHigh(DosCase):
    """The layout of FreeDOS with the shell loaded high, as the other
    groups of this machine meet it."""

    MACHINES = [layer.name for layer in LAYERS if layer.shell_high]
    WHERE = "only where the primary shell lies in upper memory"
    STEPS = [
        Step("ARENA.COM"),
        Step("PSPCHAIN.COM"),
        Step("PSPCHAIN.COM", secondary=True),
        Step("PSPCHAIN.COM", secondary=True, high=True),
        Step("ARENA.COM"),
    ]

    def chain(self, step):
        self.assertEqual(self.outcomes[step].exit_code, 0)
        return psp_chain(self.outcomes[step].stdout)

    def assertShell(self, shell):
        """A PSP that names itself as its parent and owns its environment."""
        self.assertEqual(shell["PARENT"], shell["PSP"], shell)
        self.assertEqual(shell["OWNER"], shell["PSP"], shell)

    def test_the_primary_shell_and_its_environment_lie_in_upper_memory(self):
        program, primary = self.chain(1)
        self.assertEqual(program["PARENT"], primary["PSP"])
        self.assertShell(primary)
        self.assertGreaterEqual(primary["PSP"], UPPER, primary)
        self.assertGreaterEqual(primary["ENV"], UPPER, primary)
        # Its Ctrl-Break and critical error addresses lie in the kernel,
        # below the first memory control block.
        first = arena_blocks(self.outcomes[0].stdout)[0][0]
        for vector in "BREAK", "CRITERR":
            segment, offset = primary[vector]
            self.assertLess(segment + (offset >> 4), first, primary)

    def primary_block(self):
        """The paragraphs of the primary shell's PSP block, from the walk."""
        primary = self.chain(1)[1]["PSP"]
        size = next(b[3] for b in arena_blocks(self.outcomes[0].stdout) if b[0] == primary - 1)
        return range(primary, primary + size)

    def test_a_secondary_shell_names_itself_and_points_into_the_primary(self):
        # Its Ctrl-Break and critical error addresses lie in the code of the
        # shell that started it.
        block = self.primary_block()
        for step in 2, 3:
            with self.subTest(high=self.session_steps[step].high):
                program, secondary = self.chain(step)
                self.assertEqual(program["PARENT"], secondary["PSP"])
                self.assertShell(secondary)
                for vector in "BREAK", "CRITERR":
                    segment, offset = secondary[vector]
                    self.assertIn(segment + (offset >> 4), block, secondary)

    def test_command_c_lies_low_lh_command_c_above_the_primary(self):
        low, high = self.chain(2)[1], self.chain(3)[1]
        self.assertLess(low["PSP"], UPPER, low)
        self.assertGreater(high["PSP"], self.chain(1)[1]["PSP"], high)

    def test_the_walk_reaches_the_primary_shell_in_upper_memory(self):
        primary = self.chain(1)[1]["PSP"]
        blocks = arena_blocks(self.outcomes[0].stdout)
        self.assertIn((primary - 1, "M", f"{primary:04X}"), [b[:3] for b in blocks])
        self.assertGreaterEqual(blocks[-1][0], UPPER)
        self.assertEqual(blocks[-1][1], "Z")

    def test_the_link_is_off_after_boot_and_as_lh_leaves_it(self):
        self.assertEqual(arena_link(self.outcomes[0].stdout), "0")
        self.assertEqual(arena_link(self.outcomes[4].stdout),
                         "1" if self.machine.lh_leaves_link_on else "0")

    def test_the_memory_manager_gave_the_upper_memory(self):
        self.assertIn(b"Jemm386 loaded", self.machine.boot_screen)


class ResidentHandlers(ArenaCase):
    """A resident program that CONFIG.SYS loads with INSTALL= and that hooks
    INT 23h and 24h before the shell starts (BRKHOOK.COM): FreeDOS records
    its handlers as the primary shell's, so these point into no shell's
    block (MS-DOS 4.00's shell records its own), and -root from a secondary
    shell must still reach the primary."""

    MACHINES = QEMU_KERNELS
    WHERE = "only on the kernels in QEMU, whose CONFIG.SYS loads the resident program"
    SETUP = [r"PATH=C:\DOS;C:\BIN"]
    STEPS = [
        Step("PSPCHAIN.COM"),
        Step("ARENA.COM"),
        Step(r"QORIN.COM -root -a C:\Y", secondary=True),
        Step("KALVEX.COM -e -root BAR=2", secondary=True),
        Step(r"QORIN.COM -root -a C:\W"),
    ]

    @classmethod
    def on(cls, machine):
        machine = copy.copy(machine)
        machine.installs = ("BRKHOOK.COM",)
        return machine

    def resident(self):
        """BRKHOOK's PSP and parent, as it said at boot."""
        said = [re.fullmatch(rb"BRKHOOK: PSP ([0-9A-F]{4}) PARENT ([0-9A-F]{4})", r.rstrip())
                for r in self.machine.boot_screen]
        found = [m for m in said if m]
        self.assertEqual(len(found), 1, self.machine.boot_screen)
        return [int(v, 16) for v in found[0].groups()]

    def test_the_resident_program_names_no_shell_as_its_parent(self):
        psp, parent = self.resident()
        self.assertNotEqual(parent, psp)

    def test_the_primary_shells_handlers_point_into_the_resident_program(self):
        # Or into the shell's own block, where the shell records its own.
        primary = psp_chain(self.outcomes[0].stdout)[1]
        psp, _ = self.resident()
        if self.machine.primary_records_own_handlers:
            psp = primary["PSP"]
        blocks = arena_blocks(self.outcomes[1].stdout)
        for vector in "BREAK", "CRITERR":
            self.assertEqual(block_owner(blocks, primary[vector]), psp, primary)

    def test_root_edits_the_primary_shell_and_nothing_else(self):
        for i, element in ((2, b"C:\\Y"), (3, None), (4, b"C:\\W")):
            with self.subTest(self.session_steps[i].command):
                o = self.outcomes[i]
                secondary = self.session_steps[i].secondary
                before = definitions(o.primary_before if secondary else o.env_before)
                new = appended(element)(before) if element else b"BAR=2"
                self.assertRun(i, qorin_shows(new) if element else kalvex_shows(new), 0)
                if secondary:
                    self.assertPrimaryEdited(i, lambda d: stored(d, new))
                    self.assertUnchanged(i)
                else:
                    self.assertEdited(i, lambda d: stored(d, new))


GROUPS = [RootWithUpperMemory, ShellHigh, ResidentHandlers]

if __name__ == "__main__":
    sys.exit(main(GROUPS))
