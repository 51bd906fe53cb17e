"""A headless DOSBox as the machine of a session (Dosbox): the session's
drive is a folder of the host mounted as C:, the batch is called from
DOSBox's [autoexec], and its exit ends DOSBox. The shell and MEM are
DOSBox's own, on drive Z:. DOSBox types no keys while a program runs.
"""

import os
import shutil
import subprocess

from sessioncore import TIMEOUT_SECONDS, Machine, SessionError


class Dosbox(Machine):
    name = "dosbox"
    title = "DOSBox 0.74"
    shell = r"Z:\COMMAND.COM"
    # /E changes nothing in DOSBox: the secondary shell's block is about what
    # its contents need. It names the primary as its parent (PSP 0194h, its
    # Ctrl-Break and critical error addresses 0118:0000 and 0118:0110, those
    # of the primary). A secondary shell of another make names itself
    # instead and records the same addresses, which lie in the primary's
    # PSP block (MCB 0117h, 12h paragraphs), in front of the first MCB that
    # DOS names (016Fh): FreeCOM 0.82pl3 (PSP 0194h, its environment moved
    # into upper memory, 0DFEAh) and MS-DOS 4.00's COMMAND.COM (PSP 0194h,
    # its first block the stale copy of the environment it was given,
    # 0187h, its own block of 160 bytes at 02F9h).
    secondary_shell = shell
    # DOSBox's own report, which stops DOSBox at some broken chains but
    # overlooks a broken signature.
    mem = r"Z:\MEM.COM"
    primary_bytes = 1088
    defaults = (b"PATH=Z:\\", b"COMSPEC=Z:\\COMMAND.COM", b"BLASTER=A220 I7 D1 H5 T6")
    eof_echo = b"\x1a"
    # It reports DOS 5.00; MS-DOS 4.00's COMMAND.COM runs only after
    # "ver set 4 0".
    version_command = "ver set {major} {minor}"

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
