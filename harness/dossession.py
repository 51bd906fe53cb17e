"""Runs DOS command lines on a DOS machine and collects what they left:
standard output, the text screen (where the error stream lands), the exit
code, and the shell's environment block before and after each run. The
machine is a headless DOSBox (Dosbox), a DOS kernel booted from a floppy
image in QEMU (FreeDOS 2040 or 2046 with the primary shell low or in upper
memory: FreeDos, FreeDosHigh, FreeDos2046, FreeDos2046High; MS-DOS 4.00:
MsDos4), or DOSBox-X under Node (DosboxX, which can also type keys and
take screenshots at given moments, and DosboxXPc98, its NEC PC-98 mode);
all run the same batch lines.

Used by the end-to-end tests, tools/dosrun.py and the benchmark, which
import every name from here. The code lies in a module per part:

    sessioncore      what every machine shares: Step, KeyAt, Outcome,
                     SessionError, the Machine base, the batch lines and
                     their checks (run_line), run_session, definitions and
                     listing, helper_programs
    dosboxmachine    DOSBox
    qemumachine      what the kernels booted in QEMU share (QemuKernel),
                     with the QMP monitor that types keys and reads the
                     screen
    freedosmachines  FreeDOS, a subclass of QemuKernel per layout
    msdosmachine     MS-DOS 4.00
    dosboxxmachine   DOSBox-X under Node, its key events and key codes, its
                     PC-98 mode and the reading of the PC-98's text screen

This module only gathers their names; machines.py lists the machine
layers of the tests. The machines build on the core, so a core that also
gathered the machines would import in a cycle with them; kept apart, each
module imports alone, and a new machine is a line here.
"""

from dosboxmachine import Dosbox
from dosboxxmachine import (BACKSPACE, ENTER, ESCAPE, HARNESS, LEFT_CTRL, LEFT_SHIFT, PAUSE,
                            STAMP, TAB, DosboxX, DosboxXPc98, KeyEvents, ctrl,
                            pc98_screen_rows, typed)
from freedosmachines import FreeDos, FreeDos2046, FreeDos2046High, FreeDosHigh
from msdosmachine import MsDos4
from qemumachine import IMAGES, QEXIT, SCREEN, QemuKernel
from sessioncore import (ARENA, MAX_KEYS, NO_RUN, PROGRAMS, RESERVED, TIMEOUT_SECONDS, KeyAt,
                         Machine, Outcome, SessionError, Step, definitions, helper_programs,
                         listing, run_line, run_session)

__all__ = [
    "ARENA", "MAX_KEYS", "NO_RUN", "PROGRAMS", "RESERVED", "TIMEOUT_SECONDS", "KeyAt", "Machine",
    "Outcome", "SessionError", "Step", "definitions", "helper_programs", "listing", "run_line",
    "run_session",
    "Dosbox",
    "IMAGES", "QEXIT", "SCREEN", "QemuKernel",
    "FreeDos", "FreeDos2046", "FreeDos2046High", "FreeDosHigh",
    "MsDos4",
    "BACKSPACE", "ENTER", "ESCAPE", "HARNESS", "LEFT_CTRL", "LEFT_SHIFT", "PAUSE", "STAMP",
    "TAB", "DosboxX", "DosboxXPc98", "KeyEvents", "ctrl", "pc98_screen_rows", "typed",
]
