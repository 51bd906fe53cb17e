"""The interrupt flag around KALVEX.COM and QORIN.COM on every DOS machine. IFLAG.COM,
built with the same runtime, reports IF as it finds it at its start and
after one DOS call of its own through the runtime: both must stay set, on
a fresh start and after a run of each program.

    iflag_test.py --list|--not-run [--machine NAME]
    iflag_test.py [--machine NAME] --programs build/dos --helpers build/dos/helpers GROUP...
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import Step  # noqa: E402
from dosbox_test import QORIN_VERSION, DosCase, main  # noqa: E402

PROBE = "IFLAG.COM"
# At its start, then after its own DOS call.
FLAG_SET = b"IF=1\r\nIF=1\r\n"

# Each program once, in the ways that make the most DOS calls, with what it
# writes to standard output: proof that it ran.
RUNS = [
    (Step("KALVEX.COM -e A=1"), b"A=1\r\n"),
    (Step("KALVEX.COM", stdin=b"B=2\nB?\n"), b"B=2\r\nB=2\r\n"),
    (Step(r"QORIN.COM -a C:\X"), QORIN_VERSION + b"PATH=C:\\DOS;C:\\BIN;C:\\X\r\n"),
    (Step(r"QORIN.COM -d C:\X", secondary=True), QORIN_VERSION + b"PATH=C:\\DOS;C:\\BIN\r\n"),
]


class InterruptFlag(DosCase):
    # The probe first, then each run followed by the probe.
    STEPS = [Step(PROBE)] + [s for run, _ in RUNS for s in (run, Step(PROBE))]

    def test_probe_keeps_the_flag_through_a_dos_call_of_the_runtime(self):
        self.assertRun(0, FLAG_SET, 0)

    def test_every_program_ran(self):
        for i, (run, stdout) in enumerate(RUNS):
            with self.subTest(run.command):
                self.assertRun(1 + 2 * i, stdout, 0)

    def test_flag_still_set_after_every_program(self):
        for i, (run, _) in enumerate(RUNS):
            with self.subTest(run.command):
                self.assertRun(2 + 2 * i, FLAG_SET, 0)


GROUPS = [InterruptFlag]

if __name__ == "__main__":
    sys.exit(main(GROUPS))
