"""Ctrl-C and Ctrl-Break typed for real at Kalvex's console: after edits,
after a `save` command, and at the `--- more ---` pause of a listing. The
lines before are queued in the keyboard buffer; the break key is typed
through the machine's own keyboard once the screen shows Kalvex waiting
for it, never after a fixed time. Each run must leave the shell's block
with nothing of the run but what `save` wrote, the arena whole, and the
shell working: its `set` after the run, and a program run after it.

    breakkeys_test.py --list|--not-run [--machine NAME]
    breakkeys_test.py --machine NAME --programs build/dos --helpers build/dos/helpers GROUP...
"""

import os
import sys
from dataclasses import dataclass
from typing import Callable, List, Tuple

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dossession import KeyAt, Step, definitions  # noqa: E402
from machines import QEMU_KERNELS  # noqa: E402
from dosbox_test import (KALVEX_HINT, PAGE_PAUSE, PROMPT, ArenaCase, main,  # noqa: E402
                         own_definitions, stored)

# What DOS echoes for a break key that ends the program.
BREAK_ECHO = b"^C"
# Definitions in the shell: more than a page of 20, so the listing pauses
# once and goes on after the pause.
SHELL_DEFINITIONS = 23
PAGE_LINES = 20


@dataclass
class BreakCase:
    why: str
    keys: bytes  # queued before the run
    # Each wait of the run: the rows that end at the cursor, and whether the
    # key typed there ends Kalvex.
    waits: List[Tuple[Tuple[bytes, ...], bool]]
    # The last rows of what Kalvex shows, up to the echo of the key that
    # ended it.
    shown: Callable[[List[bytes]], List[bytes]]
    # The shell's definitions afterwards, from those before.
    kept: Callable[[List[bytes]], List[bytes]]


def cases(key: str, machine) -> List[BreakCase]:
    def page(defs):
        """The last definitions of the listing's first page, after Z=9."""
        return stored(defs, b"Z=9")[PAGE_LINES - 3:PAGE_LINES]

    def rest(defs):
        return stored(defs, b"Z=9")[PAGE_LINES:]

    if key not in machine.keys_that_end_key_reads:
        # The pause reads its key without DOS's break check: the key is any
        # key there, and the listing goes on to the prompt.
        at_pause = BreakCase(
            "at the pause the key goes on with the listing", b"Z=9\n??\n",
            [((PAGE_PAUSE,), False), ((b"Z=9", PROMPT), True)],
            lambda defs: page(defs) + [PAGE_PAUSE] + rest(defs) + [PROMPT + BREAK_ECHO],
            lambda defs: defs)
    else:
        # Most DOS notice Ctrl-Break whatever the program reads; some
        # notice Ctrl-C there too.
        at_pause = BreakCase(
            "at the pause the key ends the run", b"Z=9\n??\n", [((PAGE_PAUSE,), True)],
            lambda defs: page(defs) + [PAGE_PAUSE + BREAK_ECHO], lambda defs: defs)
    return [
        BreakCase("after edits nothing of the run is saved", b"A=1\n", [((b"A=1", PROMPT), True)],
                  lambda defs: [KALVEX_HINT, PROMPT + b"A=1", b"A=1", PROMPT + BREAK_ECHO],
                  lambda defs: defs),
        BreakCase("after save what save wrote stays", b"A=2\nsave\nB=2\n",
                  [((b"B=2", PROMPT), True)],
                  lambda defs: [PROMPT + b"save", PROMPT + b"B=2", b"B=2", PROMPT + BREAK_ECHO],
                  lambda defs: stored(defs, b"A=2")),
        at_pause,
    ]


def shown_by_kalvex(screen: List[bytes]) -> List[bytes]:
    """The screen's rows up to the first that ends in the echo of the break
    key; after it stands what the shell says."""
    for i, row in enumerate(screen):
        if row.endswith(BREAK_ECHO):
            return screen[:i + 1]
    return screen


class BreakKeys(ArenaCase):
    # The machines that can type a key while a program runs: DOSBox 0.74
    # takes keys only through the keyboard buffer, before the run.
    MACHINES = QEMU_KERNELS + ["dosboxx", "pc98"]
    WHERE = "only where keys are typed while a program runs (DOSBox 0.74 queues them before)"
    KEY = ""
    AFTER = Step("KALVEX.COM -e C=3")

    @classmethod
    def setup(cls, machine):
        own = len(own_definitions(machine, b"PATH=C:\\DOS"))
        return [r"PATH=C:\DOS"] + [f"V{n:02}={n}" for n in range(1, SHELL_DEFINITIONS - own + 1)]

    @classmethod
    def steps(cls, machine):
        return [Step("KALVEX.COM", keys=c.keys,
                     typed=tuple(KeyAt(rows, cls.KEY, ends) for rows, ends in c.waits))
                for c in cases(cls.KEY, machine)] + [cls.AFTER]

    def test_the_shell_keeps_only_what_was_saved(self):
        for i, c in enumerate(cases(self.KEY, self.machine)):
            with self.subTest(c.why):
                self.assertEdited(i, c.kept)

    def test_the_screen_shows_kalvex_ended_where_the_key_was_typed(self):
        for i, c in enumerate(cases(self.KEY, self.machine)):
            with self.subTest(c.why):
                o = self.outcomes[i]
                shown = shown_by_kalvex(o.screen)
                expected = c.shown(definitions(o.env_before))
                self.assertEqual(shown[-len(expected):], expected)

    def test_a_program_runs_after_the_last_break(self):
        after = len(self.outcomes) - 1
        self.assertRun(after, b"C=3\r\n", 0)
        self.assertEdited(after, lambda defs: stored(defs, b"C=3"))


class KalvexCtrlC(BreakKeys):
    KEY = "ctrl-c"


class KalvexCtrlBreak(BreakKeys):
    # Typed in DOSBox-X's PC-98 mode, Ctrl with Pause (or Pause alone) ends
    # nothing: Kalvex waits on.
    MACHINES = QEMU_KERNELS + ["dosboxx"]
    WHERE = ("only where Ctrl-Break can be typed while a program runs (DOSBox 0.74 queues "
             "keys before the run; in DOSBox-X's PC-98 mode Ctrl with Pause ends nothing)")
    KEY = "ctrl-break"


GROUPS = [KalvexCtrlC, KalvexCtrlBreak]

if __name__ == "__main__":
    sys.exit(main(GROUPS))
