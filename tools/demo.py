#!/usr/bin/env python3
"""A short session in DOSBox: qorin and Kalvex change the environment of
the live DOS shell, from the primary shell and, with -root, from a
secondary one. Prints each command line, what it wrote, its exit code, and
the shell's environment before and after.

    tools/demo.py [--build DIR] [--dosbox PATH]

Japanese texts are shown decoded, with their English meaning beside them.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosrun import build_paths, default_build, show_environment, show_run  # noqa: E402
from dossession import Dosbox, SessionError, Step, run_session  # noqa: E402

# The shell starts without PATH, so that the first run shows how qorin
# stops; Kalvex then sets it.
SETUP = [r"PATH=", r"TEMP=C:\TMP"]

SCENES = [
    ("qorin stops: the shell has no PATH (its messages are Japanese, Shift-JIS)",
     Step(r"QORIN.COM c:\util")),
    ("Kalvex sets PATH", Step(r"KALVEX.COM -e PATH=C:\DOS;C:\BIN")),
    ("qorin puts C:\\UTIL at the front of PATH", Step(r"QORIN.COM c:\util")),
    ("qorin deletes C:\\BIN and appends C:\\GAMES", Step(r"QORIN.COM -d c:\bin -a c:\games")),
    ("qorin refuses a pathname that is there already", Step(r"QORIN.COM C:\DOS")),
    ("qorin's help, in Japanese", Step("QORIN.COM -?")),
    ("Kalvex sets a variable", Step(r"KALVEX.COM -e editor=C:\UTIL\EDIT.COM")),
    ("Kalvex appends to PATH", Step(r"KALVEX.COM -e PATH+=;C:\TOOLS")),
    ("Kalvex reads commands from standard input",
     Step("KALVEX.COM", stdin=b"TEMP?\r\nTEMP=D:\\TEMP\r\n+PATH=D:\\NEW;\r\nbye\r\n")),
    ("From a secondary shell (command /c), qorin -root edits the primary shell's PATH",
     Step(r"QORIN.COM -root -a C:\SHARED", secondary=True)),
    ("... and Kalvex -e -root sets a variable there",
     Step("KALVEX.COM -e -root LANG=ja", secondary=True)),
]

# What a reader could take for a failure, said where it happens: after these
# scenes the demo shows the environment too.
NOTES = {
    "Kalvex appends to PATH":
        "The append form shows nothing: the \"(nothing)\" above is no failure.\n"
        "The listing after it shows the change:",
}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=default_build(), metavar="DIR",
                        help="the build folder (default: $BUILD_DIR, else build)")
    parser.add_argument("--dosbox", default="dosbox", metavar="PATH",
                        help="the DOSBox program (default: dosbox)")
    args = parser.parse_args()
    programs, helpers = build_paths(args.build)
    steps = [step for _, step in SCENES]
    try:
        outcomes = run_session(steps, SETUP, Dosbox(args.dosbox), programs, helpers)
    except (SessionError, OSError) as e:
        print(f"demo: {e}", file=sys.stderr)
        return 2

    print("DOSBox, drive C holds KALVEX.COM and QORIN.COM.\n")
    show_environment("The shell's environment before", outcomes[0].env_before)
    for (title, step), outcome in zip(SCENES, outcomes):
        print(f"\n--- {title}")
        show_run(step, outcome, "dosbox")
        if title in NOTES:
            print(NOTES[title])
            show_environment("environment after", outcome.env_after)
        if step.secondary:
            same = "unchanged" if outcome.env_after == outcome.env_before else "CHANGED"
            print(f"secondary shell's environment: {same}")
    print("\nC:\\> set        [primary shell, afterwards]")
    print(outcomes[-1].primary_listing.decode("shift_jis", errors="replace").replace("\r\n", "\n"),
          end="")
    return 0


if __name__ == "__main__":
    sys.exit(main())
