"""The tests of the end-to-end scripts, for the configure: every group of
every script on every machine layer of harness/machines.py, listed in one
process (a process per script and machine made each configure take 20 s).

    groups.py NOT_RUN SCRIPT...

prints a line per test, MACHINE, the script's file name and GROUP,
separated by tabs, scripts in the order given, and writes to the file
NOT_RUN a line per group that does not run on a machine, "MACHINE.GROUP:
where it runs", which tools/test.sh shows. Group names are unique across
the scripts: a name met twice stops it with exit code 1.
"""

import importlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))
from dosbox_test import not_run_line, runs_on  # noqa: E402
from machines import NAMES  # noqa: E402


def main() -> int:
    not_run_file, scripts = sys.argv[1], sys.argv[2:]
    tests, not_run, owner = [], [], {}
    for script in scripts:
        sys.path.insert(0, os.path.dirname(os.path.abspath(script)))
        name = os.path.basename(script)
        groups = importlib.import_module(os.path.splitext(name)[0]).GROUPS
        for group in groups:
            if group.__name__ in owner:
                print(f"groups.py: {name} names the group {group.__name__} of "
                      f"{owner[group.__name__]} again", file=sys.stderr)
                return 1
            owner[group.__name__] = name
        for machine in NAMES:
            for group in groups:
                if runs_on(group, machine):
                    tests.append(f"{machine}\t{name}\t{group.__name__}")
                else:
                    not_run.append(not_run_line(group, machine))
    with open(not_run_file, "w") as f:
        f.write("".join(line + "\n" for line in not_run))
    print("\n".join(tests))
    return 0


if __name__ == "__main__":
    sys.exit(main())
