"""Runs DOS command lines on a DOS machine and collects what they left:
standard output, the text screen (where the error stream lands), the exit
code, and the shell's environment block before and after each run. The
machine is a headless DOSBox (Dosbox), FreeDOS booted from a floppy image
in QEMU, with the primary shell low (FreeDos) or in upper memory
(FreeDosHigh), or DOSBox-X under Node (DosboxX, which can also type keys
and take screenshots at given moments); all run the same batch lines.

A step can also have keys typed while its program runs (Ctrl-C,
Ctrl-Break), on a machine whose keyboard the session reaches (FreeDOS, through
QEMU's monitor, which also reads the text screen; DOSBox-X, through key
events, its screen read off screenshots by the glyphs it showed first):
each key goes in once the text screen shows what it waits for.

Used by the end-to-end tests, tools/dosrun.py and the benchmark. The helper
programs (built from harness/helpers/, one .COM per source: KEYS.COM,
SCREEN.COM, ENVDUMP.COM, ARENA.COM for a session that walks the arena,
QEXIT.COM to end QEMU, STAMP.COM and CLEAR.COM for DOSBox-X, PSPCHAIN.COM,
SHELLOUT.COM, which a step's secondary shell can be started through
(Step.starters), and the probes of single tests, and the driver UMB.SYS)
come from the DOS build; every one of them goes onto the drive of a
session.
"""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from typing import List, Optional, Sequence, Tuple

PROGRAMS = ("KALVEX.COM", "QORIN.COM")
MAX_KEYS = 15  # what the BIOS keyboard buffer holds
ARENA = "ARENA.COM"
QEXIT = "QEXIT.COM"
SCREEN = "SCREEN.COM"
STAMP = "STAMP.COM"
TIMEOUT_SECONDS = 60
HARNESS = os.path.dirname(os.path.abspath(__file__))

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

    name = ""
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
    # How the console echoes Ctrl-Z when a program reads a line there.
    eof_echo = b""
    # The primary shell lies in upper memory.
    shell_high = False
    # The keys a step can have typed while it runs (Step.typed).
    typed_keys: Tuple[str, ...] = ()
    # DOS notices Ctrl-C also where a program reads a key without echo and
    # without the break check (INT 21h 07h), and ends the program there.
    ctrl_c_ends_key_reads = False
    # The helpers that dump the shell's block and the screen: those of the
    # runtime, which need an 80386; ENVDUMP8 and SCREEN8 are 8086 code.
    envdump = "ENVDUMP"
    screen = "SCREEN"
    # The batch line that clears the screen before a run.
    clear_screen = "cls"
    # Lines that a secondary shell runs first, before anything of its step.
    secondary_setup: Tuple[str, ...] = ()
    # Lines that follow each dump of an environment block.
    after_dump: Tuple[str, ...] = ()

    def exit_code_lines(self, path: str) -> List[str]:
        """Batch lines that append the exit code of the program run last to
        path."""
        return _exit_code_ladder(path)

    def check(self) -> None:
        """Raises SessionError when the machine cannot run here."""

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


class Dosbox(Machine):
    name = "dosbox"
    shell = r"Z:\COMMAND.COM"
    # /E changes nothing in DOSBox: the secondary shell's block is about what
    # its contents need.
    secondary_shell = shell
    # DOSBox's own report, which stops DOSBox at some broken chains but
    # overlooks a broken signature.
    mem = r"Z:\MEM.COM"
    primary_bytes = 1088
    defaults = (b"PATH=Z:\\", b"COMSPEC=Z:\\COMMAND.COM", b"BLASTER=A220 I7 D1 H5 T6")
    eof_echo = b"\x1a"

    def __init__(self, executable: str = "dosbox"):
        self.executable = executable

    def check(self) -> None:
        if not shutil.which(self.executable):
            raise SessionError(f"{self.executable} not found: install DOSBox (apt-get install dosbox)")

    def run(self, work, drive, batch, primary_bytes, keys=()):
        if primary_bytes > self.primary_bytes:
            raise SessionError(f"DOSBox's primary shell has {self.primary_bytes} bytes of "
                               f"environment, not {primary_bytes}")
        conf = os.path.join(work, "dosbox.conf")
        with open(conf, "w") as f:
            f.write("[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
                    f"[autoexec]\nmount c \"{drive}\"\nc:\ncall {batch}\nexit\n")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
        try:
            subprocess.run([self.executable, "-conf", conf, "-noconsole"], env=env, cwd=work,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS, check=False)
        except subprocess.TimeoutExpired:
            raise SessionError(f"DOSBox did not finish within {TIMEOUT_SECONDS} s "
                               "(a program waiting for a key?)")


