"""The core of a DOS session, what every machine shares. A session runs DOS
command lines on a DOS machine and collects what they left: standard
output, the text screen (where the error stream lands), the exit code, and
the shell's environment block before and after each run. run_session
writes its steps (Step) into one batch file, puts it onto the machine's
drive with the programs and the helpers, starts the machine once and reads
back an Outcome per step. Every machine runs the same batch lines; a
subclass of Machine, in a module of its own, says where one differs.

A step can also have keys typed while its program runs (KeyAt: Ctrl-C,
Ctrl-Break), on a machine whose keyboard the session reaches (typed_keys):
each key goes in once the text screen shows what it waits for.

The helper programs (built from harness/helpers/, one .COM per source:
KEYS.COM, SCREEN.COM, ENVDUMP.COM, ARENA.COM for a session that walks the
arena, QEXIT.COM to end QEMU, STAMP.COM and CLEAR.COM for DOSBox-X,
KEYS98.COM and SCREEN98.COM for its PC-98 mode, PSPCHAIN.COM, SHELLOUT.COM,
which a step's secondary shell can be started through (Step.starters),
EXIT255.COM, and the probes of single tests) come from the DOS build;
every one of them goes onto the drive of a session.

A step's line must reach its program whole, or the run would prove
nothing: a line the shell would take apart, cut, or refuse for its length
is refused before the machine starts (run_line), and a step whose line
the shell refused when it ran, or that ran one of the shell's own
commands, has no exit code (Outcome.exit_code is None): EXIT255.COM runs
right before each step's program, and the exit code 255 it leaves is one
that no program of a session ends with.
"""

import copy
import os
import shutil
import tempfile
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

PROGRAMS = ("KALVEX.COM", "QORIN.COM")
MAX_KEYS = 15  # what the BIOS keyboard buffer holds
ARENA = "ARENA.COM"
# Ends with NO_RUN right before each step's program.
NO_RUN_MARK = "EXIT255.COM"
NO_RUN = 255
TIMEOUT_SECONDS = 60

# The shell would take these for pipes and redirections; %, for batch
# variables.
RESERVED = "<>|%"


@dataclass
class KeyAt:
    """A key typed while a step runs, once the screen shows rows: the rows
    that end at the cursor's row, the cursor right behind the last (on
    DOSBox-X, whose screenshots need not show the cursor: the last rows
    that are not blank). The next key waits until the screen has changed
    from that."""

    rows: Tuple[bytes, ...]
    key: str  # one of the machine's typed_keys: "ctrl-c", "ctrl-break"
    # The key ends the program: the shell may then ask whether to go on
    # with the batch, which the session answers to go on.
    ends_program: bool = False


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
    # Loaded with LH: the program, or for a secondary step the secondary
    # shell (the program then runs in it as it is).
    high: bool = False
    # For a secondary step, how its shells start, the outermost first, each
    # from the shell before it: "" with "command /c", a program's line
    # ("SHELLOUT.COM /24") with that program, given "command /c ..." as its
    # command line. Each shell but the last dumps its block around the next
    # one (Outcome.between_before, between_after). () is ("",).
    starters: Tuple[str, ...] = ()
    # Keys typed for real while the program runs, each when the screen
    # shows what it waits for; only on a machine that can (typed_keys).
    typed: Tuple[KeyAt, ...] = ()


@dataclass
class Outcome:
    """What one step left behind."""

    stdout: Optional[bytes]  # None when it went to the screen
    screen: List[bytes]  # the rows of the text screen after the run
    # None when the line ran no program: the shell refused it (its words
    # are on the screen), or it was one of the shell's own commands; also
    # for a program loaded with LH where LH keeps no exit code
    # (Machine.lh_keeps_exit_code).
    exit_code: Optional[int]
    # The block of the shell that ran the program (the secondary shell for a
    # secondary step), whole, and that shell's `set` listing afterwards.
    env_before: bytes
    env_after: bytes
    listing_after: bytes
    # A secondary step also records the primary shell.
    primary_before: Optional[bytes] = None
    primary_after: Optional[bytes] = None
    primary_listing: Optional[bytes] = None
    # The blocks of the secondary shells between the primary and the step's
    # own, outermost first, before and after the shells inside them ran.
    between_before: List[bytes] = field(default_factory=list)
    between_after: List[bytes] = field(default_factory=list)
    # In a session that walks the arena: `mem` and ARENA.COM in the shell
    # that ran the step, right before and right after the run.
    mem_before: Optional[bytes] = None
    mem_after: Optional[bytes] = None
    arena_before: Optional[bytes] = None
    arena_after: Optional[bytes] = None


