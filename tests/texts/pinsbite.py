#!/usr/bin/env python3
"""Shows that the pins of pins_test.cpp bite, each on its own line: two
copies of the data files, one with a character changed in the first,
third, fifth ... line of every text (even: lines 0, 2, 4 counted from 0),
the other in the second, fourth ... (odd); the pins compiled against the
headers that cmake/programtexts.cmake makes of each copy; and every pin
seen to fail against exactly one of them. A pin that holds against both
does not bite; one that fails against both is tied to more than its
line.

    pinsbite.py change DATA_DIR OUT_DIR even|odd
                           # the changed copies of DATA_DIR's kalvex.json
                           # and qorin.json
    pinsbite.py check EVEN_PINS ODD_PINS
                           # exit 0 when every pin fails in exactly one of
                           # the two pin programs

The character changed is the middle one of the line that is a letter, a
digit or a Japanese character outside a part the program fills in: a
letter changes case, a digit counts on, a Japanese character becomes the
next one that Shift-JIS has; a line without any (a blank line, the
prompt) gets an x in front. The startup code's text is the same in both
files, and changes the same way in both.
"""

import json
import os
import subprocess
import sys
import tempfile
from typing import Dict, List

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
        return "x" + line
    at = places[len(places) // 2]
    return line[:at] + _other(line[at]) + line[at + 1:]


PARITIES = {"even": 0, "odd": 1}


def change(data: str, out: str, parity: str) -> None:
    os.makedirs(out, exist_ok=True)
    for name in ("kalvex.json", "qorin.json"):
        with open(os.path.join(data, name), encoding="utf-8") as f:
            program = json.load(f)
        for text in program["texts"]:
            text["text"] = [changed_line(line) if n % 2 == PARITIES[parity] else line
                            for n, line in enumerate(text["text"])]
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            json.dump(program, f, ensure_ascii=False, indent=2)


def failed_pins(pin_tests: str) -> Dict[str, bool]:
    """Each pin of the program pin_tests, by name, and whether it failed."""
    with tempfile.TemporaryDirectory(prefix="pinsbite-") as work:
        report = os.path.join(work, "report.json")
        subprocess.run([pin_tests, "--gtest_filter=Pins/*", f"--gtest_output=json:{report}"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report, encoding="utf-8") as f:
            cases = [c for suite in json.load(f)["testsuites"] for c in suite["testsuite"]]
    return {f"{c['name']} ({c.get('value_param', '')})": bool(c.get("failures")) for c in cases}


def check(even_pins: str, odd_pins: str) -> int:
    """0 when every pin fails against exactly one of the two changes."""
    even, odd = failed_pins(even_pins), failed_pins(odd_pins)
    held = [pin for pin in even if not even[pin] and not odd.get(pin)]
    tied = [pin for pin in even if even[pin] and odd.get(pin)]
    if not even or even.keys() != odd.keys() or held or tied:
        print(f"{len(even)} and {len(odd)} pins; held with their line changed: "
              f"{', '.join(held) or 'none'}; failed with other lines changed too: "
              f"{', '.join(tied) or 'none'}", file=sys.stderr)
        return 1
    print(f"all {len(even)} pins fail when their line changes, and hold when other lines do")
    return 0


def main(argv: List[str]) -> int:
    if len(argv) == 4 and argv[0] == "change" and argv[3] in PARITIES:
        change(argv[1], argv[2], argv[3])
        return 0
    if len(argv) == 3 and argv[0] == "check":
        return check(argv[1], argv[2])
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 0 if argv in (["-h"], ["--help"]) else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
