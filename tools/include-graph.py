#!/usr/bin/env python3
"""Draws which files of each package under pkg/ use which, and fails on a loop.

A file here is a stem: lexer.h and lexer.cc are one, "lexer". Stem A uses
stem B when a source or header of A includes B's header (found beside it,
in the package's include/<name>/ or testing/include/<name>/). Each package
is printed as its stems in an order where every stem comes after those it
uses, with what each uses; a loop between two or more stems of one package
is printed and the exit status is 1.

  tools/include-graph.py [ROOT]
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def stem(path):
    name = path.name
    for suffix in (".h.in", ".h", ".cc"):
        if name.endswith(suffix):
            return name[: -len(suffix)]
    return name


def package_graph(pkg):
    files = [p for p in pkg.rglob("*") if p.is_file() and p.name.endswith((".h", ".cc", ".h.in"))]
    # What an include names, to the stem of the file in this package.
    by_include = {}
    for p in files:
        rel = p.relative_to(pkg)
        parts = rel.parts
        if parts[0] in ("include",) and len(parts) >= 3:
            by_include["/".join(parts[1:])] = stem(p)
        elif parts[0] == "testing" and len(parts) >= 4 and parts[1] == "include":
            by_include["/".join(parts[2:])] = "testing/" + stem(p)
        else:
            by_include["/".join(parts)] = ("testing/" if parts[0] == "testing" else "") + stem(p)
            if p.name.endswith(".h.in"):
                # A header the build configures into the package's include path.
                by_include[pkg.name + "/" + p.name[: -len(".in")]] = stem(p)
    graph = {}
    for p in files:
        rel = p.relative_to(pkg)
        me = ("testing/" if rel.parts[0] == "testing" else "") + stem(p)
        uses = graph.setdefault(me, set())
        for name in INCLUDE.findall(p.read_text(encoding="utf-8")):
            target = by_include.get(name)
            if target and target != me:
                uses.add(target)
    return graph


def order(graph):
    """A topological order, or the loop that prevents one."""
    done, active, out = set(), [], []

    def visit(node):
        if node in done:
            return None
        if node in active:
            return active[active.index(node):] + [node]
        active.append(node)
        for n in sorted(graph[node]):
            loop = visit(n)
            if loop:
                return loop
        active.pop()
        done.add(node)
        out.append(node)
        return None

    for node in sorted(graph):
        loop = visit(node)
        if loop:
            return None, loop
    return out, None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    status = 0
    for pkg in sorted(p for p in (root / "pkg").iterdir() if p.is_dir()):
        graph = package_graph(pkg)
        stems, loop = order(graph)
        if loop:
            print(f"pkg/{pkg.name}: LOOP {' -> '.join(loop)}")
            status = 1
            continue
        print(f"pkg/{pkg.name}")
        for s in stems:
            uses = ", ".join(sorted(graph[s]))
            print(f"  {s}" + (f" <- {uses}" if uses else ""))
    return status


if __name__ == "__main__":
    sys.exit(main())