class SessionError(Exception):
    pass


class Machine:
    """What differs between the DOS machines a session runs on. The shell is
    named in full: the PATH of a test need not lead to it."""

    # The name of the machine's test layer and label, and its title in
    # reports.
    name = ""
    title = ""
    shell = ""
    # The shell line of a step under "command /c", up to the /c.
    secondary_shell = ""
    # A report that walks the arena, besides ARENA.COM; None where there is
    # none.
    mem: Optional[str] = None
    # The primary shell's block: its size in bytes and the definitions it
    # starts with.
    primary_bytes = 0
    defaults: Tuple[bytes, ...] = ()
    # The longest batch line the shell runs; None for no limit met.
    max_line: Optional[int] = None
    # The longest command tail, what follows the program's name (the blank
    # in front included), that reaches a program whole: DOS keeps 127 bytes
    # at PSP:80h, the CR that ends the tail among them. DOSBox 0.74,
    # DOSBox-X and FreeCOM 0.87 cut a longer tail without a word; MS-DOS
    # 4.00 reads no batch line long enough for one (max_line).
    max_tail = 126
    # The bytes of a definition that the shell's `set` shows at most;
    # None for all.
    set_width: Optional[int] = None
    # How the console echoes Ctrl-Z when a program reads a line there.
    eof_echo = b""
    # The primary shell lies in upper memory.
    shell_high = False
    # The shell knows LH, which loads a program into upper memory where
    # there is some, and leaves the UMB link on after the program.
    loads_high = True
    lh_leaves_link_on = True
    # LH passes the program's exit code on to the shell.
    lh_keeps_exit_code = True
    # The primary shell records its own Ctrl-Break and critical error
    # handlers in its PSP, not those that DOS found when it started.
    primary_records_own_handlers = False
    # The keys a step can have typed while it runs (Step.typed).
    typed_keys: Tuple[str, ...] = ()
    # The typed keys that DOS notices also where a program reads a key
    # without echo and without the break check (INT 21h 07h), and ends the
    # program there; elsewhere such a key is read as any other.
    keys_that_end_key_reads: Tuple[str, ...] = ("ctrl-break",)
    # The helpers that dump the shell's block and the screen: those of the
    # runtime, which need an 80386; ENVDUMP8 and SCREEN8 are 8086 code.
    envdump = "ENVDUMP"
    screen = "SCREEN"
    # The helper that queues a step's keys in the BIOS keyboard buffer.
    keys = "KEYS"
    # The batch line that clears the screen before a run.
    clear_screen = "cls"
    # The rows of the text screen that the console writes to, from the top.
    console_rows = 25
    # Lines that the primary shell runs first, before anything of the
    # session, and that a secondary shell runs first, before anything of
    # its step.
    primary_setup: Tuple[str, ...] = ()
    secondary_setup: Tuple[str, ...] = ()
    # Lines that follow each dump of an environment block.
    after_dump: Tuple[str, ...] = ()
    # The shell's command that makes DOS report another version to the
    # programs, with {major} and {minor}; None where it has none.
    version_command: Optional[str] = None

    def reporting(self, version: str) -> "Machine":
        """The machine with DOS reporting version ("4.00") to the programs,
        for a program that runs under no other, such as another DOS's
        shell."""
        if not self.version_command:
            raise SessionError(f"{self.title} cannot report DOS {version}")
        major, minor = (int(part) for part in version.split("."))
        machine = copy.copy(self)
        machine.primary_setup = self.primary_setup + (
            self.version_command.format(major=major, minor=minor),)
        return machine

    def exit_code_lines(self, step: int) -> List[str]:
        """Batch lines that record the exit code of the program run last
        as the one of step (numbered from 1), for exit_code to read."""
        return _exit_code_ladder(f"R{step}.TXT")

    def exit_code(self, drive: str, step: int) -> int:
        """The exit code that the lines of exit_code_lines recorded for
        step in the folder drive."""
        code = read_left(os.path.join(drive, f"R{step}.TXT")).split()
        if len(code) != 1:
            raise SessionError(f"step {step}: no exit code recorded")
        return int(code[0])

    def check(self) -> None:
        """Raises SessionError when the machine cannot run here."""

    def screen_rows(self, dump: bytes) -> List[bytes]:
        """The rows of the text screen in what the screen helper wrote:
        here its lines, each ended by CR LF."""
        return dump.split(b"\r\n")[:-1]

    def batch_goes_on(self, batch: str) -> Tuple[KeyAt, ...]:
        """The keys that answer the shell's question, once a typed key has
        ended a program that the batch file batch ran, so that the batch
        goes on."""
        return ()

    def run(self, work: str, drive: str, batch: str, primary_bytes: int,
            keys: Tuple[KeyAt, ...] = ()) -> None:
        """Boots the machine with the files of the folder drive as its
        current drive, runs batch there, and leaves every file of that drive
        in the folder afterwards. work is a folder for the machine's own
        files. keys: the keys typed in every step, in the order of the
        steps."""
        raise NotImplementedError


