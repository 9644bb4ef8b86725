#!/usr/bin/env python3
"""scripts/check-alone over a small tree of its own: every file that does not compile alone
fails the check, also where the precompiled headers it makes hold the missing header for the
files around it, and the same files fail as in the plain form of the check.

usage: check_alone_test.py CXX QT_CORE_INCLUDE_DIRS (joined by ':')
"""
import io
import json
import sys
import tempfile
from contextlib import redirect_stderr
from importlib.machinery import SourceFileLoader
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-alone"

# path -> (text, compiles alone)
TREE = {
    # Fine files, which give QFileInfo and std::deque to the precompiled headers.
    "lib/text.h": ("#pragma once\n#include <QString>\n#include <deque>\n"
                   "struct Text { QString s; std::deque<int> d; };\n", True),
    "lib/text.cpp": ('#include "lib/text.h"\n#include <QFileInfo>\n'
                     "bool exists(const Text& t) { return QFileInfo(t.s).exists(); }\n", True),
    "lib/other.h": ("#pragma once\n#include <QFileInfo>\n#include <deque>\n"
                    "struct Other { std::deque<QFileInfo> files; };\n", True),
    "lib/other.cpp": ('#include "lib/other.h"\n'
                      "int count(const Other& o) { return int(o.files.size()); }\n", True),
    # An include under #if is not followed, and still counts in the compile.
    "lib/guarded.h": ("#pragma once\n#include <QString>\n#if 1\n#include <deque>\n#endif\n"
                      "struct Guarded { std::deque<QString> d; };\n", True),
    # A Qt type in a source without its include.
    "lib/qt_source.cpp": ('#include "lib/text.h"\n'
                          "bool planted(const Text& t) { return QFileInfo(t.s).exists(); }\n", False),
    # A standard type in a header without its include.
    "lib/std_header.h": ("#pragma once\n#include <QString>\n#include <QFileInfo>\n"
                         "struct StdPlant { std::deque<QString> d; };\n", False),
    # A project type in a header without its include.
    "lib/project_header.h": ("#pragma once\n#include <QFileInfo>\n#include <deque>\n"
                             "struct ProjectPlant { Text t; };\n", False),
    # The include comes after the code that needs it.
    "lib/late_include.h": ("#pragma once\n#include <QString>\n"
                           "struct Late { std::deque<QString> d; };\n#include <deque>\n", False),
    # The header's inline destructor needs Part complete, which only its source makes it.
    "lib/whole.h": ("#pragma once\n#include <QString>\n#include <memory>\nstruct Part;\n"
                    "struct Whole { std::unique_ptr<Part> p; ~Whole() {} };\n", False),
    "lib/whole.cpp": ('#include "lib/whole.h"\nstruct Part { QString name; };\n'
                      "Whole make() { return Whole{std::make_unique<Part>()}; }\n", True),
}


def main():
    cxx, qt_dirs = sys.argv[1], sys.argv[2].split(":")
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp).resolve()
        src, build = root / "src", root / "build"
        build.mkdir()
        for name, (text, _) in TREE.items():
            (src / name).parent.mkdir(parents=True, exist_ok=True)
            (src / name).write_text(text)
        flags = f"{cxx} -std=c++20 -fPIC -DQT_CORE_LIB -I{src} " + " ".join(f"-isystem {d}" for d in qt_dirs)
        (build / "compile_commands.json").write_text(json.dumps([
            {"directory": str(build), "file": str(src / name),
             "command": f"{flags} -O2 -g -o {Path(name).stem}.o -c {src / name}"}
            for name in TREE if name.endswith(".cpp")]))

        sys.dont_write_bytecode = True  # no cache beside the script in the source tree
        check_alone = SourceFileLoader("check_alone", str(SCRIPT)).load_module()
        check_alone.ROOT, check_alone.SRC, check_alone.BUILD = root, src, build
        # Every set of system headers worth anything here is precompiled.
        check_alone.PCH_BUILD_COST = 0
        files = sorted(src / name for name in TREE)
        expected = sorted(src / name for name, (_, fine) in TREE.items() if not fine)
        problems = []
        for use_pch in (True, False):
            with redirect_stderr(io.StringIO()) as err:
                jobs, failed, _, pch_of, _ = check_alone.check(files, use_pch, 2)
            form = "with precompiled headers" if use_pch else "plain"
            if len(jobs) != len(TREE):
                problems.append(f"{form}: {len(jobs)} compiles for {len(TREE)} files")
            if sorted(failed) != expected:
                problems.append(f"{form}: failed {[str(p.relative_to(src)) for p in sorted(failed)]}, "
                                f"expected {[str(p.relative_to(src)) for p in expected]}\n{err.getvalue()}")
            if use_pch:
                missing = [str(p.relative_to(src)) for p in expected if p not in pch_of]
                if missing:  # the plants must have been compiled over a precompiled header
                    problems.append(f"no precompiled header for {missing}")
                if "precompiling" in err.getvalue():
                    problems.append(f"a precompiled header failed:\n{err.getvalue()}")
        for problem in problems:
            print(problem, file=sys.stderr)
        print("check-alone test: " + ("failed" if problems else f"{len(expected)} planted faults caught, "
                                      "alike with and without precompiled headers"))
        return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
