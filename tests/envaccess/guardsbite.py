#!/usr/bin/env python3
"""Shows that every guard and rule of the search for the primary shell has
a test that fails without it: a copy of envaccess/locate.cpp with one of
them taken out, the locator tests built against each copy, and each copy
seen to fail them.

    guardsbite.py list                     # the names of the copies
    guardsbite.py write NAME SOURCE OUT    # the copy NAME of SOURCE at OUT
    guardsbite.py check NAME TESTS         # exit 0 when the program TESTS,
                                           # built against copy NAME, fails

A copy replaces one piece of text of locate.cpp; when the text is no longer
there, writing the copy fails, so a change of the search must bring this
table along.
"""

import subprocess
import sys
from typing import Dict, List, Tuple

# name: (what is taken out, the text, what stands in its place)
GUARDS: Dict[str, Tuple[str, str, str]] = {
    "high-memory-area": (
        "a handler past FFFFh lies in no block",
        "    if (paragraph < segment)\n        return shell;\n",
        ""),
    "signature": (
        "the walk reads only blocks behind a signed MCB",
        "        if (!mcbSigned(m))\n            return kCannotTell;\n",
        ""),
    "wrapped-block-in-the-scan": (
        "a block whose size wraps is no end of the arena",
        "return primary ? kCannotTell : ownerOf(m);",
        "return ownerOf(m);"),
    "end-of-the-arena": (
        "a Z block below upper memory that leads nowhere is no end",
        "? kNone : kCannotTell;\n}",
        "? kNone : kNone;\n}"),
    "upper-memory": (
        "the walk steps on from the Z block into upper memory",
        "|| mcb == upperLinkMcb_ || end == upperLinkMcb_)",
        ")"),
    "ownership": (
        "every PSP on the way owns the block it lies in",
        "if (owner != psp || !psp)",
        "if (!psp)"),
    "segment-zero": (
        "segment 0 is no PSP",
        "if (owner != psp || !psp)",
        "if (owner != psp)"),
    "climb": (
        "from a shell on to the shell that started it",
        "            up = startingShell(psp);\n",
        ""),
    "two-handlers": (
        "handlers that lead to two shells cannot tell",
        "        return byBreak;\n    return kCannotTell;",
        "        return byBreak;\n    return byError;"),
    "back-to-itself": (
        "a handler that leads back to its own shell cannot tell",
        "return up == shell ? kCannotTell : up;",
        "return up;"),
    "every-shell": (
        "every shell in the arena leads to the same primary",
        "found(primary) && walk(kCannotTell, primary) == kNone",
        "found(primary)"),
    "in-front": (
        "the walk starts at blocks in front of the first MCB that lead there",
        "            arenaStart_ = m;\n",
        "            ;\n"),
    "shell-in-front": (
        "a shell's block in front of the first MCB that leads nowhere",
        "        else if (ownerOf(m) == psp && isShell(psp))\n            return false;\n",
        ""),
    "interrupt-table": (
        "nothing below 0050h is read as an MCB or a PSP",
        "bool isShell(Segment psp) { return psp >= kFirstDosParagraph && ",
        "bool isShell(Segment psp) { return "),
}


def write(name: str, source: str, out: str) -> int:
    with open(source, encoding="utf-8") as f:
        text = f.read()
    _, old, new = GUARDS[name]
    if text.count(old) != 1:
        print(f"guardsbite.py: {source} holds {text.count(old)} copies of the text of {name!r}, "
              "not 1: bring the table along", file=sys.stderr)
        return 1
    with open(out, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new))
    return 0


def check(name: str, tests: str) -> int:
    """0 when the tests fail (a failed test, or the simulated DOS stopping
    a walk in a circle)."""
    run = subprocess.run([tests, "--gtest_brief=1"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, timeout=120)
    failed = [line.split("]", 1)[1].strip() for line in run.stdout.splitlines()
              if line.startswith("[  FAILED  ]") and "," in line]
    if run.returncode == 0:
        print(f"without the guard that {GUARDS[name][0]}, every test still passes", file=sys.stderr)
        return 1
    shown = failed[:5] or run.stdout.strip().splitlines()[-1:]
    print(f"without the guard that {GUARDS[name][0]}: exit code {run.returncode}; "
          + "; ".join(shown))
    return 0


def main(argv: List[str]) -> int:
    if argv == ["list"]:
        print("\n".join(GUARDS))
        return 0
    if len(argv) == 4 and argv[0] == "write" and argv[1] in GUARDS:
        return write(argv[1], argv[2], argv[3])
    if len(argv) == 3 and argv[0] == "check" and argv[1] in GUARDS:
        return check(argv[1], argv[2])
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 0 if argv in (["-h"], ["--help"]) else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