class FreeDos(Machine):
    """FreeDOS from a boot floppy image, in QEMU's PC machine (or the one
    qemu_machine names). The image stays as it is: each session boots a
    copy, with the files put on and taken off by mtools. AUTOEXEC.BAT first
    keeps the screen of the boot in boot_screen, and QEXIT.COM, its last
    line, ends QEMU."""

    name = "freedos"
    shell = r"A:\COMMAND.COM"
    # FreeCOM gives a secondary shell its contents and about 256 bytes more,
    # more room than a command tail of 126 bytes can fill; /E:128 makes it
    # small, as DOSBox's is.
    secondary_shell = shell + " /E:128"
    primary_bytes = 512
    defaults = (b"PATH=.", b"COMSPEC=A:\\COMMAND.COM")
    # A longer line ends the batch with "too long" and leaves the shell at
    # its prompt.
    max_line = 254
    eof_echo = b"^Z"
    # QEMU's exit code after QEXIT.COM wrote 0 to the debug exit port.
    QEXIT_CODE = 1
    # Typed through QEMU's monitor; the keyboard's Ctrl-Break is Ctrl with
    # the Pause key.
    QEMU_KEYS = {"ctrl-c": "ctrl-c", "ctrl-break": "ctrl-pause", "n": "n"}
    typed_keys = tuple(QEMU_KEYS)

    def __init__(self, image: str, qemu: str = "qemu-system-i386", qemu_machine: str = "pc"):
        self.image = image
        # Helpers that CONFIG.SYS loads with INSTALL=, before the shell.
        self.installs: Tuple[str, ...] = ()
        self.qemu = qemu
        self.qemu_machine = qemu_machine
        self.boot_screen: List[bytes] = []  # the rows of the last boot's screen

    def check(self) -> None:
        if not os.path.isfile(self.image):
            raise SessionError(f"no FreeDOS image at {self.image}")
        for tool, package in ((self.qemu, "qemu-system-x86"), ("mcopy", "mtools")):
            if not shutil.which(tool):
                raise SessionError(f"{tool} not found: install it (apt-get install {package})")

    def batch_goes_on(self, batch):
        # FreeCOM says "Control-Break pressed." first, for Ctrl-C as well.
        question = f"Terminate batch file 'A:\\{batch}' (Yes/No/All) ? ".encode("ascii")
        return (KeyAt((question,), "n"),)

    def exit_code_lines(self, path):
        # FreeCOM knows %ERRORLEVEL%; its ladder of "if errorlevel" lines
        # gives the same codes but takes 2 s a run.
        return [f"echo %errorlevel% >> {path}"]

    def config_sys(self, primary_bytes: int) -> bytes:
        # The image's own CONFIG.SYS, with the primary shell's block as large
        # as the session needs.
        return ("SWITCHES=/N\r\nDOS=HIGH\r\nFILES=20\r\nBUFFERS=20\r\n" + self._installs()
                + f"SHELL={self.shell} /E:{primary_bytes} /MSG /P\r\n").encode("ascii")

    def _installs(self) -> str:
        # Resident programs that the kernel starts before the shell.
        return "".join(f"INSTALL=A:\\{name}\r\n" for name in self.installs)

    def run(self, work, drive, batch, primary_bytes, keys=()):
        image = os.path.join(work, "freedos.img")
        shutil.copyfile(self.image, image)
        with open(os.path.join(drive, "CONFIG.SYS"), "wb") as f:
            f.write(self.config_sys(max(primary_bytes, self.primary_bytes)))
        with open(os.path.join(drive, "AUTOEXEC.BAT"), "wb") as f:
            f.write(_batch([f"{SCREEN} > BOOT.TXT", f"call {batch}", QEXIT]))
        mtools = dict(os.environ, MTOOLS_SKIP_CHECK="1")

        def mcopy(*args):
            subprocess.run(["mcopy", "-o", "-i", image] + list(args), env=mtools, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)

        # -s: the folders of the drive too, with everything in them.
        mcopy("-s", *[os.path.join(drive, name) for name in sorted(os.listdir(drive))], "::")
        try:
            done = _qemu(
                [self.qemu, "-M", self.qemu_machine,
                 "-drive", f"file={image},if=floppy,format=raw", "-boot", "a",
                 "-display", "none", "-monitor", "none", "-serial", "none", "-parallel", "none",
                 "-nic", "none", "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"],
                work, [(k.rows, self.QEMU_KEYS[k.key]) for k in keys])
        except subprocess.TimeoutExpired:
            raise SessionError(f"FreeDOS did not finish within {TIMEOUT_SECONDS} s "
                               "(a program waiting for a key, or the batch ended early?)")
        mcopy("-n", "::*", drive)
        if done.returncode != self.QEXIT_CODE:
            raise SessionError(f"QEMU ended with exit code {done.returncode}, not by QEXIT: "
                               + done.stderr.decode(errors="replace").strip())
        self.boot_screen = _read(os.path.join(drive, "BOOT.TXT")).split(b"\r\n")[:-1]


