#!/usr/bin/env python3
"""The modules of harness/ import one way: no module leads back to itself
through the harness modules it imports, at the top of the file or inside a
function. A circle would make a module's names depend on which of the
circle was imported first.

    imports_test.py [HARNESS_FOLDER]    (default: harness)
"""

import ast
import os
import sys
import unittest
from typing import Dict, List, Set

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "..", "..", "harness")


def imports(folder: str) -> Dict[str, Set[str]]:
    """{module: the modules of folder it imports anywhere in its file}."""
    modules = {n[:-3] for n in os.listdir(folder) if n.endswith(".py")}
    found = {}
    for module in modules:
        with open(os.path.join(folder, module + ".py"), encoding="utf-8") as f:
            tree = ast.parse(f.read())
        names = set()
        for node in ast.walk(tree):
            if isinstance(node, ast.Import):
                names.update(alias.name for alias in node.names)
            elif isinstance(node, ast.ImportFrom) and node.module and not node.level:
                names.add(node.module)
        found[module] = names & modules
    return found


def circle(graph: Dict[str, Set[str]]) -> List[str]:
    """A circle of imports in graph, as the modules along it, first one
    last again; [] when there is none."""
    done: Set[str] = set()

    def visit(module: str, path: List[str]) -> List[str]:
        if module in path:
            return path[path.index(module):] + [module]
        if module in done:
            return []
        for imported in sorted(graph[module]):
            found = visit(imported, path + [module])
            if found:
                return found
        done.add(module)
        return []

    for module in sorted(graph):
        found = visit(module, [])
        if found:
            return found
    return []


class Imports(unittest.TestCase):
    def test_the_check_finds_a_circle(self):
        # Its own oracle: a circle through a function's import is found.
        self.assertEqual(circle({"core": {"machine"}, "machine": {"core"}, "face": {"core"}}),
                         ["core", "machine", "core"])
        self.assertEqual(circle({"core": set(), "machine": {"core"}}), [])

    def test_no_module_of_the_harness_imports_itself_round_a_circle(self):
        graph = imports(FOLDER)
        self.assertIn("sessioncore", graph)
        self.assertEqual(circle(graph), [], " -> ".join(circle(graph)))


if __name__ == "__main__":
    if len(sys.argv) > 1:
        FOLDER = sys.argv.pop(1)
    unittest.main()
