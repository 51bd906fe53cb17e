#!/usr/bin/env python3
"""Every text KALVEX.COM and QORIN.COM write, from kalvex.json and qorin.json
beside this file: the text, its stream, when it appears, its English meaning
and the exit code of the run. The DOSBox tests and the tools take the texts
from this module, messagespage.py makes docs/messages.md of them, and
cmake/programtexts.cmake makes the C++ headers of the same files that the
programs, the host tests and the fuzz targets compile.

    from texts import KALVEX, QORIN
    KALVEX["banner"].dos()                 # Shift-JIS, CR LF, as DOS shows it
    QORIN["already-exists"].dos(pathname=b"C:\\BIN")

In a text, {name} stands for a part that the program fills in (an
argument, a pathname); \\n is a line feed, which a DOS text stream writes as
CR LF. A text with "by": "startup" is written by the startup code of the
runtime (dosrt/crt0.S) before the program's own code runs: no run on the
simulated DOS shows it, the end-to-end tests do.
"""

import json
import os
import re
from dataclasses import dataclass
from typing import Dict, List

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