class FreeDosHigh(FreeDos):
    """FreeDOS with the primary shell in upper memory, as FreeDOS installs
    itself: UMB.SYS gives the kernel QEMU's free upper memory for DOS=UMB,
    and SHELLHIGH= loads the shell there."""

    name = "freedoshigh"
    shell_high = True
    DRIVER = "UMB.SYS"

    def config_sys(self, primary_bytes):
        # DOS=HIGH,UMB as the installer writes it. UMB.SYS refuses the HMA,
        # so the kernel stays low and says "Can't reserve HMA area" at boot,
        # before the batch clears the screen. FreeCOM 0.82pl3 loaded with
        # SHELLHIGH= wants its own folder before the switches.
        return (f"SWITCHES=/N\r\nDEVICE=A:\\{self.DRIVER}\r\nDOS=HIGH,UMB\r\n"
                "FILES=20\r\nBUFFERS=20\r\n" + self._installs()
                + f"SHELLHIGH={self.shell} A:\\ /E:{primary_bytes} /MSG /P\r\n").encode("ascii")


class _Monitor:
    """QEMU's monitor through its QMP socket: the human monitor's commands,
    and their answers as text."""

    def __init__(self, path: str, qemu: subprocess.Popen, deadline: float):
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                self.sock.close()
                _wait_a_little(qemu, deadline)
        self.file = self.sock.makefile("rwb")
        self._answer()  # the greeting
        self._command({"execute": "qmp_capabilities"})

    def _answer(self):
        while True:
            line = self.file.readline()
            if not line:
                raise SessionError("QEMU closed its monitor")
            message = json.loads(line)
            if "event" not in message:
                return message

    def _command(self, command):
        self.file.write(json.dumps(command).encode() + b"\n")
        self.file.flush()
        answer = self._answer()
        if "error" in answer:
            raise SessionError(f"QEMU's monitor: {answer['error']}")
        return answer["return"]

    def human(self, line: str) -> str:
        return self._command({"execute": "human-monitor-command",
                              "arguments": {"command-line": line}})

    def memory(self, address: int, count: int) -> bytes:
        """count bytes of the guest's memory from address."""
        data = []
        for line in self.human(f"xp /{count}bx {address:#x}").splitlines():
            data += [int(b, 16) for b in line.split(":", 1)[1].split()]
        return bytes(data)

    def shows(self, rows: Tuple[bytes, ...]) -> bool:
        """The text screen's rows end at the cursor's row with rows, the
        cursor right behind the last (rows may end in blanks, which the
        comparison drops). Page 0; the cursor from the BIOS data area."""
        column, row = self.memory(0x450, 2)
        first = row - len(rows) + 1
        if first < 0 or column != len(rows[-1]):
            return False
        cells = self.memory(0xB8000 + first * 160, len(rows) * 160)
        shown = [cells[r * 160:(r + 1) * 160:2].rstrip(b" ") for r in range(len(rows))]
        return shown == [r.rstrip(b" ") for r in rows]


