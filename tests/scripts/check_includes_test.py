#!/usr/bin/env python3
"""The include check on a small tree: each include the matrix forbids is named, with its line, and so
is a header that includes the whole JSON library; the allowed ones (own module, a listed module,
engine/* from the game, json_fwd.hpp) pass; the exit code is 1."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
script = os.path.join(here, "..", "..", "scripts", "check_includes.py")
run = subprocess.run([sys.executable, script, os.path.join(here, "wrong_include")], capture_output=True, text=True)
expected = [
    "includes: engine/core/a.h:3: engine/core includes engine/physics/b.h (allowed: nothing)",
    "includes: engine/physics/b.h:2: a header includes <nlohmann/json.hpp>; "
    "use <nlohmann/json_fwd.hpp> and include the whole in the .cpp",
    "includes: game/ui/c.h:3: game/ui includes game/player/d.h (allowed: engine/*)",
    "includes: game/ui/c.h:4: game/ui includes tests/x.h (allowed: engine/*)",
]
got = run.stderr.splitlines()
if run.returncode != 1 or got != expected:
    print(f"exit {run.returncode}, stderr:\n{run.stderr}\nexpected exit 1 and:\n" + "\n".join(expected))
    sys.exit(1)
