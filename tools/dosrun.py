#!/usr/bin/env python3
"""Runs one command line of KALVEX.COM or QORIN.COM on a DOS machine (any
layer of the end-to-end tests: DOSBox, a DOS kernel booted in QEMU,
DOSBox-X under Node) against a starting environment, prints its output,
the shell's environment before and after, and ends with the program's own
exit code.

Options come before the program's name, kalvex or qorin; everything after it
is the program's command line. Without --secondary the program runs from the
primary shell, whose environment it edits by default; with --secondary it
runs under "command /c", so its parent is a secondary shell and -root
reaches the primary one. --keys are queued in the BIOS keyboard buffer,
except on DOSBox-X (dosboxx, and pc98, its PC-98 mode), which types them
for real (Ctrl-C included) once Kalvex has shown its hint line. Japanese
texts are shown decoded, with their English meaning beside them.
tools/dosrun.sh builds the programs first and then runs this.

The command line must reach the program whole: a command tail (what
follows the program's name) longer than the machine passes, 126 bytes on
most (125 on FreeDOS 2040), is refused before anything runs, and so is a
line whose shell would take a sign of it for its own. A line that the
shell refuses as it runs ("Line too long", "Bad command or file name")
made no run either.

Exit code: the program's own; 125 when no run was made (a usage error, a
command line that cannot reach the program whole, a missing input file,
keys that cannot end, a failed build or session, a line the shell
refused).
"""

import argparse
import os
import subprocess
import sys
from typing import Dict, List, Optional

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "harness"))
from dossession import (MAX_KEYS, DosboxX, KeyEvents, QemuKernel, SessionError,  # noqa: E402
                        Step, definitions, run_line, run_session, typed)
from machines import LAYERS, NAMES, Tools, machine as make_machine  # noqa: E402
from texts import KALVEX, QORIN  # noqa: E402

PROGRAM_FILES = {"kalvex": "KALVEX.COM", "qorin": "QORIN.COM"}
# dosrun.sh sets these: the name to show in messages, and whether to build
# the programs once the command line has been checked.
PROG = os.environ.get("DOSRUN_PROG", "dosrun.py")
BUILD_FIRST = os.environ.get("DOSRUN_BUILD") == "1"


def _meanings() -> Dict[bytes, str]:
    """Each line of the programs' texts that is not plain ASCII, as it
    stands on a screen row, and its English meaning."""
    found = {}
    for program in (KALVEX, QORIN):
        for text in program:
            if text.parameters:
                continue
            for line, meaning in zip(text.lines, text.meanings):
                data = line.rstrip("\n").encode("shift_jis")
                if meaning and any(b >= 0x80 for b in data):
                    found[data] = meaning
    return found


MEANINGS = _meanings()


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
        shown = f"    {text(line).expandtabs(8)}".rstrip()
        meaning = MEANINGS.get(line.rstrip(b" "))
        print(f"{shown}    [{meaning}]" if meaning else shown)
    if not lines:
        print("    (nothing)")


def show_environment(title: str, block: bytes) -> None:
    show_lines(title, definitions(block))


def show_run(step: Step, outcome, machine: str) -> None:
    shell = "secondary shell" if step.secondary else "primary shell"
    print(f"C:\\> {step.command}        [{shell}, {machine}]")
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


def default_build() -> str:
    return os.path.join(ROOT, os.environ.get("BUILD_DIR", "build"))


def keys_problem(program: str, arguments: List[str], keys: bytes,
                 typed_for_real: bool = False) -> Optional[str]:
    """Why these keys cannot make a run that ends, or None. Keys typed for
    real (DOSBox-X's key events) may be many and hold Ctrl-C; the others
    are queued in the BIOS keyboard buffer."""
    if b"\x03" in keys and not typed_for_real:
        return ("Ctrl-C (\\x03) is typed only on --machine dosboxx and pc98; "
                "queued in the keyboard buffer it is no break")
    if len(keys) > MAX_KEYS and not typed_for_real:
        return f"{len(keys)} keys, but the keyboard buffer holds {MAX_KEYS}"
    reads_no_keys = program == "qorin" or any(
        a[:1] in "-/" and (a[1:] == "e" or (len(a) == 2 and a[1] in "hH?")) for a in arguments)
    if reads_no_keys:
        run = " ".join([program] + arguments)
        return f"{run} reads no keys, the shell would get them: leave --keys out"
    if b"\x03" in keys:
        return None  # Kalvex ends at a Ctrl-C
    lines = keys.split(b"\n")
    for line in lines[:-1]:  # the lines ended by Enter
        if b"\x1a" in line or line.lstrip(b" \t").lower() in (b"bye", b"q!"):
            return None
    if b"\x1a" in lines[-1]:
        return "Ctrl-Z ends console input only with an Enter after it: end the keys with \\x1a\\n"
    return ("the keys never end Kalvex's input, which would wait for more: "
            "end them with bye\\n, q!\\n or \\x1a\\n (Ctrl-Z and Enter)")


CANNOT_RUN = 125  # no program's exit code: both use 0, 1 and 2


def fail(message: str) -> int:
    print(f"{PROG}: {message}", file=sys.stderr)
    return CANNOT_RUN


class Formatter(argparse.RawDescriptionHelpFormatter):
    def _format_args(self, action, default_metavar):
        # The program's command line may be empty.
        if action.nargs == argparse.REMAINDER:
            return f"[{action.metavar} ...]"
        return super()._format_args(action, default_metavar)


class Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        sys.exit(fail(message))


def main() -> int:
    parser = Parser(
        prog=PROG, description=__doc__.split("\n\n")[0],
        epilog="\n\n".join(__doc__.split("\n\n")[1:]),
        formatter_class=Formatter)
    parser.add_argument("-s", "--set", action="append", default=[], metavar="NAME=value",
                        help="set this in the primary shell first; NAME= removes a definition; "
                             "repeatable")
    parser.add_argument("--secondary", action="store_true",
                        help='run the program under "command /c", in a secondary shell')
    parser.add_argument("--input", metavar="FILE",
                        help="standard input from FILE (Kalvex reads its commands from it)")
    parser.add_argument("--keys", metavar="TEXT",
                        help=r"type TEXT at the console: \n is Enter, \x1a Ctrl-Z (which ends "
                             rf"input only with an Enter after it); at most {MAX_KEYS} keys, and "
                             "they must end Kalvex's input (bye, q! or Ctrl-Z and Enter); "
                             "standard output then stays on the screen. With --machine dosboxx "
                             r"and pc98 the keys are typed for real, any number, \x03 (Ctrl-C) "
                             "included")
    parser.add_argument("--build", default=default_build(), metavar="DIR",
                        help="the build folder (default: $BUILD_DIR, else build)")
    parser.add_argument("--machine", choices=NAMES, default="dosbox", metavar="NAME",
                        help="the DOS machine, one of the tests' layers: "
                             + ", ".join(f"{m.title} ({m.name})" for m in LAYERS)
                             + "; dosbox is the default")
    parser.add_argument("--dosbox", default="dosbox", metavar="PATH",
                        help="the DOSBox program (default: dosbox)")
    parser.add_argument("--image", metavar="IMAGE",
                        help="another boot floppy of the kernel of a machine in QEMU "
                             "(default: its image in harness/images)")
    parser.add_argument("program", choices=sorted(PROGRAM_FILES), metavar="kalvex|qorin",
                        help="the program to run")
    parser.add_argument("arguments", nargs=argparse.REMAINDER, metavar="ARGUMENT",
                        help="its command line")
    args = parser.parse_args()
    if args.input and args.keys:
        return fail("--input and --keys exclude each other")
    for definition in args.set:
        if "=" not in definition:
            return fail(f"-s {definition}: a definition is NAME=value (NAME= removes one)")
    machine = make_machine(args.machine, Tools(dosbox=args.dosbox))
    if args.image:
        if not isinstance(machine, QemuKernel):
            return fail(f"--image: --machine {args.machine} boots no image")
        machine.image = args.image
    try:
        machine.check()
    except SessionError as e:
        return fail(f"--machine {args.machine}: {e}")

    stdin = None
    if args.input:
        try:
            with open(args.input, "rb") as f:
                stdin = f.read()
        except OSError as e:
            return fail(f"--input {args.input}: {e.strerror}")
    keys = None
    if args.keys is not None:
        try:
            keys = args.keys.encode("latin-1").decode("unicode_escape").encode("latin-1")
        except (UnicodeError, ValueError):
            return fail(f"--keys {args.keys!r}: keys are characters, \\n, \\t and \\xNN")
        typed_for_real = isinstance(machine, DosboxX)
        problem = keys_problem(args.program, args.arguments, keys, typed_for_real)
        if problem:
            return fail(f"--keys: {problem}")
        if typed_for_real:
            # Typed for real once Kalvex shows its hint line; nothing queued.
            try:
                machine.events = [KeyEvents(KALVEX["hint"].screen_lines()[0].decode("ascii"),
                                            typed(keys.decode("latin-1")))]
            except SessionError as e:
                return fail(f"--keys: {e}")

    command = " ".join([PROGRAM_FILES[args.program]] + args.arguments)
    step = Step(command, stdin=stdin, keys=keys, secondary=args.secondary)
    try:
        run_line(1, step, machine)
    except SessionError as e:
        return fail(str(e))

    if BUILD_FIRST:
        built = subprocess.run(["bash", os.path.join(ROOT, "tools", "build-dos.sh")],
                               env=dict(os.environ, BUILD_DIR=args.build),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if built.returncode:
            sys.stderr.write(built.stdout.decode(errors="replace"))
            return fail("the build failed")

    # Keys typed for real leave the BIOS keyboard buffer empty.
    run = Step(command, keys=b"", secondary=args.secondary) \
        if getattr(machine, "events", None) else step
    programs, helpers = build_paths(args.build)
    try:
        outcome, = run_session([run], args.set, machine, programs, helpers)
    except (SessionError, OSError) as e:
        # The session counts its steps; this run has one.
        return fail(str(e).replace("step 1: ", ""))
    if outcome.exit_code is None:
        said = [row.strip() for row in lines_of(outcome.stdout or b"") + outcome.screen]
        said = " / ".join(text(row) for row in said if row)
        return fail("no run: the shell did not run the program" + (f": {said}" if said else ""))

    if args.secondary:
        show_environment("primary shell's environment before", outcome.primary_before)
        show_environment("secondary shell's environment before", outcome.env_before)
    else:
        show_environment("environment before", outcome.env_before)
    print()
    show_run(step, outcome, args.machine)
    print()
    if args.secondary:
        show_environment("secondary shell's environment after", outcome.env_after)
        show_environment("primary shell's environment after", outcome.primary_after)
    else:
        show_environment("environment after", outcome.env_after)
    return outcome.exit_code


if __name__ == "__main__":
    sys.exit(main())
