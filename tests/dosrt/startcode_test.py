"""The first instructions of both programs and of every helper built on the
runtime, which share its startup code, run on a model of the 8086, the
80186, the 80286 in real mode and the 80386: a small
interpreter of the 8086 instructions alone, whose processors differ only in
the FLAGS bits 12-15 that POPF can change. An instruction the 8086 does not
have (a 32-bit operand prefix, a 286 opcode) stops the model.

On the older processors the program must write its one line to handle 2
and end with its exit code, writing no memory but its stack; on the 80386
it must reach its first 32-bit instruction having made no DOS call, its
stack and its system flags (interrupts, IOPL, NT) as they came.

    startcode_test.py DOS_DIR    (the build's dos/ folder, with helpers/)
"""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from texts import KALVEX, QORIN  # noqa: E402

DOS_DIR = "."
REFUSAL = KALVEX["old-processor"]
ENTRY_SP = 0xFFFE  # DOS leaves a zero word at the top of a .COM's segment
ENTRY_FLAGS = 0x0202  # interrupts enabled
STEPS = 200  # far more than the test takes

# POPF on each processor: (bits forced to 1, bits forced to 0) of bits 12-15.
PROCESSORS = {
    "8086": (0xF000, 0),
    "80186": (0xF000, 0),
    "80286": (0, 0xF000),
    "80386": (0, 0x8000),
}

CF, PF, ZF, SF, OF = 0x0001, 0x0004, 0x0040, 0x0080, 0x0800
SYSTEM_FLAGS = 0x7300  # NT, IOPL, IF, TF


class Stop(Exception):
    pass


class Model:
    """An 8086 running a .COM image in one 64 KiB segment (CS = DS = SS)."""

    def __init__(self, image: bytes, processor: str):
        self.memory = bytearray(0x10000)
        self.memory[0x100:0x100 + len(image)] = image
        self.regs = [0] * 8  # AX CX DX BX SP BP SI DI
        self.regs[4] = ENTRY_SP
        self.ip = 0x100
        self.forced_on, self.forced_off = PROCESSORS[processor]
        self.flags = self.loaded_flags(ENTRY_FLAGS)
        self.writes = set()  # addresses written
        self.output = []  # (handle, bytes) of INT 21h AH=40h
        self.exit_code = None

    def loaded_flags(self, value: int) -> int:
        return ((value | self.forced_on) & ~self.forced_off & 0xFFD7) | 0x0002

    # --- registers and memory
    def reg8(self, i: int) -> int:
        return (self.regs[i & 3] >> (8 if i & 4 else 0)) & 0xFF

    def set_reg8(self, i: int, value: int) -> None:
        shift = 8 if i & 4 else 0
        self.regs[i & 3] = (self.regs[i & 3] & ~(0xFF << shift)) | ((value & 0xFF) << shift)

    def fetch(self) -> int:
        byte = self.memory[self.ip]
        self.ip = (self.ip + 1) & 0xFFFF
        return byte

    def fetch_word(self) -> int:
        return self.fetch() | self.fetch() << 8

    def push(self, value: int) -> None:
        self.regs[4] = (self.regs[4] - 2) & 0xFFFF
        sp = self.regs[4]
        self.memory[sp], self.memory[sp + 1] = value & 0xFF, value >> 8
        self.writes.update((sp, sp + 1))

    def pop(self) -> int:
        sp = self.regs[4]
        self.regs[4] = (sp + 2) & 0xFFFF
        return self.memory[sp] | self.memory[sp + 1] << 8

    # --- arithmetic on bytes: the flags the conditional jumps read
    def set_flags8(self, result: int, carry: bool, overflow: bool) -> None:
        r = result & 0xFF
        f = self.flags & ~(CF | PF | ZF | SF | OF)
        f |= CF if carry else 0
        f |= PF if bin(r).count("1") % 2 == 0 else 0
        f |= ZF if r == 0 else 0
        f |= SF if r & 0x80 else 0
        f |= OF if overflow else 0
        self.flags = f

    def alu8(self, operation: int, a: int, b: int) -> int:
        """80h /operation: add, or, -, -, and, sub, xor, cmp."""
        if operation in (0, 5, 7):
            result = a + b if operation == 0 else a - b
            sign = (a ^ result) & ((b if operation == 0 else ~b) ^ result) & 0x80
            self.set_flags8(result, result > 0xFF or result < 0, bool(sign))
            return a if operation == 7 else result & 0xFF
        if operation in (1, 4, 6):
            result = a | b if operation == 1 else a & b if operation == 4 else a ^ b
            self.set_flags8(result, False, False)
            return result
        raise Stop(f"80h /{operation} is not modelled")

    def condition(self, code: int) -> bool:
        f = self.flags
        cf, zf, sf, of, pf = (bool(f & x) for x in (CF, ZF, SF, OF, PF))
        tests = [of, cf, zf, cf or zf, sf, pf, sf != of, zf or sf != of]
        return tests[code >> 1] != bool(code & 1)

    def register_operand(self) -> int:
        modrm = self.fetch()
        if modrm >> 6 != 3:
            raise Stop("an operand in memory is not modelled")
        return modrm

    def int21(self) -> None:
        ah = self.regs[0] >> 8
        if ah == 0x40:
            dx, cx = self.regs[2], self.regs[1]
            self.output.append((self.regs[3], bytes(self.memory[dx:dx + cx])))
            self.regs[0] = cx
            self.flags &= ~CF
        elif ah == 0x4C:
            self.exit_code = self.regs[0] & 0xFF
            raise Stop("exit")
        else:
            raise Stop(f"INT 21h AH={ah:02X}h is not modelled")

    def step(self) -> None:
        at = self.ip
        op = self.fetch()
        if op == 0x9C:
            self.push(self.flags)
        elif op == 0x9D:
            self.flags = self.loaded_flags(self.pop())
        elif 0x50 <= op <= 0x57:
            self.push(self.regs[op - 0x50])
        elif 0x58 <= op <= 0x5F:
            self.regs[op - 0x58] = self.pop()
        elif 0xB0 <= op <= 0xB7:
            self.set_reg8(op - 0xB0, self.fetch())
        elif 0xB8 <= op <= 0xBF:
            self.regs[op - 0xB8] = self.fetch_word()
        elif op == 0x80:
            modrm = self.register_operand()
            r = modrm & 7
            self.set_reg8(r, self.alu8((modrm >> 3) & 7, self.reg8(r), self.fetch()))
        elif op == 0xFE:
            modrm = self.register_operand()
            r, delta = modrm & 7, 1 if (modrm >> 3) & 7 == 0 else -1
            carry = self.flags & CF
            self.set_reg8(r, self.alu8(0 if delta > 0 else 5, self.reg8(r), 1))
            self.flags = (self.flags & ~CF) | carry  # INC and DEC keep CF
        elif 0x70 <= op <= 0x7F or op == 0xEB:
            offset = self.fetch()
            if op == 0xEB or self.condition(op - 0x70):
                self.ip = (self.ip + offset - (0x100 if offset & 0x80 else 0)) & 0xFFFF
        elif op == 0xFC:
            self.flags &= ~0x0400
        elif op == 0xCD:
            if self.fetch() != 0x21:
                raise Stop("only INT 21h is modelled")
            self.int21()
        else:
            self.ip = at
            raise Stop(f"{op:02X}h at {at:04X}h is no 8086 instruction of this model")

    def run(self) -> str:
        for _ in range(STEPS):
            try:
                self.step()
            except Stop as stop:
                return str(stop)
        return f"no end after {STEPS} instructions"


