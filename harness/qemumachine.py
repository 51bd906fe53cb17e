"""DOS kernels booted from a floppy image in QEMU (QemuKernel): FreeDOS,
with the primary shell low (FreeDos) or in upper memory (FreeDosHigh).
Keys typed while a step runs go in through QEMU's monitor, its QMP
socket, which also reads the text screen: each key once the screen shows
what it waits for.

Another kernel image is a subclass of QemuKernel, or of FreeDos for
another FreeDOS: its name, its shell and the block the shell starts with,
its CONFIG.SYS (config_sys), the lines that record an exit code where the
shell knows more than "if errorlevel" (exit_code_lines), and the keys that
answer its shell when a typed key ends a program of a batch
(batch_goes_on).
"""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
from typing import List, Tuple

from sessioncore import TIMEOUT_SECONDS, KeyAt, Machine, SessionError, batch_bytes, read_left

QEXIT = "QEXIT.COM"
SCREEN = "SCREEN.COM"


class QemuKernel(Machine):
    """A DOS kernel from a boot floppy image, in QEMU's PC machine (or the
    one qemu_machine names). The image stays as it is: each session boots a
    copy, with the files put on and taken off by mtools. AUTOEXEC.BAT first
    keeps the screen of the boot in boot_screen, and QEXIT.COM, its last
    line, ends QEMU."""

    # The kernel as messages name it, and the copy of its image that a
    # session boots (kept with the drive under DOSSESSION_KEEP).
    kernel = ""
    image_copy = ""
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
            raise SessionError(f"no {self.kernel} image at {self.image}")
        for tool, package in ((self.qemu, "qemu-system-x86"), ("mcopy", "mtools")):
            if not shutil.which(tool):
                raise SessionError(f"{tool} not found: install it (apt-get install {package})")

    def config_sys(self, primary_bytes: int) -> bytes:
        """The CONFIG.SYS the kernel boots with, the primary shell's block
        primary_bytes large."""
        raise NotImplementedError

    def _installs(self) -> str:
        # Resident programs that the kernel starts before the shell.
        return "".join(f"INSTALL=A:\\{name}\r\n" for name in self.installs)

    def run(self, work, drive, batch, primary_bytes, keys=()):
        image = os.path.join(work, self.image_copy)
        shutil.copyfile(self.image, image)
        with open(os.path.join(drive, "CONFIG.SYS"), "wb") as f:
            f.write(self.config_sys(max(primary_bytes, self.primary_bytes)))
        with open(os.path.join(drive, "AUTOEXEC.BAT"), "wb") as f:
            f.write(batch_bytes([f"{SCREEN} > BOOT.TXT", f"call {batch}", QEXIT]))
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
            raise SessionError(f"{self.kernel} did not finish within {TIMEOUT_SECONDS} s "
                               "(a program waiting for a key, or the batch ended early?)")
        mcopy("-n", "::*", drive)
        if done.returncode != self.QEXIT_CODE:
            raise SessionError(f"QEMU ended with exit code {done.returncode}, not by QEXIT: "
                               + done.stderr.decode(errors="replace").strip())
        self.boot_screen = read_left(os.path.join(drive, "BOOT.TXT")).split(b"\r\n")[:-1]


class FreeDos(QemuKernel):
    """FreeDOS with FreeCOM as its shell, the primary shell low."""

    name = "freedos"
    kernel = "FreeDOS"
    image_copy = "freedos.img"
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
