"""DOS kernels booted from a floppy image in QEMU (QemuKernel), the images
and drivers from harness/images. Keys typed while a step runs go in
through QEMU's monitor, its QMP socket, which also reads the text screen:
each key once the screen shows what it waits for.

Each kernel image is a subclass of QemuKernel in a module of its own
(freedosmachines, msdosmachine): its name, its image and the drivers that
go onto it, its shell and the block the shell starts with, its CONFIG.SYS
(config_sys), the lines that record an exit code where the shell knows
more than "if errorlevel" (exit_code_lines), and the keys that answer its
shell when a typed key ends a program of a batch (batch_goes_on).
"""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
from typing import List, Optional, Tuple

from sessioncore import TIMEOUT_SECONDS, Machine, SessionError, batch_bytes, read_left

QEXIT = "QEXIT.COM"
SCREEN = "SCREEN.COM"
# The boot floppies and drivers, each with its origin, licence and SHA-256
# in the folder's README.md.
IMAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")


class QemuKernel(Machine):
    """A DOS kernel from a boot floppy image, in QEMU's PC machine (or the
    one qemu_machine names). The image stays as it is: each session boots a
    copy, with the files put on and taken off by mtools. AUTOEXEC.BAT first
    keeps the screen of the boot in boot_screen, and QEXIT.COM, its last
    line, ends QEMU."""

    # The kernel as messages name it, its boot floppy in IMAGES, and the
    # copy of the image that a session boots (kept with the drive under
    # DOSSESSION_KEEP).
    kernel = ""
    image_file = ""
    image_copy = ""
    # Files of IMAGES that go onto the image's root beside the session's
    # own (drivers that CONFIG.SYS loads).
    drivers: Tuple[str, ...] = ()
    # QEMU's exit code after QEXIT.COM wrote 0 to the debug exit port.
    QEXIT_CODE = 1
    # Typed through QEMU's monitor; the keyboard's Ctrl-Break is Ctrl with
    # the Pause key.
    QEMU_KEYS = {"ctrl-c": "ctrl-c", "ctrl-break": "ctrl-pause", "n": "n"}
    typed_keys = tuple(QEMU_KEYS)

    def __init__(self, qemu: str = "qemu-system-i386", qemu_machine: str = "pc",
                 image: Optional[str] = None):
        self.image = image or os.path.join(IMAGES, self.image_file)
        # Helpers that CONFIG.SYS loads with INSTALL=, before the shell.
        self.installs: Tuple[str, ...] = ()
        self.qemu = qemu
        self.qemu_machine = qemu_machine
        self.boot_screen: List[bytes] = []  # the rows of the last boot's screen

    def check(self) -> None:
        if not os.path.isfile(self.image):
            raise SessionError(f"no {self.kernel} image at {self.image}")
        for driver in self.drivers:
            if not os.path.isfile(os.path.join(IMAGES, driver)):
                raise SessionError(f"no {driver} in {IMAGES}")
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
        mcopy("-s", *[os.path.join(drive, name) for name in sorted(os.listdir(drive))],
              *[os.path.join(IMAGES, name) for name in self.drivers], "::")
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
        mcopy("-s", "-n", "::*", drive)
        if done.returncode != self.QEXIT_CODE:
            raise SessionError(f"QEMU ended with exit code {done.returncode}, not by QEXIT: "
                               + done.stderr.decode(errors="replace").strip())
        self.boot_screen = read_left(os.path.join(drive, "BOOT.TXT")).split(b"\r\n")[:-1]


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
