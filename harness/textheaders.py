#!/usr/bin/env python3
"""The C++ headers of the programs' texts, from the data files: the one way
from kalvex.json and qorin.json to the bytes that KALVEX.COM, QORIN.COM, the
host tests and the fuzz targets compile. The configure runs it.

    textheaders.py DATA_DIR OUT_DIR

reads DATA_DIR/kalvex.json and DATA_DIR/qorin.json and writes into
OUT_DIR/texts/:
- kalvex.h and qorin.h, namespace texts::kalvex and texts::qorin. For text
  ID "no-path": kNoPath, the whole text; kNoPathWithoutLastLineFeed, the
  text without its last line feed, for writeLine, which adds it (only for a
  text whose last line feed follows no CR). A text with a part the program
  fills in, {name}, has kIdHead and kIdTail instead, the bytes before and
  after that part. kTextIds names every text that the program's own code
  writes.
- startup.h, the texts that the startup code (dosrt/crt0.S) writes before
  any C++ runs, as macros of string literals for .ascii: for text ID
  "old-processor", STARTUP_OLD_PROCESSOR, each line feed spelled CR LF,
  since that code writes raw bytes. Both data files hold these texts, for
  their program's page of texts: they must agree.

Every byte outside printable ASCII is an escape of its Shift-JIS value, so
each compiler makes the same bytes, whatever its execution character set.
Each text is a pointer to a string literal: equal texts and line ends
share their bytes in a program, as the literals of the code do. A header
that holds its text already is left untouched, so that nothing compiled
from it is compiled again.
"""

import os
import re
import sys
import textwrap
from typing import List

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from texts import ENCODING, PLACEHOLDER, STREAMS, Program, Text  # noqa: E402

NAMED_ESCAPES = {0x09: "\\t", 0x0A: "\\n", 0x0D: "\\r", 0x22: '\\"', 0x5C: "\\\\"}


def c_literal(data: bytes) -> str:
    """A C string literal of these bytes: tab, line ends, quote and
    backslash by their C names, other bytes outside printable ASCII as
    octal escapes (at most three digits, so a digit that follows stays
    itself)."""
    out = []
    for b in data:
        if b in NAMED_ESCAPES:
            out.append(NAMED_ESCAPES[b])
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append(f"\\{b:03o}")
    return '"' + "".join(out) + '"'


def _camel(id: str) -> str:
    return "".join(w.capitalize() for w in id.split("-"))


def _definition(name: str, lines: List[str], meanings: List[str]) -> List[str]:
    """kName as one literal piece per line, each with its meaning; a text
    of no bytes is the empty literal."""
    pieces = [(line, meaning) for line, meaning in zip(lines, meanings) if line]
    if not pieces:
        return [f'constexpr const char* {name} = "";']
    rows = [f"constexpr const char* {name} ="]
    for i, (line, meaning) in enumerate(pieces):
        end = ";" if i == len(pieces) - 1 else ""
        rows.append(f"    {c_literal(line.encode(ENCODING))}{end}" + (f"  // {meaning}" if meaning else ""))
    return rows


def _definitions(text: Text, source: str) -> List[str]:
    name = "k" + _camel(text.id)
    parts = text.parameters
    if len(parts) > 1:
        raise ValueError(f"{source}: {text.id}: a text fills in one part at most")
    if parts:
        head, tail = text.text.split("{" + parts[0] + "}")
        return [f"constexpr const char* {name}Head = {c_literal(head.encode(ENCODING))};",
                f"constexpr const char* {name}Tail = {c_literal(tail.encode(ENCODING))};"]
    rows = _definition(name, text.lines, text.meanings)
    if re.search(r"(?<!\r)\n\Z", text.text):
        cut = text.lines[:-1] + [text.lines[-1][:-1]]
        rows += _definition(name + "WithoutLastLineFeed", cut, text.meanings)
    return rows


def program_header(program: Program) -> str:
    space = program.source.rsplit(".", 1)[0]
    guard = f"TEXTS_{space.upper()}_H"
    out = [f"// {program.name}'s texts, made by harness/textheaders.py from",
           f"// harness/{program.source}: edit that file, not this one.",
           f"#ifndef {guard}", f"#define {guard}", "",
           f"namespace texts {{ namespace {space} {{"]
    for t in program:
        about = f"{t.id}: {STREAMS[t.stream]}; exit code {t.exit}. {t.when}"
        out += [""] + textwrap.wrap(about, 78, initial_indent="// ", subsequent_indent="// ")
        out += _definitions(t, program.source)
    ids = ", ".join(f'"{t.id}"' for t in program if not t.startup)
    out += ["", "// Every text above that the program's own code writes, by its name in",
            "// the data file (the startup code's are shown by the end-to-end tests).",
            f"constexpr const char* kTextIds[] = {{{ids}}};", "",
            f"}} }}  // namespace texts::{space}", "", "#endif", ""]
    return "\n".join(out)


def startup_header(programs: List[Program]) -> str:
    texts = [{t.id: t.dos() for t in p if t.startup} for p in programs]
    if any(t != texts[0] for t in texts[1:]):
        raise ValueError(" and ".join(p.source for p in programs) + ": the startup texts differ")
    sources = " and ".join(f"harness/{p.source}" for p in programs)
    out = ["// The startup code's texts, made by harness/textheaders.py from",
           f"// {sources}: edit those, not this one.",
           "#ifndef TEXTS_STARTUP_H", "#define TEXTS_STARTUP_H", ""]
    for id, text in texts[0].items():
        name = "STARTUP_" + id.upper().replace("-", "_")
        out.append(f"#define {name} {c_literal(text)}")
    return "\n".join(out + ["", "#endif", ""])


def _write(path: str, text: str) -> None:
    """Writes text to path unless the file holds it already."""
    try:
        with open(path, encoding="ascii") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="ascii") as f:
        f.write(text)


def main(argv: List[str]) -> int:
    if len(argv) != 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 0 if argv in (["-h"], ["--help"]) else 2
    data, out = argv
    programs = [Program(os.path.join(data, name + ".json")) for name in ("kalvex", "qorin")]
    folder = os.path.join(out, "texts")
    os.makedirs(folder, exist_ok=True)
    for program in programs:
        _write(os.path.join(folder, program.source.rsplit(".", 1)[0] + ".h"),
               program_header(program))
    _write(os.path.join(folder, "startup.h"), startup_header(programs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