def _wait_a_little(qemu: subprocess.Popen, deadline: float, rows=()) -> None:
    """Raises SessionError when QEMU has ended or the time is up, while
    waiting for the screen to show rows."""
    waiting = f" while waiting for the screen to show {list(rows)}" if rows else ""
    if qemu.poll() is not None:
        raise SessionError(f"QEMU ended (exit code {qemu.returncode}){waiting}")
    if time.monotonic() > deadline:
        raise SessionError(f"no end within {TIMEOUT_SECONDS} s{waiting}")
    time.sleep(0.02)


def _still_shows(monitor: _Monitor, rows: Tuple[bytes, ...], qemu: subprocess.Popen,
                 deadline: float) -> bool:
    """The screen still shows rows; not once QEMU has ended, as it may after
    the last key."""
    try:
        return monitor.shows(rows)
    except (SessionError, OSError):
        qemu.wait(timeout=max(0.0, deadline - time.monotonic()))
        return False


def _qemu(command: List[str], work: str,
          keys: List[Tuple[Tuple[bytes, ...], str]]) -> subprocess.CompletedProcess:
    """Runs QEMU to its end. keys: (rows, QEMU key name) pairs, each key sent
    through the monitor once the screen shows its rows."""
    if not keys:
        return subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=TIMEOUT_SECONDS, check=False)
    # A socket's path has room for about 100 bytes: not under a kept drive.
    sockets = tempfile.TemporaryDirectory(prefix="qmp-")
    path = os.path.join(sockets.name, "qmp.sock")
    deadline = time.monotonic() + TIMEOUT_SECONDS
    with sockets, subprocess.Popen(command + ["-qmp", f"unix:{path},server=on,wait=off"],
                                   cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE) as qemu:
        try:
            monitor = _Monitor(path, qemu, deadline)
            for rows, key in keys:
                while not monitor.shows(rows):
                    _wait_a_little(qemu, deadline, rows)
                monitor.human(f"sendkey {key}")
                while _still_shows(monitor, rows, qemu, deadline):
                    _wait_a_little(qemu, deadline)
            monitor.sock.close()
            _, stderr = qemu.communicate(timeout=max(0.0, deadline - time.monotonic()))
        except BaseException:
            qemu.kill()
            raise
        return subprocess.CompletedProcess(command, qemu.returncode, None, stderr)
# Key codes of DOSBox-X's key events (those of GLFW): a letter or digit is
# its upper-case ASCII code; these are the others a test types.
ESCAPE = 256
ENTER = 257
TAB = 258
BACKSPACE = 259
LEFT_SHIFT = 340
LEFT_CTRL = 341
PAUSE = 284  # with Ctrl: Ctrl-Break
_PLAIN = {" ": 32, "'": 39, ",": 44, "-": 45, ".": 46, "/": 47, ";": 59, "=": 61, "[": 91,
          "\\": 92, "]": 93, "`": 96, "\n": ENTER, "\t": TAB, "\b": BACKSPACE, "\x1b": ESCAPE}
# The US keyboard's shifted characters, by the key they share.
_SHIFTED = dict(zip('!@#$%^&*()_+:"<>?{}|~', "1234567890-=;',./[]\\`"))


def typed(text: str) -> List[Tuple[int, ...]]:
    """The chords that type text on a US keyboard: "\n" is Enter, "\t" Tab,
    "\b" Backspace, "\x1b" Escape, and any other control character Ctrl
    and its letter ("\x03" Ctrl+C, "\x1a" Ctrl+Z)."""
    chords = []
    for c in text:
        if c.isascii() and c.isalnum():
            code = ord(c.upper())
            chords.append((LEFT_SHIFT, code) if c.isupper() else (code,))
        elif c in _PLAIN:
            chords.append((_PLAIN[c],))
        elif c in _SHIFTED:
            chords.append((LEFT_SHIFT, typed(_SHIFTED[c])[0][0]))
        elif "\x01" <= c <= "\x1a":
            chords.append(ctrl(chr(ord(c) + 0x40)))
        else:
            raise SessionError(f"{c!r} cannot be typed")
    return chords


def ctrl(letter: str) -> Tuple[int, int]:
    """Ctrl and a letter, Ctrl+C for one."""
    return (LEFT_CTRL, ord(letter.upper()))


