#!/usr/bin/env python3
"""The Japanese texts of both programs as a Japanese user sees them: each
run below on DOSBox-X's DOS/V screen ([dosv] dosv=jp, code page 932),
photographed as a PNG file. docs/pictures/ holds the pictures that the
README and docs/messages.md show; a test takes them again and compares.

    pictures.py make FOLDER      # take every picture into FOLDER
    pictures.py compare FOLDER   # take them again, compare with FOLDER's

(both with --programs DIR --helpers DIR, the folders of the DOS build, and
optionally --node PATH).
Each picture is taken in a session of its own: the screen is cleared, the
run made, and a batch line that writes nothing on the screen says when to
take the picture; a PAUSE waits for the key that follows it.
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
from typing import Dict, List, Optional, Sequence, Tuple

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from dossession import (ENTER, PROGRAMS, DosboxX, KeyEvents, SessionError,  # noqa: E402
                        helper_programs)
from texts import KALVEX, QORIN, Program  # noqa: E402

FOLDER = os.path.join(os.path.dirname(HERE), "docs", "pictures")
# The text cells of the DOS/V screen: 80 by 25 of 8 by 19 pixels.
CELL_WIDTH, CELL_HEIGHT = 8, 19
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

    @property
    def rows(self) -> int:
        """The screen rows the run writes; the cursor stands in the next."""
        return sum(len(program[id].screen_lines()) for program, id in self.texts)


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


def pictures_of(file: str, id: str) -> List[Picture]:
    """The pictures that show a text, by the program's file name and the
    text's name."""
    return [p for p in PICTURES if (file, id) in [(t.file, i) for t, i in p.texts]]


def _take_one(picture: Picture, path: str, programs: str, helpers: str, node: str,
              package: str) -> None:
    """Photographs one run on a DOS/V DOSBox-X of its own."""
    machine = DosboxX(node, package, dosv="jp", events=[
        KeyEvents(after="PICTURE", delay_ms=SETTLE_MS, screenshot=path, chords=[(ENTER,)])])
    machine.check()
    lines = ["@echo off"] + list(picture.prepare) + [
        machine.clear_screen, picture.command, "echo PICTURE > NUL", "pause > NUL"]
    for attempt in range(1, ATTEMPTS + 1):
        with tempfile.TemporaryDirectory(prefix="picture-") as work:
            drive = os.path.join(work, "c")
            os.mkdir(drive)
            for name in PROGRAMS:
                shutil.copy(os.path.join(programs, name), drive)
            for name in helper_programs(helpers):
                shutil.copy(os.path.join(helpers, name), drive)
            with open(os.path.join(drive, "LONG.TXT"), "wb") as f:
                f.write(LONG_PATH + b"\n")
            with open(os.path.join(drive, "PICTURE.BAT"), "wb") as f:
                f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
            try:
                machine.run(work, drive, "PICTURE.BAT", 0)
                return
            except SessionError as e:
                if CRASH not in str(e) or attempt == ATTEMPTS:
                    raise SessionError(f"{picture.name}: {e} (attempt {attempt})")


def take(folder: str, programs: str, helpers: str, node: str = "node",
         package: str = DosboxX.PACKAGE) -> None:
    """Takes every picture of PICTURES into folder, as NAME.png, each in a
    session of its own, side by side."""
    folder = os.path.abspath(folder)
    with ThreadPoolExecutor(len(PICTURES)) as pool:
        runs = [pool.submit(_take_one, p, os.path.join(folder, p.name + ".png"), programs,
                            helpers, node, package) for p in PICTURES]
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


def differences(picture: Picture, expected: str, taken: str) -> List[Tuple[int, int]]:
    """The pixels (x, y) in which two pictures of a run differ, but for
    the cell of the cursor, which blinks: column 0 of the row after the
    run's."""
    width, height, rows = read_png(expected)
    width2, height2, rows2 = read_png(taken)
    if (width, height) != (width2, height2):
        return [(-1, -1)]
    top = picture.rows * CELL_HEIGHT
    cursor = range(top, top + CELL_HEIGHT)
    found = []
    for y in range(height):
        if rows[y] == rows2[y]:
            continue
        for x in range(width):
            if rows[y][3 * x:3 * x + 3] != rows2[y][3 * x:3 * x + 3] and \
                    not (y in cursor and x < CELL_WIDTH):
                found.append((x, y))
    return found


def main(argv: List[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("action", choices=("make", "compare"))
    parser.add_argument("folder")
    parser.add_argument("--programs", required=True)
    parser.add_argument("--helpers", required=True)
    parser.add_argument("--node", default="node")
    args = parser.parse_args(argv)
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
            take(args.folder, args.programs, args.helpers, args.node)
            for p in PICTURES:
                path = os.path.join(args.folder, p.name + ".png")
                print(f"{path}: {os.path.getsize(path)} bytes")
            return 0
        with tempfile.TemporaryDirectory(prefix="pictures-taken-") as taken:
            take(taken, args.programs, args.helpers, args.node)
            bad = 0
            for p in PICTURES:
                found = differences(p, os.path.join(args.folder, p.name + ".png"),
                                    os.path.join(taken, p.name + ".png"))
                print(f"{p.name}: {'the same' if not found else f'{len(found)} pixels differ'}")
                bad += bool(found)
            return 1 if bad else 0
    except (SessionError, OSError, ValueError) as e:
        print(f"pictures: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
