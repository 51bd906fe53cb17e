"""What only DOSBox-X does among the machines: keys typed for real, as key
events of the emulator, instead of queued in the BIOS keyboard buffer.
The groups run on DOSBox-X alone, in its IBM PC and its PC-98 mode (whose
keyboard the key events type the same characters on).

    dosboxx_test.py --list|--not-run [--machine NAME]
    dosboxx_test.py --machine dosboxx --programs build/dos --helpers build/dos/helpers GROUP...
"""

import functools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import KeyEvents, Step, typed  # noqa: E402
from texts import KALVEX  # noqa: E402
from dosbox_test import KALVEX_HINT, PROMPT, OPTIONS, ArenaCase, main, stored  # noqa: E402


class EventCase(ArenaCase):
    """A session whose keys DOSBox-X types as its EVENTS say."""

    MACHINES = ["dosboxx", "pc98"]
    WHERE = "only on DOSBox-X, in both its modes, whose key events it types"
    EVENTS = []

    @classmethod
    def setUpClass(cls):
        OPTIONS.machine.events = cls.EVENTS
        try:
            super().setUpClass()
        finally:
            OPTIONS.machine.events = []


class TypedKeys(EventCase):
    """Each typed line is one row of the table: what is typed at Kalvex's
    prompt once its hint line has appeared, as the console echoes it and
    Kalvex stores it. Upper and lower case, digits and the shifted and
    plain punctuation of the US keyboard all reach DOS as typed."""

    HINT = KALVEX["hint"].screen_lines()[0].decode("ascii")
    LINES = [
        # typed, the definition stored
        ("Ab=Cd", b"AB=Cd"),
        ("n1=0123456789", b"N1=0123456789"),
        ("p=!@#$%^&*()_+{}|:\"<>?~", b"P=!@#$%^&*()_+{}|:\"<>?~"),
        ("q=-=[]\\;',./` x", b"Q=-=[]\\;',./` x"),
    ]
    STEPS = [Step("KALVEX.COM", keys=b"")]
    EVENTS = [KeyEvents(HINT, typed("".join(t + "\n" for t, _ in LINES) + "bye\n"))]

    def test_typed_lines_are_echoed_and_stored(self):
        o = self.outcomes[0]
        rows = [KALVEX_HINT]
        for typed_line, definition in self.LINES:
            rows += [PROMPT + typed_line.encode(), definition]
        self.assertEqual(o.screen, rows + [PROMPT + b"bye"])
        self.assertEqual(o.exit_code, 0)
        self.assertEdited(0, lambda d: functools.reduce(stored, [e for _, e in self.LINES], d))


GROUPS = [TypedKeys]

if __name__ == "__main__":
    sys.exit(main(GROUPS))
