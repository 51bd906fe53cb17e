"""FreeDOS booted in QEMU, with FreeCOM as its shell: kernel 2040 with
FreeCOM 0.82pl3 (FreeDos) and kernel 2046 with FreeCOM 0.87 (FreeDos2046),
each with the primary shell low or, as FreeDOS installs itself, loaded
into upper memory (the classes ending in High). The facts measured on
each stand beside the fields they set.
"""

import copy

from sessioncore import KeyAt
from qemumachine import QemuKernel


class FreeDos(QemuKernel):
    """FreeDOS 2040 with FreeCOM 0.82pl3, the primary shell low."""

    name = "freedos"
    title = "FreeDOS 2040"
    kernel = "FreeDOS 2040"
    image_file = "freedos-boot-1440k.img"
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
    # FreeCOM 0.82pl3 refuses a longer tail ("Line too long.  Can not
    # execute command.") and runs nothing; the blank in front of a
    # redirection counts, so a tail of 125 bytes and "> F" is refused too.
    max_tail = 125
    # Its LH keeps no exit code of the program: the shell's stays as it was
    # (one other than 0 it shows as "Undefined error N.").
    lh_keeps_exit_code = False
    eof_echo = b"^Z"
    # The DOS version the kernel reports (VERSION= of CONFIG.SYS); None for
    # its own. MS-DOS 4.00's COMMAND.COM runs only where it reports 4.00
    # ("Incorrect DOS version"). As a secondary shell it names itself, and
    # its first block is the stale copy of the environment it was given
    # (in front of its PSP block of 164h paragraphs), its own of 160 bytes
    # behind it; its Ctrl-Break and critical error addresses lie in
    # FreeCOM's block (CD20:0678 and CD20:0247 with the shell high on
    # 2040, CD13:0642 and CD23:00C4 on 2046).
    reported_version = None

    def batch_goes_on(self, batch):
        # FreeCOM says "Control-Break pressed." first, for Ctrl-C as well.
        question = f"Terminate batch file 'A:\\{batch}' (Yes/No/All) ? ".encode("ascii")
        return (KeyAt((question,), "n"),)

    def exit_code_lines(self, step):
        # FreeCOM knows %ERRORLEVEL%; its ladder of "if errorlevel" lines
        # gives the same codes but takes 2 s a run.
        return [f"echo %errorlevel% >> R{step}.TXT"]

    def config_sys(self, primary_bytes):
        # The image's own CONFIG.SYS, with the primary shell's block as large
        # as the session needs.
        version = f"VERSION={self.reported_version}\r\n" if self.reported_version else ""
        return ("SWITCHES=/N\r\n" + "".join(line + "\r\n" for line in self.memory_lines())
                + version + "FILES=20\r\nBUFFERS=20\r\n" + self._installs()
                + self.shell_line(primary_bytes) + "\r\n").encode("ascii")

    def reporting(self, version):
        machine = copy.copy(self)
        machine.reported_version = version
        return machine

    def memory_lines(self):
        """The lines of CONFIG.SYS that set up memory."""
        return ["DOS=HIGH"]

    def shell_line(self, primary_bytes):
        return f"SHELL={self.shell} /E:{primary_bytes} /MSG /P"


class ShellHigh:
    """The primary shell in upper memory from HimemX and Jemm386, as
    FreeDOS installs itself: DOS=HIGH,UMB and SHELLHIGH=, which wants the
    shell's own folder before the switches. NOEMS is needed on QEMU: with
    the EMS page frame the largest upper block is too small for FreeCOM,
    and SHELLHIGH= leaves it low."""

    shell_high = True
    drivers = ("HIMEMX.EXE", "JEMM386.EXE")

    def memory_lines(self):
        return ["DOS=HIGH,UMB", r"DEVICE=A:\HIMEMX.EXE",
                r"DEVICE=A:\JEMM386.EXE NOEMS X=TEST I=TEST NOVME NOINVLPG"]

    def shell_line(self, primary_bytes):
        return f"SHELLHIGH={self.shell} A:\\ /E:{primary_bytes} /MSG /P"


class FreeDosHigh(ShellHigh, FreeDos):
    """FreeDOS 2040, the primary shell in upper memory."""

    name = "freedoshigh"
    title = "FreeDOS 2040, shell high"


class FreeDos2046(FreeDos):
    """FreeDOS 2046 with FreeCOM 0.87, the primary shell low."""

    name = "freedos2046"
    title = "FreeDOS 2046"
    kernel = "FreeDOS 2046"
    image_file = "freedos2046-boot-1440k.img"
    image_copy = "freedos2046.img"
    # FreeCOM 0.87's LH sets the UMB link back to what it found, and passes
    # the program's exit code on.
    lh_leaves_link_on = False
    lh_keeps_exit_code = True
    # It cuts a longer tail, as DOSBox does.
    max_tail = 126


class FreeDos2046High(ShellHigh, FreeDos2046):
    """FreeDOS 2046, the shell in upper memory from HimemX and Jemm386."""

    name = "freedos2046high"
    title = "FreeDOS 2046, shell high"