def definitions(block: bytes) -> List[bytes]:
    """The definition list at the start of an environment block."""
    found = []
    pos = 0
    while pos < len(block) and block[pos] != 0:
        end = block.index(b"\0", pos)
        found.append(block[pos:end])
        pos = end + 1
    return found


def listing(block: bytes, width: Optional[int] = None) -> bytes:
    """What `set` shows for a block: each definition and CR LF, cut to
    width bytes where the shell's `set` cuts them (Machine.set_width)."""
    return b"".join(d[:width] + b"\r\n" for d in definitions(block))


def _check_line(text: str) -> None:
    bad = [c for c in text if c in RESERVED]
    if bad:
        raise SessionError(f"{text!r}: the DOS shell would take {''.join(bad)!r} for its own; "
                           "put such text into standard input instead")


def _check_length(line: str, machine: Machine) -> None:
    if machine.max_line is not None and len(line) > machine.max_line:
        raise SessionError(f"{line[:40]!r}...: {len(line)} bytes, but the shell of {machine.name} "
                           f"runs batch lines of at most {machine.max_line}")


def _check_tail(command: str, machine: Machine) -> None:
    line = command.lstrip()
    tail = line[len(line.split(maxsplit=1)[0]):] if line else ""  # after the program's name
    if len(tail) > machine.max_tail:
        raise SessionError(f"{command[:40]!r}...: a command tail of {len(tail)} bytes, but "
                           f"{machine.title} passes at most {machine.max_tail} to a program whole "
                           "(the tail: what follows the program's name, the blank in front "
                           "included)")


def run_line(i: int, step: Step, machine: Machine) -> str:
    """The batch line that runs step i's program, with its redirections.
    SessionError when the shell would not run it as given: a sign it takes
    for its own, a tail longer than a program receives whole, a line
    longer than the shell reads."""
    _check_line(step.command)
    _check_tail(step.command, machine)
    run = ("LH " if step.high and not step.secondary else "") + step.command
    if step.stdin is not None:
        run += f" < I{i}.TXT"
    if step.keys is None:
        run += f" > O{i}.TXT"
    _check_length(run, machine)
    return run


def _exit_code_ladder(path: str) -> List[str]:
    # "if errorlevel N" holds for codes >= N; exactly one line fires.
    lines = [f"if not errorlevel 1 echo 0 >> {path}"]
    lines += [f"if errorlevel {n} if not errorlevel {n + 1} echo {n} >> {path}" for n in range(1, 255)]
    lines.append(f"if errorlevel 255 echo 255 >> {path}")
    return lines