@dataclass
class KeyEvents:
    """What DOSBox-X does once a line appears on standard output (the whole
    line; a program's output counts, redirected or not, and so does an
    ECHO): after delay_ms, save the screen as a PNG file, then type the
    chords. The events of a session wait for their lines in order."""

    after: str
    chords: Sequence[Sequence[int]] = ()
    delay_ms: int = 0
    screenshot: Optional[str] = None


class DosboxX(Machine):
    """DOSBox-X (js-dos's build of May 2025) as WebAssembly, the npm
    package emulators pinned in harness/dosboxx/, headless under Node:
    harness/dosboxx/run.js boots it with the drive's files, runs the batch,
    acts on the key events and reads every file back once the batch has
    echoed its done line.

    cputype is DOSBox-X's [cpu] cputype (8086, 80186, 286, 386, 486, ...);
    dosv its [dosv] dosv (jp: the Japanese DOS/V screen, code page 932);
    events the KeyEvents of the session, in order. Ctrl+C at Kalvex's
    prompt, typed for real (keys=b"" keeps the run at the console, and the
    events type once its hint line has appeared):

        machine = DosboxX(events=[KeyEvents("to get help, type '?'",
                                            typed("A=1\n") + [ctrl("C")])])
        run_session([Step("KALVEX.COM", keys=b"")], [], machine, programs, helpers)
    """

    name = "dosboxx"
    shell = r"Z:\COMMAND.COM"
    # Its COMMAND /C names the primary shell as parent.
    secondary_shell = shell
    # The secondary shell's block holds its contents and about 1 KiB more
    # (1029 to 1034 bytes measured), whatever /E says. Nine definitions of
    # 111 bytes leave it about 30 bytes free: the small block of DOSBox's
    # secondary shell, and of FreeCOM's with /E:128.
    secondary_setup = tuple(f"set FILL{n}=" + "x" * 104 for n in range(1, 10))
    # The shell's CLS clears through the console device, which calls the
    # video BIOS from inside DOS; a pause of the emulator in that nested call
    # now and then crashed it (RuntimeError: unreachable). CLEAR.COM calls
    # the video BIOS itself.
    clear_screen = "CLEAR"
    # The emulator collects what programs write to standard output up to a
    # line feed, and passes it on cut at the first NUL: without a line feed
    # of its own after the NUL-separated dump, the next line would be lost
    # for the key events and the done line.
    after_dump = ("echo. > NUL",)
    # DOSBox-X has no MEM of its own; ARENA.COM walks the arena.
    mem = None
    # "shell environment size" 0: the size DOSBox-X gives its shell.
    primary_bytes = 720
    defaults = (b"PATH=Z:\\;Z:\\SYSTEM;Z:\\BIN;Z:\\DOS;Z:\\4DOS;Z:\\DEBUG;Z:\\TEXTUTIL",
                b"COMSPEC=Z:\\COMMAND.COM", b"PROMPT=$P$G", b"BLASTER=A220 I7 D1 H5 P330 T6")
    eof_echo = b"\x1a"
    # Batch lines of 4000 characters ran. Exit codes come back through the
    # ladder of "if errorlevel" lines (%ERRORLEVEL% is not expanded), and
    # not from a program under COMMAND /C, as on DOSBox.
    ctrl_c_ends_key_reads = True
    # Typed as key events; the keyboard's Ctrl-Break is Ctrl with Pause.
    KEY_CHORDS = {"ctrl-c": ctrl("c"), "ctrl-break": (LEFT_CTRL, PAUSE)}
    typed_keys = tuple(KEY_CHORDS)
    # The screen is read off screenshots, by the glyphs of these characters,
    # which the session shows first; the key that ends its pause.
    GLYPHS = "".join(chr(c) for c in range(0x20, 0x7F))
    GLYPHS_FILE = "GLYPHS.TXT"
    GLYPHS_SHOWN = "DOSBOXX-GLYPHS-SHOWN"
    PACKAGE = os.path.join(HARNESS, "dosboxx")
    VERSION = "8.4.2"
    DONE = "DOSBOXX-SESSION-DONE"

    def __init__(self, node: str = "node", package: str = PACKAGE, cputype: str = "386",
                 dosv: Optional[str] = None, events: Sequence[KeyEvents] = ()):
        self.node = node
        self.package = os.path.abspath(package)
        self.cputype = cputype
        self.dosv = dosv
        self.events = list(events)

    def check(self) -> None:
        if not shutil.which(self.node):
            raise SessionError(f"{self.node} not found: install Node (apt-get install nodejs npm)")
        installed = os.path.join(self.package, "node_modules", "emulators", "package.json")
        try:
            with open(installed, encoding="utf-8") as f:
                version = json.load(f).get("version")
        except OSError:
            version = None
        if version != self.VERSION:
            raise SessionError(f"the npm package emulators {self.VERSION} is not installed in "
                               f"{self.package} (bash tools/setup.sh)")

    def config(self, batch: str, primary_bytes: int, glyphs: bool = False) -> str:
        """DOSBox-X's configuration: the machine, then an [autoexec] that
        loads STAMP.COM (a program that ends with its output redirected to a
        file crashed the emulator now and then without it), runs batch and
        echoes the done line. With glyphs, it first shows GLYPHS_FILE from
        the top left of a clear screen and waits for a key."""
        learn = (f"@{self.clear_screen}\n@type {self.GLYPHS_FILE}\n@echo {self.GLYPHS_SHOWN}\n"
                 "@pause > NUL\n" if glyphs else "")
        dosv = f"[dosv]\ndosv={self.dosv}\n" if self.dosv else ""
        # The shell's start banner, drawn through INT 29h on DOS/V, made
        # more than half of those sessions crash; elsewhere it is what
        # clears the screen without a crash.
        banner = "startbanner=false\n" if self.dosv else ""
        # A size set, even 720, also gives every COMMAND /C a block that
        # large: only a session that needs more sets one.
        size = f"shell environment size={primary_bytes}\n" \
            if primary_bytes > self.primary_bytes else ""
        return ("[sdl]\nautolock=false\n"
                f"[dosbox]\nfastbioslogo=true\n{banner}{size}"
                f"[cpu]\ncputype={self.cputype}\ncycles=max\n{dosv}"
                f"[autoexec]\n@echo off\nmount -q c .\nc:\n{STAMP}\n{learn}call {batch}\n"
                f"echo {self.DONE}\n")

    def run(self, work, drive, batch, primary_bytes, keys=()):
        events = [{"after": e.after, "chords": [list(c) for c in e.chords],
                   "delay": e.delay_ms, "screenshot": e.screenshot} for e in self.events]
        if keys:
            with open(os.path.join(drive, self.GLYPHS_FILE), "wb") as f:
                f.write(self.GLYPHS.encode("ascii") + b"\r\n")
            events.append({"after": self.GLYPHS_SHOWN, "learn": self.GLYPHS,
                           "chords": typed(" ")})
            events += [{"shows": [row.decode("latin-1") for row in k.rows],
                        "chords": [list(self.KEY_CHORDS[k.key])]} for k in keys]
        job = os.path.join(work, "dosboxx-job.json")
        with open(job, "w", encoding="utf-8") as f:
            json.dump({"drive": drive, "config": self.config(batch, primary_bytes, bool(keys)),
                       "done": self.DONE, "timeout": TIMEOUT_SECONDS, "events": events}, f)
        # With DOSBOXX_TRACE set, run.js's trace goes to standard error.
        trace = os.environ.get("DOSBOXX_TRACE")
        try:
            done = subprocess.run([self.node, os.path.join(self.package, "run.js"), job],
                                  cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=None if trace else subprocess.PIPE,
                                  timeout=TIMEOUT_SECONDS + 10, check=False)
        except subprocess.TimeoutExpired:
            raise SessionError(f"DOSBox-X did not finish within {TIMEOUT_SECONDS} s")
        if done.returncode:
            # run.js ends with one line that says what went wrong.
            lines = (done.stderr or b"").decode(errors="replace").strip().splitlines()
            raise SessionError("DOSBox-X: " + (lines[-1] if lines else
                                                f"exit code {done.returncode}"))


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


