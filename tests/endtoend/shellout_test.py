"""-root from a secondary shell that a program started, as a file manager's
or an editor's "DOS shell" command starts one: SHELLOUT.COM hooks INT 23h
and 24h (or 24h only) in its own block and runs the shell, so the shell's
handler addresses point into SHELLOUT's block and no shell's. Also with
SHELLOUT itself run from a secondary shell. The primary shell's block must
get the edit, every secondary shell's block stay as it was, and the arena
be as before.

    shellout_test.py --list|--not-run [--machine NAME]
    shellout_test.py --machine NAME --programs build/dos --helpers build/dos/helpers GROUP...
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import Step, definitions  # noqa: E402
from dosbox_test import ArenaCase, arena_blocks, main, stored  # noqa: E402
from upper_test import (appended, assigned, block_owner, kalvex_shows, psp_chain,  # noqa: E402
                        qorin_shows)

SHELLOUT = "SHELLOUT.COM"


class RootFromShellOut(ArenaCase):
    """SHELLOUT hooks both vectors and starts the secondary shell from the
    primary."""

    MACHINES = None  # every machine
    SETUP = [r"PATH=C:\DOS;C:\BIN", r"TEMP=C:\TMP"]
    STARTERS = (SHELLOUT,)
    # The handlers that SHELLOUT hooks and the shell it starts records.
    HOOKED = ("BREAK", "CRITERR")
    RUNS = [
        # the run, the definition it stores in the primary shell, what it shows
        (r"QORIN.COM -root -a C:\Y", appended(b"C:\\Y"), qorin_shows),
        ("KALVEX.COM -e -root BAR=2", assigned(b"BAR=2"), kalvex_shows),
    ]

    @classmethod
    def steps(cls, machine):
        # First the primary's own chain, then the chain seen from the
        # secondary shell, then the runs.
        return [Step("PSPCHAIN.COM")] + [Step(command, secondary=True, starters=cls.STARTERS)
                                         for command in ["PSPCHAIN.COM"] + [r[0] for r in cls.RUNS]]

    def test_the_shell_records_handlers_in_a_program_that_is_no_shell(self):
        primary = psp_chain(self.outcomes[0].stdout)[-1]["PSP"]
        shell = psp_chain(self.outcomes[1].stdout)[1]
        blocks = arena_blocks(self.outcomes[1].arena_before)
        owners = {vector: block_owner(blocks, shell[vector]) for vector in ("BREAK", "CRITERR")}
        program = owners["CRITERR"]
        self.assertNotIn(program, (None, shell["PSP"], primary), shell)
        for vector in "BREAK", "CRITERR":
            with self.subTest(vector):
                if vector in self.HOOKED:
                    self.assertEqual(owners[vector], program, shell)
                else:
                    self.assertNotEqual(owners[vector], program, shell)

    def test_root_edits_the_primary_shell_and_no_secondary(self):
        for i, (command, definition, shows) in enumerate(self.RUNS, 2):
            with self.subTest(command):
                o = self.outcomes[i]
                new = definition(definitions(o.primary_before))
                self.assertRun(i, shows(new), 0)
                self.assertPrimaryEdited(i, lambda d: stored(d, new))
                self.assertUnchanged(i)
                self.assertEqual(len(o.between_before), len(self.STARTERS) - 1)
                self.assertEqual(o.between_after, o.between_before)


class RootFromShellOutCriticalOnly(RootFromShellOut):
    """SHELLOUT hooks INT 24h only: the shell's Ctrl-Break address is the
    primary's own, its critical error address SHELLOUT's."""

    STARTERS = (SHELLOUT + " /24",)
    HOOKED = ("CRITERR",)


class RootFromShellOutInSecondary(RootFromShellOut):
    """SHELLOUT runs in a secondary shell ("command /c") and starts the
    shell of the runs from there."""

    STARTERS = ("", SHELLOUT)


GROUPS = [RootFromShellOut, RootFromShellOutCriticalOnly, RootFromShellOutInSecondary]

if __name__ == "__main__":
    sys.exit(main(GROUPS))