def _step_lines(i: int, step: Step, walk_arena: bool, machine: Machine) -> List[str]:
    """The batch lines that run step i in the shell that reads them."""
    run = run_line(i, step, machine)
    # Under LH the dump leaves the UMB link as LH leaves it for the program,
    # so that the walks before and after the run see the same link.
    lines = _dump_lines(machine, f"B{i}.ENV", high=run.startswith("LH "))
    if walk_arena:
        lines += _walk_lines(machine, "X", "V", i)
    lines.append(machine.clear_screen)
    if step.keys is not None:
        lines.append(f"{machine.keys} < K{i}.TXT")
    lines += [NO_RUN_MARK, run]
    lines += machine.exit_code_lines(i)
    lines += [f"{machine.screen} > S{i}.TXT"] + _dump_lines(machine, f"A{i}.ENV")
    lines += [f"set > L{i}.TXT"]
    if walk_arena:
        lines += _walk_lines(machine, "Y", "W", i)
    return lines


def _dump_lines(machine: Machine, path: str, high: bool = False) -> List[str]:
    """The lines that dump the shell's environment block to path, the dump
    loaded with LH when high."""
    return [("LH " if high else "") + f"{machine.envdump} > {path}"] + list(machine.after_dump)


def _walk_lines(machine: Machine, mem: str, arena: str, i: int) -> List[str]:
    """Both walk the whole memory arena: the machine's own report, where it
    has one, and the helper, which lists every block."""
    lines = [f"{machine.mem} > {mem}{i}.TXT"] if machine.mem else []
    return lines + [f"{ARENA} > {arena}{i}.TXT"]


def _starting_line(drive: str, i: int, step: Step, machine: Machine) -> str:
    """The line that starts the outermost secondary shell of step i. Each
    shell between runs U<i>_<level>.BAT, written onto the drive here, which
    starts the next; the last runs T<i>.BAT."""
    starters = step.starters or ("",)
    for level, starter in enumerate(starters):
        _check_line(starter)
        inner = f"U{i}_{level + 1}.BAT" if level + 1 < len(starters) else f"T{i}.BAT"
        line = " ".join(filter(None, [starter, machine.secondary_shell, "/c", inner]))
        _check_length(line, machine)
        if level == 0:
            first = ("LH " if step.high else "") + line
        else:
            with open(os.path.join(drive, f"U{i}_{level}.BAT"), "wb") as f:
                f.write(batch_bytes(_dump_lines(machine, f"G{i}_{level}.ENV") + [line]
                                    + _dump_lines(machine, f"H{i}_{level}.ENV")))
    return first


def batch_bytes(lines: List[str]) -> bytes:
    return ("\r\n".join(["@echo off"] + lines) + "\r\n").encode("ascii")


def read_left(path: str) -> bytes:
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        raise SessionError(f"the session left no {os.path.basename(path)}")


def _outcome(work: str, i: int, step: Step, walk_arena: bool, machine: Machine) -> Outcome:
    def read(name: str) -> bytes:
        data = read_left(os.path.join(work, name))
        # An empty dump would make any two blocks compare equal.
        if name.endswith(".ENV") and not data:
            raise SessionError(f"step {i}: ENVDUMP found no environment block ({name})")
        return data

    exit_code = machine.exit_code(work, i)
    stdout = None
    if step.keys is None:
        # A shell that refuses a line may not open its redirection at all
        # (MS-DOS 4.00).
        ran = exit_code != NO_RUN or os.path.exists(os.path.join(work, f"O{i}.TXT"))
        stdout = read(f"O{i}.TXT") if ran else b""
    outcome = Outcome(
        stdout=stdout,
        screen=machine.screen_rows(read(f"S{i}.TXT")),
        exit_code=None if exit_code == NO_RUN else exit_code,
        env_before=read(f"B{i}.ENV"),
        env_after=read(f"A{i}.ENV"),
        listing_after=read(f"L{i}.TXT"))
    if step.secondary:
        outcome.primary_before = read(f"P{i}.ENV")
        outcome.primary_after = read(f"Q{i}.ENV")
        outcome.primary_listing = read(f"M{i}.TXT")
        for level in range(1, len(step.starters)):
            outcome.between_before.append(read(f"G{i}_{level}.ENV"))
            outcome.between_after.append(read(f"H{i}_{level}.ENV"))
    if walk_arena:
        if machine.mem:
            outcome.mem_before, outcome.mem_after = read(f"X{i}.TXT"), read(f"Y{i}.TXT")
        outcome.arena_before, outcome.arena_after = read(f"V{i}.TXT"), read(f"W{i}.TXT")
    return outcome