def _check_length(line: str, machine: Machine) -> None:
    if machine.max_line is not None and len(line) > machine.max_line:
        raise SessionError(f"{line[:40]!r}...: {len(line)} bytes, but the shell of {machine.name} "
                           f"runs batch lines of at most {machine.max_line}")


def _exit_code_ladder(path: str) -> List[str]:
    # "if errorlevel N" holds for codes >= N; exactly one line fires.
    lines = [f"if not errorlevel 1 echo 0 >> {path}"]
    lines += [f"if errorlevel {n} if not errorlevel {n + 1} echo {n} >> {path}" for n in range(1, 255)]
    lines.append(f"if errorlevel 255 echo 255 >> {path}")
    return lines


def _step_lines(i: int, step: Step, walk_arena: bool, machine: Machine) -> List[str]:
    """The batch lines that run step i in the shell that reads them."""
    _check_line(step.command)
    run = ("LH " if step.high and not step.secondary else "") + step.command
    if step.stdin is not None:
        run += f" < I{i}.TXT"
    if step.keys is None:
        run += f" > O{i}.TXT"
    _check_length(run, machine)
    # Under LH the dump leaves the UMB link as LH leaves it for the program,
    # so that the walks before and after the run see the same link.
    lines = _dump_lines(machine, f"B{i}.ENV", high=run.startswith("LH "))
    if walk_arena:
        lines += _walk_lines(machine, "X", "V", i)
    lines.append(machine.clear_screen)
    if step.keys is not None:
        lines.append(f"KEYS < K{i}.TXT")
    lines.append(run)
    lines += machine.exit_code_lines(f"R{i}.TXT")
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
                f.write(_batch(_dump_lines(machine, f"G{i}_{level}.ENV") + [line]
                               + _dump_lines(machine, f"H{i}_{level}.ENV")))
    return first