def com_files():
    """Both programs and the helpers built on the runtime, those of C++
    sources (a helper in assembly has a start of its own)."""
    helpers = os.path.join(HERE, "..", "..", "harness", "helpers")
    built = sorted(n[:-4].upper() + ".COM" for n in os.listdir(helpers) if n.endswith(".cpp"))
    return ([os.path.join(DOS_DIR, name) for name in (KALVEX.file, QORIN.file)]
            + [os.path.join(DOS_DIR, "helpers", name) for name in built])


def load(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()


# The addresses of the stack a run may use: below its start.
STACK = set(range(ENTRY_SP - 2 * STEPS, ENTRY_SP))


class StartCode(unittest.TestCase):
    def test_the_programs_share_the_one_refusal(self):
        self.assertEqual(KALVEX["old-processor"].dos(), QORIN["old-processor"].dos())
        self.assertEqual(KALVEX["old-processor"].exit, QORIN["old-processor"].exit)

    def test_an_older_processor_gets_the_line_and_the_exit_code(self):
        for path in com_files():
            for processor in ("8086", "80186", "80286"):
                with self.subTest(os.path.basename(path), processor=processor):
                    model = Model(load(path), processor)
                    self.assertEqual(model.run(), "exit")
                    self.assertEqual(model.output, [(2, REFUSAL.dos())])
                    self.assertEqual(model.exit_code, int(REFUSAL.exit))
                    self.assertLessEqual(model.writes, STACK)

    def test_an_80386_goes_on_to_the_program_untouched(self):
        for path in com_files():
            with self.subTest(os.path.basename(path)):
                model = Model(load(path), "80386")
                stopped = model.run()
                # The first instruction past the test uses a 32-bit operand.
                self.assertEqual(model.memory[model.ip], 0x66, stopped)
                self.assertEqual(model.output, [])
                self.assertEqual(model.regs[4], ENTRY_SP)
                # IOPL, NT, IF and TF as they came; the status flags are
                # the test's.
                self.assertEqual(model.flags & SYSTEM_FLAGS,
                                 model.loaded_flags(ENTRY_FLAGS) & SYSTEM_FLAGS)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[-1], file=sys.stderr)
        sys.exit(2)
    DOS_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
