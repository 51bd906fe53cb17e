#!/usr/bin/env python3
"""The Japanese texts of both programs as a Japanese user sees them: each
run below on DOSBox-X's DOS/V screen ([dosv] dosv=jp, code page 932), and
qorin's help and Kalvex's banner and help on the NEC PC-98's screen
(DOSBox-X's PC-98 mode); and both helps in English, as LANG=EN and the
English catalogues beside the programs make them, on DOSBox-X's IBM PC
screen (code page 437); photographed as PNG files. docs/pictures/ holds
the pictures that the README and docs/messages.md show; a test per screen
takes them again and compares.

    pictures.py make FOLDER      # take every picture into FOLDER
    pictures.py compare FOLDER   # take them again, compare with FOLDER's

(both with --programs DIR --helpers DIR, the folders of the DOS build, and
optionally --screen dosv|pc98|ibmpc, a screen to take, as often as there
are screens to take, and --node PATH).
Each picture is taken in a session of its own: the screen is cleared, the
run made, and a batch line that writes nothing on the screen says when to
take the picture; a PAUSE waits for the key that follows it. On the PC-98
the text memory is read too, once the picture is taken, and must hold the
texts' Shift-JIS bytes row by row: the picture shows what the run wrote.
"""

import argparse
import os
import shutil
import struct
import sys
import tempfile
import zlib
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from typing import Callable, List, Sequence, Tuple

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from dossession import (ENTER, PROGRAMS, DosboxX, DosboxXPc98, KeyEvents,  # noqa: E402
                        SessionError, helper_programs, pc98_screen_rows)
from texts import KALVEX, QORIN, Program  # noqa: E402

FOLDER = os.path.join(os.path.dirname(HERE), "docs", "pictures")
# The English catalogues the build writes beside the programs.
CATALOGUES = ("KALVEX.EN", "QORIN.EN")
# Time for the screen to show the last line before it is taken.
SETTLE_MS = 300
# On the DOS/V screen every character goes out through INT 29h, which
# DOSBox-X calls from inside DOS; a pause of the emulator in such a nested
# call crashed it in about one run in three (measured here, under load). A
# crashed run shows nothing about the programs: it is made again, up to
# this many times. A run that ends and differs fails at once.
ATTEMPTS = 8
CRASH = "the emulator failed"
SKIPPED = 77
# qorin's PATH of 494 characters, with which two more pathnames pass 512.
LONG_PATH = b"PATH=C:\\" + b"A" * 486


@dataclass
class Picture:
    name: str  # of the PNG file
    command: str  # the run photographed
    texts: Sequence[Tuple[Program, str]]  # what it shows, in order
    prepare: Sequence[str] = ()  # batch lines before the screen is cleared
    situation: str = ""  # what prepare made, in words
    english: bool = False  # the texts as the English catalogues have them

    def lines(self) -> List[bytes]:
        """The screen lines of the texts, in order."""
        return [line for program, id in self.texts
                for line in (program[id].english_screen_lines() if self.english
                             else program[id].screen_lines())]

    @property
    def rows(self) -> int:
        """The screen rows the run writes; the cursor stands in the next."""
        return len(self.lines())

    def shown(self) -> List[bytes]:
        """The rows of the screen that show the texts: tabs out to every
        eighth column, without trailing blanks or blank rows at the end."""
        rows = [line.expandtabs(8).rstrip(b" ") for line in self.lines()]
        while rows and not rows[-1]:
            rows.pop()
        return rows


PICTURES = [
    Picture("qorin-help", "QORIN.COM -?", [(QORIN, "version"), (QORIN, "help")]),
    Picture("kalvex-help", "KALVEX.COM -?", [(KALVEX, "banner"), (KALVEX, "help")]),
    # LONG.TXT sets the long PATH through Kalvex.
    Picture("qorin-too-long", r"QORIN.COM C:\B C:\CCCCCCCCCCCC",
            [(QORIN, "version"), (QORIN, "too-long")], ["KALVEX.COM < LONG.TXT > NUL"],
            "a PATH of 494 characters"),
    Picture("qorin-no-path", r"QORIN.COM C:\X", [(QORIN, "version"), (QORIN, "no-path")],
            ["set PATH="], "no PATH"),
]
# The same helps on the PC-98.
PC98_PICTURES = [Picture("pc98-" + p.name, p.command, p.texts) for p in PICTURES[:2]]
# And in English on the IBM PC, LANG=EN, the catalogues beside the programs.
ENGLISH_PICTURES = [Picture("en-" + p.name, p.command, p.texts, ["set LANG=EN"], "LANG=EN", True)
                    for p in PICTURES[:2]]


@dataclass
class Screen:
    """A screen the pictures are taken on: its machine, made from Node, the
    emulator's package and the key events; the pixels of a text cell; and
    whether its text memory is read back after each picture."""

    name: str
    machine: Callable[[str, str, List[KeyEvents]], DosboxX]
    cell_width: int
    cell_height: int
    pictures: Sequence[Picture]
    read_back: bool


SCREENS = [
    Screen("dosv", lambda node, package, events: DosboxX(node, package, dosv="jp", events=events),
           8, 19, PICTURES, False),
    Screen("pc98", lambda node, package, events: DosboxXPc98(node, package, events=events),
           8, 16, PC98_PICTURES, True),
    # VGA's text mode: cells of 9 by 16 pixels.
    Screen("ibmpc", lambda node, package, events: DosboxX(node, package, events=events),
           9, 16, ENGLISH_PICTURES, False),
]
SHOWN = "SHOWN.TXT"  # the text screen read back


def pictures_of(file: str, id: str) -> List[Picture]:
    """The DOS/V pictures that show a text, by the program's file name and
    the text's name."""
    return [p for p in PICTURES if (file, id) in [(t.file, i) for t, i in p.texts]]


