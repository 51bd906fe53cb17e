#!/usr/bin/env python3
"""Every text KALVEX.COM and QORIN.COM write, from kalvex.json and qorin.json
beside this file: the text, its stream, when it appears, its English meaning,
the exit code of the run, and its set in the message catalogues with the
English text of each line, or why it stays out of them. The DOSBox tests and the tools take the texts
from this module, messagespage.py makes docs/messages.md of them, and
cmake/programtexts.cmake makes the C++ headers of the same files that the
programs, the host tests and the fuzz targets compile.

    from texts import KALVEX, QORIN
    KALVEX["banner"].dos()                 # Shift-JIS, CR LF, as DOS shows it
    QORIN["already-exists"].dos(pathname=b"C:\\BIN")

In a text, {name} stands for a part that the program fills in (an
argument, a pathname); \\n is a line feed, which a DOS text stream writes as
CR LF. A text with a "set" may come from a catalogue, NAME.LL: line k of the
text is the catalogue's line "set.k:", and "english" holds the English text
of each line for NAME.EN (null: the line is English as it is built in; the
last line of a text that ends in an empty line is no number, line output
writes it). A text without a set says why in "outside". A text with "by": "startup" is written by the startup code of the
runtime (dosrt/crt0.S) before the program's own code runs: no run on the
simulated DOS shows it, the end-to-end tests do.
"""

import json
import os
import re
from dataclasses import dataclass
from typing import Dict, List, Optional

HERE = os.path.dirname(os.path.abspath(__file__))
# The programs' bytes: Shift-JIS, as the C library's CP932 converter makes
# them for the headers of the build; this codec also maps the wave dash to
# 81 60.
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
    set: Optional[int]  # in the catalogues, or None
    english: List[Optional[str]]  # per line, as in the data file
    outside: str  # why the text has no set

    @property
    def text(self) -> str:
        return "".join(self.lines)

    @property
    def numbered(self) -> int:
        """How many lines of a text with a set have a number."""
        if len(self.lines) > 1 and self.lines[-1] == "\n":
            return len(self.lines) - 1
        return len(self.lines)

    def number(self, line: int) -> Optional[str]:
        """The catalogue's number of the line (from 0), or None."""
        if self.set is None or line >= self.numbered:
            return None
        return f"{self.set}.{line + 1}"

    def english_line(self, line: int) -> str:
        """The English catalogue's text of the line (from 0), no line end."""
        own = self.english[line]
        return own if own is not None else self.lines[line].rstrip("\n")

    @property
    def english_text(self) -> str:
        """The text as the English catalogue makes the program write it."""
        if self.set is None:
            return self.text
        out = ""
        for j, line in enumerate(self.lines):
            if j < self.numbered:
                out += self.english_line(j) + ("\n" if line.endswith("\n") else "")
            else:
                out += line
        return out

    def english_dos(self) -> bytes:
        """The English bytes that reach the stream (a text with a set has
        no part filled in)."""
        return _dos(self.english_text.encode("ascii"))

    def english_screen_lines(self) -> List[bytes]:
        """The English text's lines as rows of the screen."""
        return self.english_dos().split(b"\r\n")[:-1]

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
            english = t.get("english", [None] * len(t["text"]))
            if len(english) != len(t["text"]):
                raise ValueError(f"{path}: {t['id']}: one english per line of text")
            if ("set" in t) == ("outside" in t):
                raise ValueError(f"{path}: {t['id']}: a set, or why the text stays outside")
            self.texts[t["id"]] = Text(t["id"], t["stream"], t["when"], t["exit"], t["text"],
                                       meanings, t.get("by") == "startup", t.get("set"),
                                       english, t.get("outside", ""))
        # The catalogue's name: the program file's, LL for the extension.
        self.catalogue = self.file.split(".")[0]

    def __getitem__(self, id: str) -> Text:
        return self.texts[id]

    def __iter__(self):
        return iter(self.texts.values())


KALVEX = Program(os.path.join(HERE, "kalvex.json"))
QORIN = Program(os.path.join(HERE, "qorin.json"))
PROGRAMS = {"kalvex": KALVEX, "qorin": QORIN}
