#!/usr/bin/env python3
"""Fails when engine/, game/ or tools/ code includes a module that docs/module-matrix.md does not allow,
or when a header includes the whole of nlohmann/json (headers name it through json_fwd.hpp).

Usage: check_includes.py [ROOT]   (ROOT defaults to the repository; its docs/module-matrix.md is the table)
One line per wrong include: FILE:LINE: MODULE includes TARGET (allowed: ...). Exit 1 when any.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:engine|game|tools|tests)/[^"]+)"')
WHOLE_JSON = re.compile(r"^\s*#\s*include\s+<nlohmann/json\.hpp>")
ROW = re.compile(r"^\|\s*`([^`]+)`[^|]*\|(.*)\|\s*$")


def read_matrix(path):
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m:
                allowed[m.group(1)] = re.findall(r"`([^`]+)`", m.group(2))
    if not allowed:
        sys.exit(f"includes: {path}: no module rows found")
    return allowed


def module_of(path):
    """engine/core/x.cpp -> engine/core; game/gatefire_setup.cpp -> game; tools/a/b.cpp -> tools/a."""
    parts = path.split("/")
    return parts[0] if len(parts) == 2 else "/".join(parts[:2])


def row_for(module, allowed):
    if module in allowed:
        return allowed[module]
    wildcard = module.split("/")[0] + "/*"
    return allowed.get(wildcard)


def permits(patterns, target):
    for p in patterns:
        # "game/*": any subsystem, and the game's own start-up at game/ (gatefire_setup).
        if p == target or (p.endswith("/*") and (target == p[:-2] or (target.startswith(p[:-1]) and target.count("/") == 1))):
            return True
    return False


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    matrix = os.path.join(root, "docs", "module-matrix.md")
    allowed = read_matrix(matrix)
    faults = []
    for top in ("engine", "game", "tools"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                source = module_of(path)
                patterns = row_for(source, allowed)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        if name.endswith(".h") and WHOLE_JSON.match(line):
                            faults.append(f"{path}:{number}: a header includes <nlohmann/json.hpp>; "
                                          "use <nlohmann/json_fwd.hpp> and include the whole in the .cpp")
                            continue
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = module_of(m.group(1)) if m.group(1).count("/") > 1 else m.group(1).split("/")[0]
                        if target == source:
                            continue
                        if patterns is None:
                            faults.append(f"{path}:{number}: module {source} has no row in docs/module-matrix.md")
                            break
                        if not permits(patterns, target):
                            faults.append(f"{path}:{number}: {source} includes {m.group(1)} "
                                          f"(allowed: {' '.join(patterns) if patterns else 'nothing'})")
    for fault in faults:
        print(f"includes: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
