#!/usr/bin/env python3
"""Runs one command line of KALVEX.COM or QORIN.COM in a headless DOSBox
against a starting environment, and prints its output, its exit code and
the shell's environment before and after.

    tools/dosrun.py [-s NAME=value]... [--secondary] [--input FILE | --keys TEXT]
                    PROGRAM [ARGUMENT]...

Options come before PROGRAM, which is kalvex or qorin. Without --secondary the program runs from the
primary shell, whose environment it edits by default; with --secondary it
runs under "command /c", so its parent is a secondary shell and -root
reaches the primary one.
"""

import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "dosbox"))
from dossession import SessionError, Step, definitions, run_session  # noqa: E402

PROGRAM_FILES = {"kalvex": "KALVEX.COM", "qorin": "QORIN.COM"}


def text(data: bytes) -> str:
    """Shift-JIS bytes for this terminal; control bytes but the tab as ^X."""
    shown = data.decode("shift_jis", errors="replace")
    return "".join(f"^{chr(ord(c) + 64)}" if ord(c) < 0x20 and c != "\t" else c for c in shown)


def lines_of(data: bytes):
    """The lines of a text, with LF or CR LF line ends."""
    lines = data.replace(b"\r\n", b"\n").split(b"\n")
    return lines[:-1] if lines[-1] == b"" else lines


def show_lines(title: str, lines) -> None:
    print(f"{title}:")
    for line in lines:
        print(f"    {text(line)}".rstrip())
    if not lines:
        print("    (nothing)")


def show_environment(title: str, block: bytes) -> None:
    show_lines(title, definitions(block))


def show_run(step: Step, outcome) -> None:
    shell = "secondary shell" if step.secondary else "primary shell"
    print(f"C:\\> {step.command}        [{shell}]")
    if step.stdin is not None:
        show_lines("standard input", lines_of(step.stdin))
    if step.keys is not None:
        show_lines("keys typed", [step.keys.replace(b"\n", b"<Enter>")])
        show_lines("screen (standard output and error stream)", outcome.screen)
    else:
        show_lines("standard output", lines_of(outcome.stdout))
        show_lines("error stream (screen)", outcome.screen)
    print(f"exit code: {outcome.exit_code}")


def build_paths(build: str):
    programs = os.path.join(build, "dos")
    return programs, os.path.join(programs, "helpers")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-s", "--set", action="append", default=[], metavar="NAME=value",
                        help="define in the primary shell first (NAME= removes); repeatable")
    parser.add_argument("--secondary", action="store_true",
                        help='run under "command /c", in a secondary shell')
    parser.add_argument("--input", metavar="FILE", help="standard input from FILE")
    parser.add_argument("--keys", metavar="TEXT",
                        help=r"keys typed at the console, \n for Enter (at most 15); "
                             "standard output then stays on the screen")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="the build folder (default: build)")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("program", choices=sorted(PROGRAM_FILES))
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.input and args.keys:
        parser.error("--input and --keys exclude each other")

    stdin = None
    if args.input:
        with open(args.input, "rb") as f:
            stdin = f.read()
    keys = args.keys.encode("ascii").decode("unicode_escape").encode("latin-1") if args.keys else None
    command = " ".join([PROGRAM_FILES[args.program]] + args.arguments)
    step = Step(command, stdin=stdin, keys=keys, secondary=args.secondary)
    programs, helpers = build_paths(args.build)
    try:
        outcome, = run_session([step], args.set, args.dosbox, programs, helpers)
    except (SessionError, OSError) as e:
        print(f"dosrun: {e}", file=sys.stderr)
        return 2

    if args.secondary:
        show_environment("primary shell's environment before", outcome.primary_before)
        show_environment("secondary shell's environment before", outcome.env_before)
    else:
        show_environment("environment before", outcome.env_before)
    print()
    show_run(step, outcome)
    print()
    if args.secondary:
        show_environment("secondary shell's environment after", outcome.env_after)
        show_environment("primary shell's environment after", outcome.primary_after)
    else:
        show_environment("environment after", outcome.env_after)
    return 0


if __name__ == "__main__":
    sys.exit(main())
