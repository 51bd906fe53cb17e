"""The machine layers of the end-to-end tests, in the order test.sh reports
them. A machine's name is the ctest label of its layer and its name for
tools/dosrun.sh --machine; its title names it in test.sh's summary. A new
layer is one line of LAYERS.

    python3 harness/machines.py    prints each layer's name and title,
                                   a tab between them
"""

import sys
from dataclasses import dataclass

from dosboxmachine import Dosbox
from dosboxxmachine import DosboxX, DosboxXPc98
from freedosmachines import FreeDos, FreeDos2046, FreeDos2046High, FreeDosHigh
from msdosmachine import MsDos4
from qemumachine import QemuKernel
from sessioncore import Machine

LAYERS = [
    Dosbox,
    FreeDos,
    FreeDosHigh,
    FreeDos2046,
    FreeDos2046High,
    MsDos4,
    DosboxX,
    DosboxXPc98,
]
NAMES = [layer.name for layer in LAYERS]
# Every kernel booted in QEMU, for a group that needs a real kernel (or
# keys typed through QEMU's monitor).
QEMU_KERNELS = [layer.name for layer in LAYERS if issubclass(layer, QemuKernel)]


@dataclass
class Tools:
    """The programs the machines run on: paths, or names on the PATH."""

    dosbox: str = "dosbox"
    qemu: str = "qemu-system-i386"
    node: str = "node"
    dosboxx: str = DosboxX.PACKAGE  # the folder of DOSBox-X's npm package


def machine(name: str, tools: Tools = Tools()) -> Machine:
    """The machine of the layer name, on tools."""
    layer = LAYERS[NAMES.index(name)]
    if issubclass(layer, QemuKernel):
        return layer(tools.qemu)
    if issubclass(layer, DosboxX):
        return layer(tools.node, tools.dosboxx)
    return layer(tools.dosbox)


if __name__ == "__main__":
    for layer in LAYERS:
        print(f"{layer.name}\t{layer.title}")
    sys.exit(0)
