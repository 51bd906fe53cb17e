#!/usr/bin/env python3
"""Shows that the pins of pins_test.cpp bite: copies of the data files with
one character changed in every line of every text, the pins compiled
against the headers that cmake/programtexts.cmake makes of those copies,
and every pin seen to fail there.

    pinsbite.py change DATA_DIR OUT_DIR   # the changed copies of DATA_DIR's
                                          # kalvex.json and qorin.json
    pinsbite.py check PIN_TESTS           # exit 0 when every pin of the
                                          # program PIN_TESTS fails

The character changed is the middle one of the line that is a letter, a
digit or a Japanese character outside a part the program fills in: a
letter changes case, a digit counts on, a Japanese character becomes the
next one that Shift-JIS has. The startup code's text is the same in both
files, and changes the same way in both.
"""

import json
import os
import subprocess
import sys
import tempfile
from typing import List

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
from texts import ENCODING, PLACEHOLDER  # noqa: E402


def _changeable(line: str) -> List[int]:
    """Where a character of the line may change: not inside a placeholder."""
    inside = set()
    for m in PLACEHOLDER.finditer(line):
        inside.update(range(m.start(), m.end()))
    return [i for i, c in enumerate(line)
            if i not in inside and (c.isascii() and c.isalnum() or not c.isascii())]


def _other(c: str) -> str:
    """Another character in c's place, one that the programs' encoding has."""
    if c.isdigit():
        return str((int(c) + 1) % 10)
    if c.isascii():
        return c.swapcase()
    code = ord(c) + 1
    while True:
        try:
            chr(code).encode(ENCODING)
            return chr(code)
        except UnicodeEncodeError:
            code += 1


def changed_line(line: str) -> str:
    places = _changeable(line)
    if not places:
        return line
    at = places[len(places) // 2]
    return line[:at] + _other(line[at]) + line[at + 1:]


def change(data: str, out: str) -> None:
    os.makedirs(out, exist_ok=True)
    for name in ("kalvex.json", "qorin.json"):
        with open(os.path.join(data, name), encoding="utf-8") as f:
            program = json.load(f)
        for text in program["texts"]:
            text["text"] = [changed_line(line) for line in text["text"]]
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            json.dump(program, f, ensure_ascii=False, indent=2)


def check(pin_tests: str) -> int:
    """0 when the program fails every pin it has, and has some."""
    with tempfile.TemporaryDirectory(prefix="pinsbite-") as work:
        report = os.path.join(work, "report.json")
        run = subprocess.run([pin_tests, f"--gtest_output=json:{report}"],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        with open(report, encoding="utf-8") as f:
            cases = [c for suite in json.load(f)["testsuites"] for c in suite["testsuite"]]
    held = [f"{c['name']} ({c.get('value_param', '')})" for c in cases if not c.get("failures")]
    if not cases or held or run.returncode == 0:
        print(run.stdout)
        print("pins that held with their text changed: " + (", ".join(held) or "none")
              + f"; {len(cases)} pins, exit code {run.returncode}", file=sys.stderr)
        return 1
    print(f"all {len(cases)} pins fail with their texts changed")
    return 0


def main(argv: List[str]) -> int:
    if len(argv) == 3 and argv[0] == "change":
        change(argv[1], argv[2])
        return 0
    if len(argv) == 2 and argv[0] == "check":
        return check(argv[1])
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 0 if argv in (["-h"], ["--help"]) else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