def _batch(lines: List[str]) -> bytes:
    return ("\r\n".join(["@echo off"] + lines) + "\r\n").encode("ascii")


def _read(path: str) -> bytes:
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        raise SessionError(f"the session left no {os.path.basename(path)}")


def _outcome(work: str, i: int, step: Step, walk_arena: bool, machine: Machine) -> Outcome:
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
        for level in range(1, len(step.starters)):
            outcome.between_before.append(read(f"G{i}_{level}.ENV"))
            outcome.between_after.append(read(f"H{i}_{level}.ENV"))
    if walk_arena:
        if machine.mem:
            outcome.mem_before, outcome.mem_after = read(f"X{i}.TXT"), read(f"Y{i}.TXT")
        outcome.arena_before, outcome.arena_after = read(f"V{i}.TXT"), read(f"W{i}.TXT")
    return outcome


def helper_programs(helpers: str) -> List[str]:
    """The .COM and .SYS files of the helpers folder: every helper the build
    made."""
    names = sorted(n for n in os.listdir(helpers) if n.upper().endswith((".COM", ".SYS")))
    if not names:
        raise SessionError(f"no helper programs in {helpers}: build the DOS programs first")
    return names


def run_session(steps: List[Step], setup: List[str], machine, programs: Optional[str],
                helpers: str, walk_arena: bool = False,
                primary_bytes: int = 0, files: Optional[str] = None) -> List[Outcome]:
    """Starts the machine once: `set` runs for each definition of setup
    (NAME= removes one), then the steps run in order. machine is a Machine,
    or the name of a DOSBox executable. programs and helpers are the
    folders of the .COM files; with programs None, no program goes onto
    the drive's root (a session that installs them elsewhere). walk_arena
    records the arena walks around every step. primary_bytes asks for at
    least that many bytes in the primary shell's block. files names a
    folder whose every file and folder goes onto the drive too, folders
    with all they hold (an unpacked release, manuals and all; a tree of
    installed packages). With DOSSESSION_KEEP naming a folder, the
    session's drive stays there for a look afterwards (as folder c, and for
    FreeDOS also the image it booted)."""
    if isinstance(machine, str):
        machine = Dosbox(machine)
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

        main = []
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
                    f.write(_batch(list(machine.secondary_setup)
                                   + _step_lines(i, step, walk_arena, machine)))
                main += _dump_lines(machine, f"P{i}.ENV")
                main.append(_starting_line(drive, i, step, machine))
                main += _dump_lines(machine, f"Q{i}.ENV") + [f"set > M{i}.TXT"]
            else:
                main += _step_lines(i, step, walk_arena, machine)
        with open(os.path.join(drive, "RUN.BAT"), "wb") as f:
            f.write(_batch(main))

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
