"""MS-DOS 4.00 booted in QEMU (MsDos4), built from its published source,
with its own COMMAND.COM. The facts measured on it stand beside the
fields they set.
"""

import os

from sessioncore import KeyAt, SessionError
from qemumachine import QemuKernel

# The exit codes that one line of exit_code_lines tries in a FOR loop: its
# line stays well within the 127 bytes the shell reads.
_CODES_PER_LINE = 12


class MsDos4(QemuKernel):
    """MS-DOS 4.00, the primary shell low: it has no upper memory (no
    DOS=UMB, no LH; INT 21h 5802h and 5803h set CF)."""

    name = "msdos4"
    title = "MS-DOS 4.00"
    kernel = "MS-DOS 4.00"
    image_file = "msdos400-boot-1440k.img"
    image_copy = "msdos4.img"
    shell = r"A:\COMMAND.COM"
    # A secondary shell names itself, its own (PSP 10CDh, the first block
    # it owns the stale copy of the environment it was given) as FreeCOM
    # 0.82pl3 does (PSP 10CDh, its environment moved to the top of memory,
    # 9FACh); both record the primary's Ctrl-Break and critical error
    # addresses, 0F38:0156 and 0F38:05BF, which lie in the primary's block.
    secondary_shell = shell
    primary_bytes = 512
    # The block starts with an empty PATH; the bytes after the list's end
    # are whatever the memory held before (texts of COMMAND.COM).
    defaults = (b"PATH=", b"COMSPEC=A:\\COMMAND.COM")
    eof_echo = b"^Z"
    # A longer batch line is cut there without a word: its redirection too.
    max_line = 127
    # `set` shows the first 128 bytes of a longer definition.
    set_width = 128

    loads_high = False
    # Its primary shell records its own handlers at PSP:0Eh and 12h: those
    # of a resident program that INSTALL= loaded before are not kept.
    primary_records_own_handlers = True
    # At a key read without the break check Ctrl-Break is read as any key,
    # as Ctrl-C is: the program goes on.
    keys_that_end_key_reads = ()

    def reporting(self, version):
        return self if version == "4.00" else super().reporting(version)

    def batch_goes_on(self, batch):
        # The shell asks after "^C", the cursor right behind the question
        # mark.
        return (KeyAt((b"Terminate batch job (Y/N)?",), "n"),)

    def config_sys(self, primary_bytes):
        # The image has no CONFIG.SYS and no AUTOEXEC.BAT (without one the
        # shell asks for the date at boot; the session always writes one).
        # /E: is the block's size in bytes.
        return ("FILES=20\r\nBUFFERS=20\r\n" + self._installs()
                + f"SHELL={self.shell} A:\\ /E:{primary_bytes} /P\r\n").encode("ascii")

    def exit_code_lines(self, step):
        # This shell has no %ERRORLEVEL%, and a ladder of 256 "if errorlevel"
        # lines takes 3 s a run. A FOR loop runs "if errorlevel" for many
        # codes in one line, but output redirected there reaches its file
        # only in the loop's first round: so each code that holds makes a
        # folder of that number in R<step>, which needs no redirection. A
        # line past the first runs only when its first code holds.
        lines = [f"md R{step}"]
        for first in range(0, 256, _CODES_PER_LINE):
            codes = " ".join(str(n) for n in range(first, min(first + _CODES_PER_LINE, 256)))
            loop = f"for %%n in ({codes}) do if errorlevel %%n md R{step}\\%%n"
            lines.append(loop if first == 0 else f"if errorlevel {first} {loop}")
        return lines

    def exit_code(self, drive, step):
        # "if errorlevel N" holds for every N up to the code: the folders
        # are 0 to the code.
        try:
            made = sorted(int(name) for name in os.listdir(os.path.join(drive, f"R{step}")))
        except (OSError, ValueError):
            raise SessionError(f"step {step}: no exit code recorded")
        if not made or made != list(range(len(made))):
            raise SessionError(f"step {step}: exit code folders {made}")
        return made[-1]