def helper_programs(helpers: str) -> List[str]:
    """The .COM files of the helpers folder: every helper the build made."""
    names = sorted(n for n in os.listdir(helpers) if n.upper().endswith(".COM"))
    if not names:
        raise SessionError(f"no helper programs in {helpers}: build the DOS programs first")
    return names


def run_session(steps: List[Step], setup: List[str], machine: Machine, programs: Optional[str],
                helpers: str, walk_arena: bool = False,
                primary_bytes: int = 0, files: Optional[str] = None) -> List[Outcome]:
    """Starts the machine once: `set` runs for each definition of setup
    (NAME= removes one), then the steps run in order on machine. programs
    and helpers are the folders of the .COM files; with programs None, no
    program goes onto the drive's root (a session that installs them
    elsewhere). walk_arena
    records the arena walks around every step. primary_bytes asks for at
    least that many bytes in the primary shell's block. files names a
    folder whose every file and folder goes onto the drive too, folders
    with all they hold (an unpacked release, manuals and all; a tree of
    installed packages). With DOSSESSION_KEEP naming a folder, the
    session's drive stays there for a look afterwards (as folder c, and for
    a kernel in QEMU also the image it booted)."""
    machine.check()
    keep = os.environ.get("DOSSESSION_KEEP")  # a folder to keep the drive in
    with tempfile.TemporaryDirectory(prefix=f"{machine.name}-") as scratch:
        work = keep or scratch
        drive = os.path.join(work, "c")
        shutil.rmtree(drive, ignore_errors=True)
        os.mkdir(drive)
        for name in PROGRAMS if programs is not None else ():
            shutil.copy(os.path.join(programs, name), drive)
        for name in helper_programs(helpers):
            shutil.copy(os.path.join(helpers, name), drive)
        for name in os.listdir(files) if files else ():
            source = os.path.join(files, name)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(drive, name), dirs_exist_ok=True)
            else:
                shutil.copy(source, drive)

        main = list(machine.primary_setup)
        for definition in setup:
            _check_line(definition)
            main.append(f"set {definition}")
            _check_length(main[-1], machine)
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
                    f.write(batch_bytes(list(machine.secondary_setup)
                                   + _step_lines(i, step, walk_arena, machine)))
                main += _dump_lines(machine, f"P{i}.ENV")
                main.append(_starting_line(drive, i, step, machine))
                main += _dump_lines(machine, f"Q{i}.ENV") + [f"set > M{i}.TXT"]
            else:
                main += _step_lines(i, step, walk_arena, machine)
        with open(os.path.join(drive, "RUN.BAT"), "wb") as f:
            f.write(batch_bytes(main))

        keys = []
        for i, step in enumerate(steps, 1):
            for key in step.typed:
                keys.append(key)
                if key.ends_program:
                    keys += machine.batch_goes_on(f"T{i}.BAT" if step.secondary else "RUN.BAT")
        unknown = sorted({key.key for key in keys} - set(machine.typed_keys))
        if unknown:
            raise SessionError(f"{machine.name} cannot type {', '.join(unknown)} while a "
                               "program runs")
        machine.run(work, drive, "RUN.BAT", primary_bytes, keys)
        return [_outcome(drive, i, step, walk_arena, machine) for i, step in enumerate(steps, 1)]
