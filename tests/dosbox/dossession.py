"""Runs DOS command lines in a headless DOSBox and collects what they left:
standard output, the text screen (where the error stream lands), the exit
code, and the shell's environment block before and after each run.

Used by the DOSBox tests and by tools/dosrun.py. The helper programs
(KEYS.COM, SCREEN.COM, ENVDUMP.COM, and ARENA.COM for a session that walks
the arena) come from the DOS build.
"""

import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass
from typing import List, Optional

PROGRAMS = ("KALVEX.COM", "QORIN.COM")
HELPERS = ("KEYS.COM", "SCREEN.COM", "ENVDUMP.COM")
MAX_KEYS = 15  # what the BIOS keyboard buffer holds
# DOSBox's shell, named in full: the PATH of a test need not lead to it.
SHELL = r"Z:\COMMAND.COM"
# Both walk the whole memory arena: DOSBox's own report, which stops DOSBox
# at some broken chains but overlooks a broken signature, and the helper,
# which lists every block.
MEM = r"Z:\MEM.COM"
ARENA = "ARENA.COM"
TIMEOUT_SECONDS = 60

# The shell would take these for pipes and redirections; %, for batch
# variables.
RESERVED = "<>|%"


@dataclass
class Step:
    """One run of a command line in the batch of a session."""

    command: str
    # Standard input, redirected from a file; None leaves the console.
    stdin: Optional[bytes] = None
    # Keys queued at the console before the run ("\n" is Enter). A run with
    # keys keeps standard output on the screen, so that both standard
    # handles are the console.
    keys: Optional[bytes] = None
    # Run under "command /c", in a secondary shell with its own copy of the
    # environment.
    secondary: bool = False


@dataclass
class Outcome:
    """What one step left behind."""

    stdout: Optional[bytes]  # None when it went to the screen
    screen: List[bytes]  # the rows of the text screen after the run
    exit_code: int
    # The block of the shell that ran the program (the secondary shell for a
    # secondary step), whole, and that shell's `set` listing afterwards.
    env_before: bytes
    env_after: bytes
    listing_after: bytes
    # A secondary step also records the primary shell.
    primary_before: Optional[bytes] = None
    primary_after: Optional[bytes] = None
    primary_listing: Optional[bytes] = None
    # In a session that walks the arena: `mem` and ARENA.COM in the shell
    # that ran the step, right before and right after the run.
    mem_before: Optional[bytes] = None
    mem_after: Optional[bytes] = None
    arena_before: Optional[bytes] = None
    arena_after: Optional[bytes] = None


class SessionError(Exception):
    pass


def definitions(block: bytes) -> List[bytes]:
    """The definition list at the start of an environment block."""
    found = []
    pos = 0
    while pos < len(block) and block[pos] != 0:
        end = block.index(b"\0", pos)
        found.append(block[pos:end])
        pos = end + 1
    return found


def listing(block: bytes) -> bytes:
    """What `set` shows for a block: each definition and CR LF."""
    return b"".join(d + b"\r\n" for d in definitions(block))


def _check_line(text: str) -> None:
    bad = [c for c in text if c in RESERVED]
    if bad:
        raise SessionError(f"{text!r}: the DOS shell would take {''.join(bad)!r} for its own; "
                           "put such text into standard input instead")


def _exit_code_ladder(path: str) -> List[str]:
    # "if errorlevel N" holds for codes >= N; exactly one line fires.
    lines = [f"if not errorlevel 1 echo 0 >> {path}"]
    lines += [f"if errorlevel {n} if not errorlevel {n + 1} echo {n} >> {path}" for n in range(1, 255)]
    lines.append(f"if errorlevel 255 echo 255 >> {path}")
    return lines


def _step_lines(i: int, step: Step, walk_arena: bool) -> List[str]:
    """The batch lines that run step i in the shell that reads them."""
    _check_line(step.command)
    run = step.command
    if step.stdin is not None:
        run += f" < I{i}.TXT"
    if step.keys is None:
        run += f" > O{i}.TXT"
    lines = [f"ENVDUMP > B{i}.ENV"]
    if walk_arena:
        lines += [f"{MEM} > X{i}.TXT", f"{ARENA} > V{i}.TXT"]
    lines.append("cls")
    if step.keys is not None:
        lines.append(f"KEYS < K{i}.TXT")
    lines.append(run)
    lines += _exit_code_ladder(f"R{i}.TXT")
    lines += [f"SCREEN > S{i}.TXT", f"ENVDUMP > A{i}.ENV", f"set > L{i}.TXT"]
    if walk_arena:
        lines += [f"{MEM} > Y{i}.TXT", f"{ARENA} > W{i}.TXT"]
    return lines


