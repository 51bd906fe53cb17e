"""DOSBox-X (js-dos's WebAssembly build) under Node as the machine of a
session (DosboxX), driven by harness/dosboxx/run.js with the npm package
pinned beside it. It types keys while a program runs in two ways: the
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
