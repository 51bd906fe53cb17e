#!/usr/bin/env python3
"""Every text KALVEX.COM and QORIN.COM write, from kalvex.json and qorin.json
beside this file: the text, its stream, when it appears, its English meaning
and the exit code of the run. The one source of the texts for the host
tests (a generated C++ header) and the DOSBox tests (this module), and
through messagespage.py of docs/messages.md; the programs take their own
texts from the same files through cmake/programtexts.cmake.

    from texts import KALVEX, QORIN
    KALVEX["banner"].dos()                 # Shift-JIS, CR LF, as DOS shows it
    QORIN["already-exists"].dos(pathname=b"C:\\BIN")

    texts.py header PROGRAM OUT.h      # the C++ header of one program

In a text, {name} stands for a part that the program fills in (an
argument, a pathname); \\n is a line feed, which a DOS text stream writes as
CR LF. A text with "by": "startup" is written by the startup code of the
runtime (dosrt/crt0.S) before the program's own code runs: no run on the
simulated DOS shows it, the end-to-end tests do.
"""

import json
import os
import re
import sys
from dataclasses import dataclass
from typing import Dict, List

HERE = os.path.dirname(os.path.abspath(__file__))
# The programs' bytes: Shift-JIS, as the DOS build's -fexec-charset=CP932
# makes them; this codec also maps the wave dash to 81 60.
ENCODING = "shift_jis"
STREAMS = {"output": "standard output", "error": "error stream"}
PLACEHOLDER = re.compile(r"\{([a-z]+)\}")


def _dos(data: bytes) -> bytes:
    """A line feed as CR LF; a CR LF already there stays."""
    return re.sub(rb"(?<!\r)\n", b"\r\n", data)


@dataclass
class Text:
    id: str
    stream: str  # "output" or "error"
    when: str
    exit: str
    lines: List[str]  # the pieces of the text, each a line or less
    meanings: List[str]  # the English meaning of each piece
    startup: bool  # written by the runtime's startup code, not by the program

    @property
    def text(self) -> str:
        return "".join(self.lines)

    @property
    def parameters(self) -> List[str]:
        return PLACEHOLDER.findall(self.text)

    def bytes(self, **parts: bytes) -> bytes:
        """The bytes the program writes, before the line-feed rule."""
        missing = set(self.parameters) - set(parts)
        if missing:
            raise KeyError(f"{self.id} needs {', '.join(sorted(missing))}")
        out = b""
        pos = 0
        for m in PLACEHOLDER.finditer(self.text):
            out += self.text[pos:m.start()].encode(ENCODING) + parts[m.group(1)]
            pos = m.end()
        return out + self.text[pos:].encode(ENCODING)

    def dos(self, **parts: bytes) -> bytes:
        """The bytes that reach the stream, or the file it is redirected to."""
        return _dos(self.bytes(**parts))

    def screen_lines(self, **parts: bytes) -> List[bytes]:
        """The text's lines as rows of the screen, without line ends."""
        return self.dos(**parts).split(b"\r\n")[:-1]


class Program:
    def __init__(self, path: str):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        self.source = os.path.basename(path)
        self.name = data["program"]
        self.file = data["file"]
        self.data = data["data"]
        self.texts: Dict[str, Text] = {}
        for t in data["texts"]:
            meanings = t["meaning"]
            if len(meanings) != len(t["text"]):
                raise ValueError(f"{path}: {t['id']}: one meaning per line of text")
            if t["stream"] not in STREAMS:
                raise ValueError(f"{path}: {t['id']}: stream is output or error")
            if t.get("by", "program") not in ("program", "startup"):
                raise ValueError(f"{path}: {t['id']}: by is program or startup")
            self.texts[t["id"]] = Text(t["id"], t["stream"], t["when"], t["exit"], t["text"],
                                       meanings, t.get("by") == "startup")

    def __getitem__(self, id: str) -> Text:
        return self.texts[id]

    def __iter__(self):
        return iter(self.texts.values())


KALVEX = Program(os.path.join(HERE, "kalvex.json"))
QORIN = Program(os.path.join(HERE, "qorin.json"))
PROGRAMS = {"kalvex": KALVEX, "qorin": QORIN}


# --- the C++ header -------------------------------------------------------

def _c_literal(data: bytes) -> str:
    """A C string literal of exactly these bytes, whatever -fexec-charset says:
    every byte outside printable ASCII as an octal escape."""
    named = {0x09: "\\t", 0x0A: "\\n", 0x0D: "\\r", 0x22: '\\"', 0x5C: "\\\\"}
    out = []
    for b in data:
        if b in named:
            out.append(named[b])
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append(f"\\{b:03o}")
    return '"' + "".join(out) + '"'


def _lines_literal(text: Text, convert, indent: str) -> str:
    """One literal piece per line of the text, each with its meaning."""
    rows = []
    last = len(text.lines) - 1
    for i, (line, meaning) in enumerate(zip(text.lines, text.meanings)):
        rows.append(f"{indent}{_c_literal(convert(line.encode(ENCODING)))}"
                    + (";" if i == last else "") + (f"  // {meaning}" if meaning else ""))
    return "\n".join(rows)


def _camel(id: str) -> str:
    return "".join(w.capitalize() for w in id.split("-"))


def header(program: Program) -> str:
    out = [f"// {program.name}'s texts, generated by harness/texts.py from",
           f"// harness/{program.source}: edit that file, not this one.",
           "// kName: the bytes the program writes; kNameCrLf: what reaches the",
           "// stream, every line feed as CR LF. Shift-JIS bytes, spelled out.",
           "#pragma once", "", "#include <string>", "",
           f"namespace texts {{ namespace {program.name.lower()} {{", ""]
    for t in program:
        name = _camel(t.id)
        out.append(f"// {STREAMS[t.stream]}; exit code {t.exit}. {t.when}")
        if not t.parameters:
            for suffix, convert in (("", lambda b: b), ("CrLf", _dos)):
                out.append(f"inline constexpr char k{name}{suffix}[] =")
                out.append(_lines_literal(t, convert, "    "))
            out.append("")
            continue
        # A text with parts filled in: a function of those parts.
        params = ", ".join(f"const std::string& {p}" for p in t.parameters)
        pieces = PLACEHOLDER.split(t.text)  # text, name, text, name, ..., text
        for suffix, convert in (("", lambda b: b), ("CrLf", _dos)):
            terms = []
            for i, piece in enumerate(pieces):
                if i % 2:
                    terms.append(piece)
                else:
                    terms.append(f"std::string({_c_literal(convert(piece.encode(ENCODING)))})")
            fn = name[0].lower() + name[1:] + suffix
            out.append(f"inline std::string {fn}({params}) {{ return {' + '.join(terms)}; }}")
        out.append("")
    ids = ", ".join(f'"{t.id}"' for t in program if not t.startup)
    out += ["// Every text above that the program's own code writes, by its name in",
            "// the data file (the startup code's are shown by the end-to-end tests).",
            f"inline constexpr const char* kTextIds[] = {{{ids}}};", "",
            "} }  // namespace texts::" + program.name.lower(), ""]
    return "\n".join(out)


def main(argv: List[str]) -> int:
    if len(argv) == 3 and argv[0] == "header" and argv[1] in PROGRAMS:
        text = header(PROGRAMS[argv[1]])
        # Unchanged output keeps the tests from being rebuilt.
        try:
            with open(argv[2], encoding="utf-8") as f:
                if f.read() == text:
                    return 0
        except FileNotFoundError:
            pass
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    print(__doc__.split("\n\n")[2], file=sys.stderr)
    return 0 if argv in (["-h"], ["--help"]) else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
