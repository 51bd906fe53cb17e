#!/usr/bin/env python3
"""docs/messages.md, the user's page of every text of both programs, made
from the data files (through texts.py) and the pictures of harness/pictures.py.

    messagespage.py              # the page, to standard output
    messagespage.py check FILE   # exit 1 when FILE is not that page
"""

import os
import sys
from typing import List

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import pictures_of  # noqa: E402
from texts import KALVEX, QORIN, STREAMS, Program, Text  # noqa: E402


def _shown(line: str) -> str:
    """A line of text as a code span of a table: tabs and line ends spelled."""
    body = line[:-1] if line.endswith("\n") else line
    body = body.replace("\r", "\\r").replace("\t", "\\t").replace("|", "\\|")
    end = " ⏎" if line.endswith("\n") else ""
    return (f"`{body}`" if body else "(empty line)") + end


def _is_japanese(text: Text) -> bool:
    return any(ord(c) >= 0x80 for c in text.text)


def _pictures(program: Program, text: Text) -> List[str]:
    """Where a Japanese text is photographed on DOS/V: the picture, under
    the last text it shows, or a pointer to it."""
    out = []
    for picture in pictures_of(program.file, text.id) if _is_japanese(text) else []:
        last = picture.texts[-1][1]
        if last != text.id:
            out += ["", f"On DOSBox-X's Japanese DOS/V screen: in the picture under `{last}`."]
            continue
        situation = f" with {picture.situation}" if picture.situation else ""
        out += ["", f"On DOSBox-X's Japanese DOS/V screen (code page 932), "
                    f"after `{picture.command}`{situation}:", "",
                f"![{picture.name}: {picture.command} on DOS/V](pictures/{picture.name}.png)"]
    return out


def markdown() -> str:
    out = [
        "# What the programs write",
        "",
        "Every text of `KALVEX.COM` and `QORIN.COM`, with the stream it goes to,",
        "when it appears, what it means and the exit code of the run. The texts",
        "are Shift-JIS bytes (code page 932): a Japanese DOS, or DOS/V in its",
        "Japanese mode, shows them as below; other code pages show other",
        "characters (see the README). In the texts, `\\t` is a tab, ⏎ a line end",
        "(CR LF on DOS), and a word in braces is filled in by the program.",
        "",
        "This page is generated from `harness/kalvex.json` and",
        "`harness/qorin.json`, which the tests check the programs against:",
        "edit those, then run `python3 harness/messagespage.py >",
        "docs/messages.md`. The pictures of the Japanese texts are runs on",
        "DOSBox-X's Japanese DOS/V screen, which a test takes again and",
        "compares; `bash tools/pictures.sh` makes them anew.",
        "",
        "With `LANG` set, a message catalogue (`KALVEX.LL`, `QORIN.LL`, LL the",
        "language) supplies the texts it holds in place of these: each text of a",
        "set is a set of the catalogue, each of its lines a number, as the",
        "column \"number\" shows (`set.number:text` is the catalogue's line). The",
        "column \"English\" is the text of `KALVEX.EN` and `QORIN.EN`, which the",
        "build writes from the same data files and the packages carry (see the",
        "README). A text without a set stays as it is in every language, for",
        "the reason given.",
    ]
    for program in (KALVEX, QORIN):
        out += ["", f"## {program.name} (`{program.file}`)", "", program.data]
        for t in program:
            if t.set is None:
                catalogue = f"none: {t.outside}"
            else:
                catalogue = f"set {t.set} of `{program.catalogue}.LL`"
            out += ["", f"### `{t.id}`", "",
                    f"- stream: {STREAMS[t.stream]}",
                    f"- when: {t.when}",
                    f"- exit code: {t.exit}",
                    f"- catalogue: {catalogue}", ""]
            if t.set is None:
                out += ["| text | meaning |", "|---|---|"]
                for line, meaning in zip(t.lines, t.meanings):
                    out.append(f"| {_shown(line)} | {meaning} |")
            else:
                out += ["| number | text | meaning | English |", "|---|---|---|---|"]
                for j, (line, meaning) in enumerate(zip(t.lines, t.meanings)):
                    number = t.number(j)
                    english = _shown(t.english_line(j)) if number else ""
                    out.append(f"| {number or ''} | {_shown(line)} | {meaning} | {english} |")
            out += _pictures(program, t)
    return "\n".join(out) + "\n"


def main(argv: List[str]) -> int:
    if not argv:
        sys.stdout.write(markdown())
        return 0
    if len(argv) == 2 and argv[0] == "check":
        with open(argv[1], encoding="utf-8") as f:
            if f.read() == markdown():
                return 0
        print(f"{argv[1]} differs from the texts of harness/*.json; write it anew with:\n"
              f"    python3 harness/messagespage.py > {argv[1]}", file=sys.stderr)
        return 1
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 0 if argv in (["-h"], ["--help"]) else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
