#!/usr/bin/env python3
"""Keeps the folders of src/ on their floors: a lower folder never includes a higher one.

`layers.py check` fails on an include that runs up the floors unless its file is in scripts/layers-allow.txt;
`layers.py count` prints the figures (upward includes by file and by pair of folders, cycles between folders and
between modules, public functions held in mutable pointers and how many of them nothing ever replaces, the modules'
calls tables), with and without the allow-list; `layers.py count -v` adds each module cycle's members and the
includes that close it. `check` also fails on a knot of more than MAX_KNOT modules outside the allowed files, naming
its members and closing includes.

A module is a header and the source of the same name. A module cycle is a set of modules each of which reaches every
other through includes; one that spans folders is a knot.
"""
import fnmatch
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
ALLOW = os.path.join(ROOT, "scripts", "layers-allow.txt")

# Folders on one floor may include each other; Video needs only General and Platform, so it stands beside Win95.
FLOORS = [["Platform"], ["General"], ["Win95", "Video"], ["Render"], ["Raster"], ["World", "Engine"], ["Cog"],
          ["Ai", "Gameplay", "Net"], ["Main"], ["Gui"]]
FLOOR = {folder: level for level, folders in enumerate(FLOORS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/([^"]+)"', re.M)


def source_files():
    for folder in sorted(os.listdir(SRC)):
        for name in sorted(os.listdir(os.path.join(SRC, folder))):
            if name.endswith((".h", ".cpp")):
                yield folder, name


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def includes():
    """Every (folder, file, included folder, included file) of src/."""
    for folder, name in source_files():
        for to_folder, to_name in INCLUDE.findall(read(os.path.join(SRC, folder, name))):
            yield folder, name, to_folder, to_name


def load_allow(seams_only=False):
    """Allow-list entries: a path pattern under src/, a colon, then the reason. The design's own seams come first;
    the entries after the "# Not untangled yet" line are the files still waiting to be untangled."""
    entries = []
    for line in read(ALLOW).splitlines():
        line = line.strip()
        if seams_only and line.startswith("# Not untangled yet"):
            break
        if not line or line.startswith("#"):
            continue
        pattern, _, reason = line.partition(":")
        if not reason.strip():
            sys.exit(f"layers-allow.txt: '{pattern}' gives no reason")
        entries.append(pattern.strip())
    return entries


def allowed(folder, name, allow):
    path = f"{folder}/{name}"
    return any(fnmatch.fnmatchcase(path, pattern) for pattern in allow)


def upward(allow):
    return [(f, n, tf, tn) for f, n, tf, tn in includes()
            if FLOOR.get(tf, -1) > FLOOR.get(f, -1) and not allowed(f, n, allow)]


def strongly_connected(graph):
    """Tarjan's components of a {node: set(nodes)} graph, the ones with more than one node."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(100000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return sorted(found, key=len, reverse=True)


def module_of(folder, name):
    return f"{folder}/{os.path.splitext(name)[0]}"


def graphs(allow):
    """The folder graph and the module graph (header and source are one module), leaving out allowed files."""
    folders, modules = {}, {}
    for f, n, tf, tn in includes():
        if allowed(f, n, allow):
            continue
        if f != tf:
            folders.setdefault(f, set()).add(tf)
        a, b = module_of(f, n), module_of(tf, tn)
        if a != b:
            modules.setdefault(a, set()).add(b)
    return folders, modules


def folders_of(component):
    return sorted({m.split("/")[0] for m in component})


def closing_edges(component, graph):
    """A small set of the component's module edges that, taken away, leave the rest without a cycle: the edges that
    run backwards in an order that puts sinks last and sources first (Eades, Lin and Smyth's greedy order)."""
    left = set(component)
    out = {v: set(graph.get(v, ())) & left for v in left}
    into = {v: {u for u in left if v in out[u]} for v in left}
    head, tail = [], []
    while left:
        progress = True
        while progress:
            progress = False
            for v in sorted(left):
                if not out[v] & left:
                    tail.insert(0, v)
                elif not into[v] & left:
                    head.append(v)
                else:
                    continue
                left.discard(v)
                progress = True
        if left:
            v = max(sorted(left), key=lambda v: len(out[v] & left) - len(into[v] & left))
            head.append(v)
            left.discard(v)
    place = {v: i for i, v in enumerate(head + tail)}
    return sorted((u, v) for u in component for v in out[u] if place[u] > place[v])


def closing_includes(component, graph, allow):
    """The includes behind the closing edges of a component, as "src/folder/file -> folder/header"."""
    edges = set(closing_edges(component, graph))
    return [f"src/{f}/{n} -> {tf}/{tn}" for f, n, tf, tn in includes()
            if (module_of(f, n), module_of(tf, tn)) in edges and not allowed(f, n, allow)]


def knots(allow):
    """The module cycles that span folders, largest first."""
    _, modules = graphs(allow)
    return [c for c in strongly_connected(modules) if len(folders_of(c)) > 1]


# The most modules a knot outside the seams may hold before `check` fails.
MAX_KNOT = 8

POINTER = re.compile(r"^extern\s[^;{}]*?\(\s*\*\s*([A-Za-z_]\w*)\s*\)\s*\(", re.M)


def pointer_functions():
    """Public functions held in mutable pointers (an `extern R (*name)(...)` in a header of src/)."""
    names = set()
    for folder, name in source_files():
        if name.endswith(".h"):
            names.update(POINTER.findall(read(os.path.join(SRC, folder, name))))
    return names


CALLS_TABLE = re.compile(r"^extern\s+(\w+Calls)\s+(\w+_calls)\s*;", re.M)


def calls_tables():
    """The modules' calls tables (an `extern moduleCalls module_calls;` in a header of src/)."""
    tables = set()
    for folder, name in source_files():
        if name.endswith(".h"):
            tables.update(t for _, t in CALLS_TABLE.findall(read(os.path.join(SRC, folder, name))))
    return tables


def replaced(names):
    """The pointers some code assigns or takes the address of (to swap in a spy or a real module)."""
    texts = []
    for top in ("src", "tests", "bench", "fuzz", "tools"):
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            texts += [read(os.path.join(dirpath, f)) for f in files if f.endswith((".h", ".cpp"))]
    text = "\n".join(texts)
    found = set()
    for name in names:
        # An assignment, an address taken, or a test helper that takes the slot by reference.
        assign = re.compile(r"(?<![\w*])" + name + r"\s*=(?!=)|&\s*" + name + r"\b|\b(Override|Keep)\(\s*" + name + r"\b")
        if assign.search(text):
            found.add(name)
    return found


def report(title, allow, details=False):
    ups = upward(allow)
    folders, modules = graphs(allow)
    print(f"{title}:")
    print(f"  upward includes: {len(ups)}")
    by_file = {}
    for f, n, _, _ in ups:
        by_file[f"{f}/{n}"] = by_file.get(f"{f}/{n}", 0) + 1
    for path, count in sorted(by_file.items(), key=lambda kv: (-kv[1], kv[0]))[:12]:
        print(f"    {path} {count}")
    by_folders = {}
    for f, _, tf, _ in ups:
        by_folders[f"{f}->{tf}"] = by_folders.get(f"{f}->{tf}", 0) + 1
    if by_folders:
        print(f"    by folders: {', '.join(f'{pair} {n}' for pair, n in sorted(by_folders.items()))}")
    for component in strongly_connected(folders):
        print(f"  folder cycle: {' '.join(component)}")
    for component in strongly_connected(modules):
        spans = folders_of(component)
        where = f"across {' '.join(spans)}" if len(spans) > 1 else f"in {spans[0]}"
        print(f"  module cycle of {len(component)} {where}")
        if details:
            print(f"    members: {' '.join(component)}")
            for line in closing_includes(component, modules, allow):
                print(f"    closed by {line}")


def count():
    verbose = "-v" in sys.argv
    report("all includes", [])
    report("outside the design's seams", load_allow(seams_only=True), verbose)
    report("outside every allowed file", load_allow(), verbose)
    sizes = [len(c) for c in knots(load_allow())]
    print(f"knots outside the seams: {' '.join(map(str, sizes)) or 'none'} (check allows {MAX_KNOT} modules at most)")
    names = pointer_functions()
    swapped = replaced(names)
    print(f"pointer functions: {len(names)}, never replaced: {len(names - swapped)}")
    print(f"calls tables: {len(calls_tables())}")
    if "-v" in sys.argv:
        for name in sorted(names - swapped):
            print(f"  never replaced: {name}")


def check():
    ups = upward(load_allow())
    for f, n, tf, tn in ups:
        print(f"src/{f}/{n} includes {tf}/{tn}: {f} sits below {tf}")
    folders, _ = graphs(load_allow())
    # Folders of one floor may lean on each other; a cycle through two floors is a fault.
    cycles = [c for c in strongly_connected(folders) if len({FLOOR.get(f, -1) for f in c}) > 1]
    for component in cycles:
        print(f"include cycle between folders: {' '.join(component)}")
    # A knot past the limit: a change to any of its modules may break every other one of them.
    big = [c for c in knots(load_allow()) if len(c) > MAX_KNOT]
    for component in big:
        print(f"knot of {len(component)} modules across {' '.join(folders_of(component))} (at most {MAX_KNOT}): "
              f"{' '.join(component)}")
        for line in closing_includes(component, graphs(load_allow())[1], load_allow()):
            print(f"  closed by {line}")
    if ups or cycles or big:
        sys.exit(1)
    print(f"layers: every include runs down the floors and no knot holds more than {MAX_KNOT} modules")


if __name__ == "__main__":
    {"check": check, "count": count}.get(sys.argv[1] if len(sys.argv) > 1 else "check", check)()
