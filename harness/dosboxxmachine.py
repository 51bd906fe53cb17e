"""DOSBox-X (js-dos's WebAssembly build) under Node as the machine of a
session, in its IBM PC mode (DosboxX) or its NEC PC-98 mode (DosboxXPc98),
driven by harness/dosboxx/run.js with the npm package pinned beside it. It types keys while a program runs in two ways: the
session's KeyEvents, each once a line has appeared on standard output, as
chords of GLFW's key codes (typed, ctrl), which can also save the screen
as a PNG file; and the keys of a step (Step.typed), each once the screen,
read off screenshots by the glyphs it showed first, shows what it waits
for.
"""

import json
import os
import shutil
import subprocess
from dataclasses import dataclass
from typing import List, Optional, Sequence, Tuple

from sessioncore import TIMEOUT_SECONDS, Machine, SessionError

STAMP = "STAMP.COM"
HARNESS = os.path.dirname(os.path.abspath(__file__))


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
    events type once its hint line, read from texts.KALVEX, has appeared):

        hint = KALVEX["hint"].screen_lines()[0].decode("ascii")
        machine = DosboxX(events=[KeyEvents(hint, typed("A=1\n") + [ctrl("C")])])
        run_session([Step("KALVEX.COM", keys=b"")], [], machine, programs, helpers)
    """

    name = "dosboxx"
    title = "DOSBox-X"
    shell = r"Z:\COMMAND.COM"
    # Its COMMAND /C names the primary shell as parent. A secondary shell of
    # another make names itself and records the primary's Ctrl-Break and
    # critical error addresses, 072F:0128 and 072F:0110, inside the
    # primary's PSP block (MCB 072Eh; its environment's, 0700h, in front):
    # FreeCOM 0.82pl3 at PSP 0870h keeps its environment in the copy DOS
    # gave it, in front of its PSP block (0828h, 1136 bytes); MS-DOS 4.00's
    # COMMAND.COM at PSP 0870h too, behind the stale copy (its own block of
    # 160 bytes at 09D5h). The PC-98 mode alike, at other segments (the
    # primary's PSP 082Fh, FreeCOM's 096Fh).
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
    # It reports DOS 5.00; MS-DOS 4.00's COMMAND.COM runs only after
    # "ver set 4 0".
    version_command = "ver set {major} {minor}"
    # Batch lines of 4000 characters ran. Exit codes come back through the
    # ladder of "if errorlevel" lines (%ERRORLEVEL% is not expanded), and
    # not from a program under COMMAND /C, as on DOSBox.
    keys_that_end_key_reads = ("ctrl-c", "ctrl-break")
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
    # The [dosbox] line of the emulated machine; none: the IBM PC.
    DOSBOX_MACHINE = ""
    # The screen helper for a processor older than the 80386.
    screen8 = "SCREEN8"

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
                f"[dosbox]\n{self.DOSBOX_MACHINE}fastbioslogo=true\n{banner}{size}"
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
                       "done": self.DONE, "timeout": TIMEOUT_SECONDS, "events": events,
                       "rows": self.console_rows}, f)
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


# The NEC PC-98's text screen as DOSBox-X keeps it (measured, emulators
# 8.4.2): 80 by 25 words of character codes from A000:0000, and a word per
# cell of attributes from A200:0000, the attribute in its low byte (E1h:
# white; with bit 0 clear the cell is not drawn) and FFh in its high byte.
# A word whose high byte is 0 holds a one-byte character, its code in the
# low byte (5Ch, drawn as a yen sign, and the halfwidth katakana too).
# Any other word holds a double-byte character by its JIS code less 2000h:
# JIS (low byte + 20h, high byte); Shift-JIS 95h 5Ch (JIS 493Dh) reads
# 29h 3Dh. The characters of JIS rows 29h to 2Bh (Shift-JIS 85h 40h to
# 86h 9Eh) take one cell; every other double-byte character takes two, both
# holding the same word (81h 60h reads 01h 41h 01h 41h). A double-byte
# character that would begin in the last column begins the next row, the
# last column left blank. The console takes 81h-9Fh and E0h-EFh for lead
# bytes: FAh 40h stands in two cells of one-byte characters. A cell that
# nothing was written to since the screen scrolled holds 0000h, shown
# blank. The 25th row is the function keys' row.
PC98_COLUMNS = 80
PC98_ROWS = 25
PC98_CELLS = PC98_COLUMNS * PC98_ROWS


def _shift_jis(first: int, second: int) -> bytes:
    """The Shift-JIS bytes of the JIS code (first, second), each 21h to 7Eh."""
    lead = (first + 1) // 2 + (0x70 if first <= 0x5E else 0xB0)
    if first % 2:
        trail = second + (0x1F if second < 0x60 else 0x20)
    else:
        trail = second + 0x7E
    return bytes((lead, trail))


def pc98_screen_rows(dump: bytes, rows: int) -> List[bytes]:
    """The first rows of the PC-98 text screen as Shift-JIS bytes, from the
    character words and then the attribute words that SCREEN98.COM wrote:
    trailing blanks dropped, and blank rows at the bottom left out."""
    if len(dump) != 4 * PC98_CELLS:
        raise SessionError(f"SCREEN98.COM wrote {len(dump)} bytes, not {4 * PC98_CELLS}")
    words = [int.from_bytes(dump[at:at + 2], "little") for at in range(0, len(dump), 2)]
    codes, attributes = words[:PC98_CELLS], words[PC98_CELLS:]
    shown = []
    for r in range(rows):
        row = b""
        c = 0
        while c < PC98_COLUMNS:
            cell = r * PC98_COLUMNS + c
            code = codes[cell]
            low, high = code & 0xFF, code >> 8
            if high == 0:
                width, character = 1, bytes((low or 0x20,))
            else:
                width = 1 if 0x09 <= low <= 0x0B else 2
                if width == 2 and (c + 1 == PC98_COLUMNS or codes[cell + 1] != code):
                    raise SessionError(f"the PC-98 screen holds half a double-byte character "
                                       f"({code:04X}h) in row {r}, column {c}")
                character = _shift_jis(low + 0x20, high)
            hidden = not attributes[cell] & 1
            row += b" " * width if hidden else character
            c += width
        shown.append(row.rstrip(b" "))
    while shown and not shown[-1]:
        shown.pop()
    return shown


class DosboxXPc98(DosboxX):
    """DOSBox-X in its NEC PC-98 mode ([dosbox] machine=pc98): its own DOS
    (5.00, the same arena as in the IBM PC mode) on the PC-98's text screen,
    80 by 25 with the function keys' row at the bottom, and its BIOS. The
    screen is read from its text memory (SCREEN98.COM, pc98_screen_rows),
    and keys are queued in the PC-98 BIOS's buffer (KEYS98.COM). Key events
    type the same characters as in the IBM PC mode: DOSBox-X gives the
    host's keys to the PC-98 keyboard by the characters they type."""

    name = "pc98"
    title = "DOSBox-X, PC-98"
    DOSBOX_MACHINE = "machine=pc98\n"
    # Its Sound Blaster is set up as on a PC-98.
    defaults = DosboxX.defaults[:-1] + (b"BLASTER=Ad2 I5 D3 H3 T6",)
    screen = "SCREEN98"
    # SCREEN98.COM is 8086 code.
    screen8 = "SCREEN98"
    keys = "KEYS98"
    # The PC-98 has no video BIOS at INT 10h for CLEAR.COM; the shell's CLS
    # clears the console's rows and leaves the function keys' row.
    clear_screen = "cls"
    # The function keys' row is no console's.
    console_rows = PC98_ROWS - 1
    # Unlike the IBM PC mode's, its DOS takes a Ctrl-C for a plain key where
    # a program reads one without the break check (INT 21h 07h).
    keys_that_end_key_reads = ()
    # Ctrl with Pause ends nothing there (nor Pause alone): Ctrl-C is the one
    # break key it types.
    KEY_CHORDS = {"ctrl-c": ctrl("c")}
    typed_keys = tuple(KEY_CHORDS)

    def screen_rows(self, dump):
        return pc98_screen_rows(dump, self.console_rows)
