#!/usr/bin/env python3
"""Size and cost of KALVEX.COM and QORIN.COM, measured in one run:

- the size of each .COM file, and of its code, data and bss (from the .elf
  the image was copied out of);
- the cost of a run in DOSBox: one session times 200 runs of each program
  and of EMPTY.COM, which only exits, with DOS's clock (CLOCK.COM); each
  program's runs once with LANG unset and once with LANG=EN and the English
  catalogues beside the programs, which each run then reads;
- how the cost of the operations on an environment block grows with the
  block: instruction counts (callgrind) of opcost on blocks of 1, 4 and
  32 KiB, as ratios to the 1 KiB count.

    bench.py [--build DIR] [--dosbox dosbox] [--valgrind valgrind]

DIR is a build tree with the DOS programs, CLOCK.COM, EMPTY.COM, the
DOSBox helpers and opcost built (tools/bench.sh builds them).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "harness"))
from dossession import Dosbox, SessionError, Step, run_session  # noqa: E402
from texts import QORIN  # noqa: E402


def size_goals(build: str) -> dict:
    """The size each program is meant to stay within: the build's budgets,
    which it writes to dos/budgets.txt ("NAME.COM bytes" a line)."""
    goals = {}
    with open(os.path.join(build, "dos", "budgets.txt")) as f:
        for line in f:
            name, budget = line.split()
            goals[name.removesuffix(".COM")] = int(budget)
    return goals


RUNS = 200
# DOSBox's default speed, cycles=max, follows the load of the host. A fixed
# speed makes a run cost the same each time: 3000 cycles a millisecond,
# about 3 million instructions a second.
CYCLES = "fixed 3000"
# DOS's time of day moves with the 18.2 Hz timer tick: in steps of 5 or 6
# hundredths.
CLOCK_STEP = 6
HUNDREDTHS_A_DAY = 24 * 60 * 60 * 100

OPERATIONS = ("find", "set", "remove", "list", "insert", "delete")
BLOCK_KIB = (1, 4, 32)
# How much faster the cost per KiB may grow beyond 4 KiB than below it
# before it is flagged: counts vary by a few instructions a definition.
SLOPE_TOLERANCE = 1.1


def section_sizes(elf: str) -> dict:
    """Section name -> size in bytes, as `size -A` lists them."""
    listing = subprocess.run(["size", "-A", elf], check=True, capture_output=True,
                             text=True).stdout
    sizes = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[0].startswith(".") and fields[1].isdigit():
            sizes[fields[0]] = int(fields[1])
    return sizes


def report_sizes(build: str) -> None:
    print("Sizes in bytes (code: .text; data: .rodata and .data; bss: not in the file)")
    print(f"  {'program':<12}{'file':>7}{'code':>7}{'data':>7}{'bss':>7}   goal")
    for name, goal in size_goals(build).items():
        com = os.path.getsize(os.path.join(build, "dos", f"{name}.COM"))
        sections = section_sizes(os.path.join(build, "dosrt", f"{name}.elf"))
        code = sections.get(".text", 0)
        data = sections.get(".rodata", 0) + sections.get(".data", 0)
        bss = sections.get(".bss", 0)
        verdict = "met" if com <= goal else f"over by {com - goal}"
        print(f"  {name + '.COM':<12}{com:>7}{code:>7}{data:>7}{bss:>7}   {goal}: {verdict}")
    print()


# The series of the DOSBox session: a name, the batch lines of one run, the
# number of program starts in a run, and the value of LANG for the series
# ("" unset).
QORIN_RUN = [r"QORIN -a C:\X > NUL", r"QORIN -d C:\X > NUL"]
SERIES = (
    ("EMPTY.COM", ["EMPTY"], 1, ""),
    (r"QORIN.COM -a C:\X, then -d C:\X", QORIN_RUN, 2, ""),
    ("KALVEX.COM -e A=1", ["KALVEX -e A=1 > NUL"], 1, ""),
    ("  the same, LANG=EN and QORIN.EN", QORIN_RUN, 2, "EN"),
    ("  the same, LANG=EN and KALVEX.EN", ["KALVEX -e A=1 > NUL"], 1, "EN"),
)
# The catalogues the series with LANG read, beside the programs.
CATALOGUES = ("KALVEX.EN", "QORIN.EN")

# One run of each command line, outside the timing, shows that the runs do
# what they are timed for; and with LANG=EN qorin's help shows that the
# catalogue is read.
CHECKS = (
    (r"QORIN -a C:\X > QA.TXT", "QA.TXT"),
    (r"QORIN -d C:\X > QD.TXT", "QD.TXT"),
    ("KALVEX -e A=1 > KA.TXT", "KA.TXT"),
    ("set LANG=EN", None),
    ("QORIN -? > QH.TXT", "QH.TXT"),
    ("set LANG=", None),
)


def timing_batch() -> bytes:
    lines = ["@echo off", f"config -set cpu cycles={CYCLES} > NUL",
             "config -get cpu cycles > CYCLES.TXT"]
    lines += [command for command, _ in CHECKS]
    for i, (_, run, _, lang) in enumerate(SERIES):
        lines.append(f"set LANG={lang}")
        # "tick" waits for the clock's next step: each series starts on one.
        lines.append(f"CLOCK tick {'>' if i == 0 else '>>'} TIMES.TXT")
        lines += run * RUNS
        lines.append("CLOCK >> TIMES.TXT")
    lines.append("set LANG=")
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def read(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()


def run_timing_session(build: str, dosbox: str):
    """Runs the timing batch in one DOSBox session; returns the clock
    readings and the files the checks wrote."""
    dos = os.path.join(build, "dos")
    bench = os.path.join(dos, "bench")
    # The session's drive holds the programs and the helpers of the
    # harness; the benchmark's own files come in as standard input and are
    # copied to their names there.
    steps = [Step("copy I1.TXT CLOCK.COM", stdin=read(os.path.join(bench, "CLOCK.COM"))),
             Step("copy I2.TXT EMPTY.COM", stdin=read(os.path.join(bench, "EMPTY.COM"))),
             Step("copy I3.TXT TIMING.BAT", stdin=timing_batch()),
             Step("call TIMING.BAT"),
             Step("type TIMES.TXT"),
             Step("type CYCLES.TXT")]
    steps += [Step(f"type {name}") for _, name in CHECKS if name]
    with tempfile.TemporaryDirectory(prefix="catalogues-") as files:
        for name in CATALOGUES:
            with open(os.path.join(files, name), "wb") as f:
                f.write(read(os.path.join(dos, name)))
        outcomes = run_session(steps, [], Dosbox(dosbox), dos, os.path.join(dos, "helpers"), files=files)
    cycles = outcomes[5].stdout.decode("ascii", "replace").strip()
    if cycles != CYCLES:
        raise SessionError(f"DOSBox runs at cycles={cycles!r}, not {CYCLES!r}")
    checks = [o.stdout for o in outcomes[6:]]
    if not (b"C:\\X" in checks[0] and b"C:\\X" not in checks[1] and b"A=1" in checks[2]):
        raise SessionError("a run outside the timing did not do its edit:\n" +
                           "\n".join(repr(c) for c in checks))
    if QORIN["help"].english_dos() not in checks[3]:
        raise SessionError(f"with LANG=EN qorin did not read QORIN.EN: {checks[3][:80]!r}")
    readings = [int(t) for t in outcomes[4].stdout.split()]
    if len(readings) != 2 * len(SERIES):
        raise SessionError(f"the clock was read {len(readings)} times, not {2 * len(SERIES)}")
    return readings


def report_run_cost(build: str, dosbox: str) -> None:
    readings = run_timing_session(build, dosbox)
    # A series starts on a step of the clock and the reading at its end is
    # the last step before: it took from `measured` up to one step more.
    spans = []
    for (_, _, starts, _), begin, end in zip(SERIES, readings[0::2], readings[1::2]):
        measured = (end - begin) % HUNDREDTHS_A_DAY  # across midnight too
        spans.append((measured, measured + CLOCK_STEP, starts * RUNS))

    print(f"Cost of a run in DOSBox: one session at cycles={CYCLES}; each series timed with "
          f"DOS's clock\n(INT 21h 2Ch), which moves in steps of up to {CLOCK_STEP}/100 s")
    print(f"  {'series':<34}{'starts':>8}{'time (1/100 s)':>17}{'per start (ms)':>17}"
          f"{'over EMPTY.COM':>17}")
    empty_low, empty_high, empty_starts = spans[0]
    for i, ((name, _, starts, _), (low, high, count)) in enumerate(zip(SERIES, spans)):
        per_low, per_high = 10 * low / count, 10 * high / count
        ratio_low = per_low / (10 * empty_high / empty_starts)
        if i == 0:
            ratio = "1"
        elif empty_low == 0:
            ratio = f"> {ratio_low:.1f}"
        else:
            ratio = f"{ratio_low:.1f} .. {per_high / (10 * empty_low / empty_starts):.1f}"
        shown_starts = f"{starts} x {RUNS}" if starts > 1 else str(RUNS)
        print(f"  {name:<34}{shown_starts:>8}{f'{low} .. {high}':>17}"
              f"{f'{per_low:.2f} .. {per_high:.2f}':>17}{ratio:>17}")
    if empty_low == 0:
        print("  EMPTY.COM's series ends within one step of the clock (DOSBox starts a program "
              "in its own\n  code, in next to no emulated time): the ratios are lower bounds.")
    print()


def instruction_count(opcost: str, valgrind: str, operation: str, kib: int) -> int:
    with tempfile.TemporaryDirectory(prefix="opcost-") as scratch:
        out = os.path.join(scratch, "callgrind.out")
        subprocess.run([valgrind, "--tool=callgrind", "--toggle-collect=*measuredOperation*",
                        f"--callgrind-out-file={out}", opcost, operation, str(kib)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        match = re.search(rb"^summary:\s*(\d+)", read(out), re.MULTILINE)
    if not match:
        raise RuntimeError(f"callgrind reported no count for {operation} {kib}")
    return int(match.group(1))


def report_growth(build: str, valgrind: str) -> None:
    opcost = os.path.join(build, "bench", "opcost")
    print("Cost of an operation by the size of the block: instructions on the host (callgrind) on")
    print("blocks filled to 7/8 with definitions, the memory routines one byte a step as on DOS;")
    print("ratios to the 1 KiB count, ! where one exceeds the ratio of the block sizes")
    head = "".join(f"{f'{kib} KiB':>12}" for kib in BLOCK_KIB)
    print(f"  {'operation':<11}{head}{'slope':>10}")
    flagged = False
    for operation in OPERATIONS:
        counts = [instruction_count(opcost, valgrind, operation, kib) for kib in BLOCK_KIB]
        cells = [f"{counts[0]:>12}"]
        for kib, count in zip(BLOCK_KIB[1:], counts[1:]):
            ratio = count / counts[0]
            mark = "!" if ratio > kib / BLOCK_KIB[0] else " "
            flagged |= mark == "!"
            cells.append(f"{f'{ratio:.2f}{mark}':>12}")
        # The constant part of an operation drops out of the cost of each
        # KiB added: a cost that grows faster than the block grows it.
        (k1, k4, k32), (c1, c4, c32) = BLOCK_KIB, counts
        slope = ((c32 - c4) / (k32 - k4)) / ((c4 - c1) / (k4 - k1))
        mark = "!" if slope > SLOPE_TOLERANCE else " "
        flagged |= mark == "!"
        print(f"  {operation:<11}{''.join(cells)}{f'{slope:.2f}{mark}':>10}")
    print(f"  slope: instructions per KiB added from {BLOCK_KIB[1]} to {BLOCK_KIB[2]} KiB over those "
          f"from {BLOCK_KIB[0]} to {BLOCK_KIB[1]} KiB,\n  ! above {SLOPE_TOLERANCE}")
    print("  Some cost grows faster than the block." if flagged
          else "  No cost grows faster than the block.")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--valgrind", default="valgrind")
    options = parser.parse_args()
    try:
        report_sizes(options.build)
        report_run_cost(options.build, options.dosbox)
        report_growth(options.build, options.valgrind)
    except (SessionError, RuntimeError, OSError, subprocess.CalledProcessError) as error:
        print(f"bench: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
