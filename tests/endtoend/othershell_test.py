"""-root from a secondary shell of another make than the primary: FreeCOM
(FreeDOS's COMMAND.COM) or MS-DOS 4.00's COMMAND.COM, each copied at test
time from its boot floppy in harness/images, started from the primary's
batch file, the programs run inside it. Such a shell names itself as its
parent, as the primary does, and records the primary's handler addresses,
which on DOSBox lie in the primary's PSP block in front of the first MCB.
-root must edit the primary shell's block and leave the secondary's and
the arena as they were; a run without -root edits the secondary's.

    othershell_test.py --list|--not-run [--machine NAME]
    othershell_test.py --machine NAME --programs build/dos --helpers build/dos/helpers GROUP...
"""

import copy
import os
import subprocess
import sys
import types
from dataclasses import dataclass
from typing import Optional, Tuple

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import IMAGES, SessionError, Step, definitions  # noqa: E402
from dosbox_test import ArenaCase, arena_blocks, main, stored  # noqa: E402
from freedosmachines import FreeDos  # noqa: E402
from machines import LAYERS  # noqa: E402
from msdosmachine import MsDos4  # noqa: E402
from upper_test import appended, assigned, kalvex_shows, psp_chain, qorin_shows  # noqa: E402

# Where a shell goes on the session's drive, under its own name.
FOLDER = "SHELL2"


@dataclass(frozen=True)
class OtherShell:
    """The COMMAND.COM of another DOS, from its boot floppy."""

    title: str
    image: str  # in harness/images
    # The layers whose primary shell is of this make.
    native: type
    # The offsets of the Ctrl-Break and critical error handlers it installs
    # in its PSP block, which the programs it starts record (measured).
    handlers: Tuple[int, int]
    # The only DOS version it runs under; None for any.
    version: Optional[str] = None
    # It knows %ERRORLEVEL%, which FreeDOS's lines that record exit codes
    # read. Where it does not, MS-DOS 4.00's lines, which FreeCOM runs as
    # well, record them in both shells of a FreeDOS session.
    knows_errorlevel: bool = True

    def copy_to(self, folder):
        """Puts the shell into FOLDER of the drive's folder."""
        target = os.path.join(folder, FOLDER)
        os.mkdir(target)
        done = subprocess.run(["mcopy", "-n", "-i", os.path.join(IMAGES, self.image),
                               "::COMMAND.COM", target],
                              env=dict(os.environ, MTOOLS_SKIP_CHECK="1"),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, check=False)
        if done.returncode:
            raise SessionError(f"no COMMAND.COM from {self.image}: "
                               + done.stderr.decode(errors="replace").strip())

    def under(self, machine):
        """machine with this shell as the secondary shell of its steps."""
        if self.version:
            machine = machine.reporting(self.version)
        machine = copy.copy(machine)
        machine.secondary_shell = FOLDER + r"\COMMAND.COM"
        # The lines that fill the machine's own secondary shell.
        machine.secondary_setup = ()
        if not self.knows_errorlevel and isinstance(machine, FreeDos):
            machine.exit_code_lines = types.MethodType(MsDos4.exit_code_lines, machine)
            machine.exit_code = types.MethodType(MsDos4.exit_code, machine)
            machine.max_line = MsDos4.max_line
        return machine


FREECOM = OtherShell("FreeCOM 0.82pl3", "freedos-boot-1440k.img", FreeDos, (0x0678, 0x0247))
MSDOS_SHELL = OtherShell("MS-DOS 4.00's COMMAND.COM", "msdos400-boot-1440k.img", MsDos4,
                         (0x0156, 0x05BF), version="4.00", knows_errorlevel=False)


def paragraph(pointer):
    segment, offset = pointer
    return segment + (offset >> 4)


class RootFromFreeCom(ArenaCase):
    """FreeCOM as the secondary shell."""

    SHELL = FREECOM
    MACHINES = [layer.name for layer in LAYERS if not issubclass(layer, FREECOM.native)]
    WHERE = "only where the primary shell is no FreeCOM"
    SETUP = [r"PATH=C:\DOS;C:\BIN", r"TEMP=C:\TMP"]
    RUNS = [
        # the run, the definition it stores (in the primary shell with
        # -root, else in the secondary), what it shows
        (r"QORIN.COM -root -a C:\Y", appended(b"C:\\Y"), qorin_shows),
        ("KALVEX.COM -e -root BAR=2", assigned(b"BAR=2"), kalvex_shows),
        (r"QORIN.COM -a C:\SUB", appended(b"C:\\SUB"), qorin_shows),
        ("KALVEX.COM -e A=1", assigned(b"A=1"), kalvex_shows),
    ]

    @classmethod
    def on(cls, machine):
        return cls.SHELL.under(machine)

    @classmethod
    def drive_files(cls, folder):
        cls.SHELL.copy_to(folder)

    @classmethod
    def steps(cls, machine):
        # The primary's chain, the chain seen from the secondary shell, the
        # runs.
        return [Step("PSPCHAIN.COM")] + [
            Step(command, secondary=True)
            for command in ["PSPCHAIN.COM"] + [r[0] for r in cls.RUNS]]

    def test_the_program_runs_in_the_other_shell_which_names_itself(self):
        chain = psp_chain(self.outcomes[0].stdout)
        from_primary, primary = chain[0], chain[-1]
        program, shell = psp_chain(self.outcomes[1].stdout)[:2]
        self.assertEqual(program["PARENT"], shell["PSP"], program)
        self.assertEqual(shell["PARENT"], shell["PSP"], shell)
        self.assertNotEqual(shell["PSP"], primary["PSP"], shell)
        # DOS recorded in it the handlers the primary installed, as in a
        # program the primary started.
        for vector in "BREAK", "CRITERR":
            self.assertEqual(shell[vector], from_primary[vector], shell)
        # The program records the other shell's own handlers, in its block.
        blocks = arena_blocks(self.outcomes[1].arena_before)
        size = next(b[3] for b in blocks if b[0] == shell["PSP"] - 1)
        for vector, offset in zip(("BREAK", "CRITERR"), self.SHELL.handlers):
            self.assertEqual(program[vector][1], offset, program)
            self.assertIn(paragraph(program[vector]), range(shell["PSP"], shell["PSP"] + size),
                          program)

    def test_root_edits_the_primary_shell_a_plain_run_the_secondary(self):
        for i, (command, definition, shows) in enumerate(self.RUNS, 2):
            with self.subTest(command):
                o = self.outcomes[i]
                root = "-root" in command
                new = definition(definitions(o.primary_before if root else o.env_before))
                self.assertRun(i, shows(new), 0)
                if root:
                    self.assertPrimaryEdited(i, lambda d: stored(d, new))
                    self.assertUnchanged(i)
                else:
                    self.assertEdited(i, lambda d: stored(d, new))
                    self.assertPrimaryUnchanged(i)


class RootFromMsDosShell(RootFromFreeCom):
    """MS-DOS 4.00's COMMAND.COM as the secondary shell, DOS made to report
    4.00 for it."""

    SHELL = MSDOS_SHELL
    MACHINES = [layer.name for layer in LAYERS if not issubclass(layer, MSDOS_SHELL.native)]
    WHERE = "only where the primary shell is not MS-DOS 4.00's"


GROUPS = [RootFromFreeCom, RootFromMsDosShell]

if __name__ == "__main__":
    sys.exit(main(GROUPS))