def _batch(lines: List[str]) -> bytes:
    return ("\r\n".join(["@echo off"] + lines) + "\r\n").encode("ascii")


def _read(path: str) -> bytes:
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        raise SessionError(f"the session left no {os.path.basename(path)}")


def _outcome(work: str, i: int, step: Step, walk_arena: bool) -> Outcome:
    def read(name: str) -> bytes:
        data = _read(os.path.join(work, name))
        # An empty dump would make any two blocks compare equal.
        if name.endswith(".ENV") and not data:
            raise SessionError(f"step {i}: ENVDUMP found no environment block ({name})")
        return data

    code = read(f"R{i}.TXT").split()
    if len(code) != 1:
        raise SessionError(f"step {i}: no exit code recorded")
    outcome = Outcome(
        stdout=read(f"O{i}.TXT") if step.keys is None else None,
        screen=read(f"S{i}.TXT").split(b"\r\n")[:-1],
        exit_code=int(code[0]),
        env_before=read(f"B{i}.ENV"),
        env_after=read(f"A{i}.ENV"),
        listing_after=read(f"L{i}.TXT"))
    if step.secondary:
        outcome.primary_before = read(f"P{i}.ENV")
        outcome.primary_after = read(f"Q{i}.ENV")
        outcome.primary_listing = read(f"M{i}.TXT")
    if walk_arena:
        outcome.mem_before, outcome.mem_after = read(f"X{i}.TXT"), read(f"Y{i}.TXT")
        outcome.arena_before, outcome.arena_after = read(f"V{i}.TXT"), read(f"W{i}.TXT")
    return outcome


def run_session(steps: List[Step], setup: List[str], dosbox: str, programs: str,
                helpers: str, walk_arena: bool = False) -> List[Outcome]:
    """Starts DOSBox once: `set` runs for each definition of setup (NAME=
    removes one), then the steps run in order. programs and helpers are
    the folders of the .COM files. walk_arena records `mem` and ARENA.COM
    around every step. With DOSSESSION_KEEP naming a folder, the session's
    drive C stays there for a look afterwards."""
    if not shutil.which(dosbox):
        raise SessionError(f"{dosbox} not found: install DOSBox (apt-get install dosbox)")
    keep = os.environ.get("DOSSESSION_KEEP")  # a folder to keep the drive in
    with tempfile.TemporaryDirectory(prefix="dosbox-") as scratch:
        work = keep or scratch
        drive = os.path.join(work, "c")
        shutil.rmtree(drive, ignore_errors=True)
        os.mkdir(drive)
        helper_names = HELPERS + ((ARENA,) if walk_arena else ())
        for folder, names in ((programs, PROGRAMS), (helpers, helper_names)):
            for name in names:
                shutil.copy(os.path.join(folder, name), drive)

        main = []
        for definition in setup:
            _check_line(definition)
            main.append(f"set {definition}")
        for i, step in enumerate(steps, 1):
            if step.stdin is not None:
                with open(os.path.join(drive, f"I{i}.TXT"), "wb") as f:
                    f.write(step.stdin)
            if step.keys is not None:
                if len(step.keys) > MAX_KEYS:
                    raise SessionError(f"step {i}: more than {MAX_KEYS} keys")
                with open(os.path.join(drive, f"K{i}.TXT"), "wb") as f:
                    f.write(step.keys)
            if step.secondary:
                with open(os.path.join(drive, f"T{i}.BAT"), "wb") as f:
                    f.write(_batch(_step_lines(i, step, walk_arena)))
                main += [f"ENVDUMP > P{i}.ENV", f"{SHELL} /c T{i}.BAT",
                         f"ENVDUMP > Q{i}.ENV", f"set > M{i}.TXT"]
            else:
                main += _step_lines(i, step, walk_arena)
        with open(os.path.join(drive, "RUN.BAT"), "wb") as f:
            f.write(_batch(main))

        conf = os.path.join(work, "dosbox.conf")
        with open(conf, "w") as f:
            f.write("[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
                    f"[autoexec]\nmount c \"{drive}\"\nc:\ncall RUN.BAT\nexit\n")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
        try:
            subprocess.run([dosbox, "-conf", conf, "-noconsole"], env=env, cwd=work,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS, check=False)
        except subprocess.TimeoutExpired:
            raise SessionError(f"DOSBox did not finish within {TIMEOUT_SECONDS} s "
                               "(a program waiting for a key?)")
        return [_outcome(drive, i, step, walk_arena) for i, step in enumerate(steps, 1)]
