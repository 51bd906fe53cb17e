"""Both programs on DOSBox-X, in its IBM PC and its PC-98 mode, with each
processor it emulates: on an 8086, 80186 or 80286 they write their one
line on the error stream and end with its exit code, the shell's block
untouched; on an 80386 or 80486 they run as ever, the arena walked whole
after each run. One session per processor, each with the same steps: from
the primary shell (qorin's append, the run that hung such a machine, and
a Kalvex edit) and under "command /c" (-root).

    processor_test.py --list|--not-run [--machine NAME]
    processor_test.py --machine dosboxx --programs build/dos --helpers build/dos/helpers GROUP...
"""

import copy
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import Step  # noqa: E402
from texts import KALVEX  # noqa: E402
from dosbox_test import QORIN_VERSION, ArenaCase, DosCase, main, stored  # noqa: E402

REFUSAL = KALVEX["old-processor"]
STEPS = [
    Step(r"QORIN.COM -a C:\UTIL"),
    Step("KALVEX.COM -e A=1"),
    Step(r"QORIN.COM -root C:\X", secondary=True),
]


class ProcessorCase(DosCase):
    # The processors older than the 80386: DOSBox-X alone emulates them, in
    # its PC-98 mode too (the V30 of many PC-98s is an 80186 here).
    MACHINES = ["dosboxx", "pc98"]
    WHERE = "only on DOSBox-X, in both its modes, which emulates each processor"
    CPUTYPE = ""
    SETUP = [r"PATH=C:\DOS"]
    STEPS = STEPS

    @classmethod
    def on(cls, machine):
        machine = copy.copy(machine)
        machine.cputype = cls.CPUTYPE
        return machine


class OlderProcessor(ProcessorCase):
    """The helpers of the runtime refuse such a processor as the programs
    do: the session dumps the block and the screen with the 8086 ones, and
    walks no arena."""

    @classmethod
    def on(cls, machine):
        machine = super().on(machine)
        machine.envdump, machine.screen = "ENVDUMP8", machine.screen8
        return machine

    def test_each_run_writes_the_line_and_ends_with_its_exit_code(self):
        for i, step in enumerate(STEPS):
            with self.subTest(step.command):
                self.assertRun(i, b"", int(REFUSAL.exit), REFUSAL.screen_lines())

    def test_no_shell_is_touched(self):
        for i, step in enumerate(STEPS):
            with self.subTest(step.command):
                self.assertUnchanged(i)
                if step.secondary:
                    self.assertPrimaryUnchanged(i)


class Processor386(ProcessorCase, ArenaCase):
    def test_the_programs_run_as_ever(self):
        self.assertRun(0, QORIN_VERSION + b"PATH=C:\\DOS;C:\\UTIL\r\n", 0)
        self.assertEdited(0, lambda d: stored(d, b"PATH=C:\\DOS;C:\\UTIL"))
        self.assertRun(1, b"A=1\r\n", 0)
        self.assertEdited(1, lambda d: stored(d, b"A=1"))
        self.assertRun(2, QORIN_VERSION + b"PATH=C:\\X;C:\\DOS;C:\\UTIL\r\n", 0)
        self.assertPrimaryEdited(2, lambda d: stored(d, b"PATH=C:\\X;C:\\DOS;C:\\UTIL"))
        self.assertUnchanged(2)


def group(base, cputype):
    return type(f"Cpu{cputype}", (base,), {"CPUTYPE": cputype})


GROUPS = ([group(OlderProcessor, c) for c in ("8086", "80186", "286")]
          + [group(Processor386, c) for c in ("386", "486")])

if __name__ == "__main__":
    sys.exit(main(GROUPS))