def _take_one(screen: Screen, picture: Picture, path: str, programs: str, helpers: str,
              node: str, package: str) -> None:
    """Photographs one run on a DOSBox-X of its own."""
    machine = screen.machine(node, package, [
        KeyEvents(after="PICTURE", delay_ms=SETTLE_MS, screenshot=path, chords=[(ENTER,)])])
    machine.check()
    lines = ["@echo off"] + list(picture.prepare) + [
        machine.clear_screen, picture.command, "echo PICTURE > NUL", "pause > NUL"]
    if screen.read_back:
        lines += [f"{machine.screen} > {SHOWN}"] + list(machine.after_dump)
    for attempt in range(1, ATTEMPTS + 1):
        with tempfile.TemporaryDirectory(prefix="picture-") as work:
            drive = os.path.join(work, "c")
            os.mkdir(drive)
            for name in PROGRAMS + CATALOGUES:
                shutil.copy(os.path.join(programs, name), drive)
            for name in helper_programs(helpers):
                shutil.copy(os.path.join(helpers, name), drive)
            with open(os.path.join(drive, "LONG.TXT"), "wb") as f:
                f.write(LONG_PATH + b"\n")
            with open(os.path.join(drive, "PICTURE.BAT"), "wb") as f:
                f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
            try:
                machine.run(work, drive, "PICTURE.BAT", 0)
            except SessionError as e:
                if CRASH not in str(e) or attempt == ATTEMPTS:
                    raise SessionError(f"{picture.name}: {e} (attempt {attempt})")
                continue
            if screen.read_back:
                with open(os.path.join(drive, SHOWN), "rb") as f:
                    shown = machine.screen_rows(f.read())
                if shown != picture.shown():
                    raise SessionError(f"{picture.name}: the text screen holds {shown}, "
                                       f"not the texts' rows {picture.shown()}")
            return


def take(screen: Screen, folder: str, programs: str, helpers: str, node: str = "node",
         package: str = DosboxX.PACKAGE) -> None:
    """Takes every picture of a screen into folder, as NAME.png, each in a
    session of its own, side by side."""
    folder = os.path.abspath(folder)
    with ThreadPoolExecutor(len(screen.pictures)) as pool:
        runs = [pool.submit(_take_one, screen, p, os.path.join(folder, p.name + ".png"),
                            programs, helpers, node, package) for p in screen.pictures]
        for run in runs:
            run.result()


def read_png(path: str) -> Tuple[int, int, List[bytes]]:
    """Width, height and the RGB rows of a PNG file as run.js writes them:
    8 bits per channel, RGB, no filters, no interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if header is None or header[2:] != (8, 2, 0, 0, 0):
        raise ValueError(f"{path}: not an 8-bit RGB picture without interlace")
    width, height = header[:2]
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    rows = [raw[y * stride:(y + 1) * stride] for y in range(height)]
    if len(raw) != height * stride or any(row[0] != 0 for row in rows):
        raise ValueError(f"{path}: rows with filters, or of the wrong length")
    return width, height, [row[1:] for row in rows]


def differences(screen: Screen, picture: Picture, expected: str,
                taken: str) -> List[Tuple[int, int]]:
    """The pixels (x, y) in which two pictures of a run differ, but for
    the cell of the cursor, which blinks: column 0 of the row after the
    run's."""
    width, height, rows = read_png(expected)
    width2, height2, rows2 = read_png(taken)
    if (width, height) != (width2, height2):
        return [(-1, -1)]
    top = picture.rows * screen.cell_height
    cursor = range(top, top + screen.cell_height)
    found = []
    for y in range(height):
        if rows[y] == rows2[y]:
            continue
        for x in range(width):
            if rows[y][3 * x:3 * x + 3] != rows2[y][3 * x:3 * x + 3] and \
                    not (y in cursor and x < screen.cell_width):
                found.append((x, y))
    return found


def main(argv: List[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("action", choices=("make", "compare"))
    parser.add_argument("folder")
    parser.add_argument("--programs", required=True)
    parser.add_argument("--helpers", required=True)
    parser.add_argument("--screen", choices=[s.name for s in SCREENS], action="append",
                        help="take the pictures of this screen (again for another); all without")
    parser.add_argument("--node", default="node")
    args = parser.parse_args(argv)
    screens = [s for s in SCREENS if not args.screen or s.name in args.screen]
    try:
        DosboxX(args.node).check()
    except SessionError as e:
        # Without Node or the emulator the comparison cannot run: a skip
        # (ctest's 77), except under CI.
        if args.action == "make" or os.environ.get("CI") == "true":
            print(f"pictures: {e}", file=sys.stderr)
            return 2
        print(f"skipped: {e}")
        return SKIPPED
    try:
        if args.action == "make":
            os.makedirs(args.folder, exist_ok=True)
            for screen in screens:
                take(screen, args.folder, args.programs, args.helpers, args.node)
                for p in screen.pictures:
                    path = os.path.join(args.folder, p.name + ".png")
                    print(f"{path}: {os.path.getsize(path)} bytes")
            return 0
        bad = 0
        with tempfile.TemporaryDirectory(prefix="pictures-taken-") as taken:
            for screen in screens:
                take(screen, taken, args.programs, args.helpers, args.node)
                for p in screen.pictures:
                    found = differences(screen, p, os.path.join(args.folder, p.name + ".png"),
                                        os.path.join(taken, p.name + ".png"))
                    print(f"{p.name}: "
                          f"{'the same' if not found else f'{len(found)} pixels differ'}")
                    bad += bool(found)
        return 1 if bad else 0
    except (SessionError, OSError, ValueError) as e:
        print(f"pictures: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
