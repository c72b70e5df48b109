#!/bin/sh
# Layer check: fails on an #include under src/ that the module table in
# CMakeLists.txt does not allow.
#
# The module table (the vd_module rows) is the one source. Each row gives a
# module's folder and the modules it uses (USES); a file belongs to the module
# whose folder is the longest prefix of its path, so Engine/Gr/Dx9 is module
# Dx9, not Gr. The rules:
# - A file includes a header of another module (by full or relative path) only
#   when its module declares that module in USES, and every declared use is
#   made by some include: no dead USES.
# - Base (Rtl with the platform layer, Compress, Crypt, Services) uses nothing
#   of Engine, Net or Game.
# - A use from one of Engine, Net and Game into another of them is a crossing
#   and carries a line "# CROSSINGS <module>: <what it carries>" right above
#   the row. The allowed crossings that used to be listed here live there now.
# - A module's private header (*Int.h) is included only inside its own module.
# - A system header (an <...> include that is not the C or C++ standard
#   library's own) is included only by a module that declares it on a line
#   "# PLATFORM <header>...: <why>" right above its row, or by the one file
#   named on "# PLATFORM <header>... in <file>: <why>". The platform
#   headers that used to be listed here (PLATFORM) live there now.
# - A module linked without including its headers (the row's LINKS) carries
#   a line "# LINKS <module>: <why>" above the row, and includes none of them.
# - Modules that use each other (USES or LINKS, directly or round a loop) link
#   as a cycle of static libraries: only the runtime layer (Rtl, RtlExe,
#   Compress and the platform layer) may. A folder of a module without a row
#   of its own (the map's layers, the sound engine's devices and its music
#   library's adapter) belongs to that module.
# Later work that is told to add a line to CROSSINGS or PLATFORM declares the
# use or the header in the module table, with its reason; a line without one
# is refused. Tests and benchmarks are not checked.
#
# Usage: check-layers.sh [tree]   (the tree holding src/ and CMakeLists.txt;
# by default the checkout this script sits in)
set -eu
root=${1:-"$(dirname "$0")/.."}
exec python3 - "$root" <<'EOF'
import os
import re
import sys

root = sys.argv[1]
src = os.path.join(root, "src")
TOPS = ("Engine", "Net", "Game")

# The C and C++ standard library's own headers: never the platform's.
STANDARD = set("""
assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h
setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h stdint.h stdio.h stdlib.h
stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h wctype.h
cassert ccomplex cctype cerrno cfenv cfloat cinttypes ciso646 climits clocale cmath csetjmp
csignal cstdalign cstdarg cstdbool cstddef cstdint cstdio cstdlib cstring ctgmath ctime cuchar
cwchar cwctype
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution expected filesystem format forward_list
fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch
limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue
random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span
sstream stack stdexcept stop_token streambuf string string_view syncstream system_error thread
tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant
vector version
""".split())

problems = []


def fail(where, message):
    problems.append("%s: %s" % (where, message))


# --- The module table -------------------------------------------------------
table_path = os.path.join(root, "CMakeLists.txt")
with open(table_path, encoding="utf-8") as f:
    table_lines = f.read().split("\n")

ANNOTATION = re.compile(r"^\s*#\s*(CROSSINGS|PLATFORM|LINKS)\b(.*)$")
modules = {}      # name -> {"dir", "top", "uses", "crossings", "headers", "file_headers", "line"}
pending = []      # annotation lines waiting for the row below them
i = 0
while i < len(table_lines):
    line = table_lines[i]
    stripped = line.strip()
    m = ANNOTATION.match(line)
    if m:
        pending.append((i + 1, m.group(1), m.group(2)))
        i += 1
        continue
    if stripped.startswith("#"):
        i += 1
        continue
    if re.match(r"vd_module\s*\(", stripped):
        start = i
        text = ""
        while True:
            text += " " + table_lines[i].split("#", 1)[0]
            if ")" in table_lines[i].split("#", 1)[0]:
                break
            i += 1
            if i >= len(table_lines):
                fail("CMakeLists.txt:%d" % (start + 1), "vd_module row without its closing parenthesis")
                break
        i += 1
        words = text[text.index("(") + 1:text.rindex(")") if ")" in text else len(text)].split()
        where = "CMakeLists.txt:%d" % (start + 1)
        if len(words) < 2:
            fail(where, "vd_module row without a name and a folder")
            pending = []
            continue
        name, folder = words[0], words[1].strip("/")
        lists = {}
        key = None
        for w in words[2:]:
            if re.fullmatch(r"[A-Z_]+", w):
                key = w
                lists.setdefault(key, [])
            elif key is None:
                fail(where, "module %s: %s before any keyword" % (name, w))
            else:
                lists[key].append(w)
        if name in modules:
            fail(where, "module %s has two rows" % name)
        mod = {"dir": folder, "top": folder.split("/")[0], "uses": lists.get("USES", []),
               "links": lists.get("LINKS", []), "link_reasons": {}, "crossings": {}, "headers": set(), "file_headers": {}, "line": where,
               "used": set(), "headers_used": set()}
        for at, kind, rest in pending:
            awhere = "CMakeLists.txt:%d" % at
            head, colon, why = rest.partition(":")
            if not colon or not why.strip():
                fail(awhere, "%s line without its reason after a colon: %s" % (kind, rest.strip()))
                continue
            names = head.split()
            if kind != "PLATFORM":
                if len(names) != 1:
                    fail(awhere, "%s line names one module: %s" % (kind, head.strip()))
                    continue
                mod["crossings" if kind == "CROSSINGS" else "link_reasons"][names[0]] = awhere
            else:
                if "in" in names:
                    k = names.index("in")
                    if k != len(names) - 2 or k == 0:
                        fail(awhere, "PLATFORM line: <header>... in <file>: <why>")
                        continue
                    path = folder + "/" + names[-1]
                    mod["file_headers"].setdefault(path, set()).update(n.lower() for n in names[:k])
                else:
                    if not names:
                        fail(awhere, "PLATFORM line names no header")
                    mod["headers"].update(n.lower() for n in names)
        pending = []
        modules[name] = mod
        continue
    if pending and stripped:
        for at, kind, rest in pending:
            fail("CMakeLists.txt:%d" % at, "%s line not right above a vd_module row" % kind)
        pending = []
    i += 1
for at, kind, rest in pending:
    fail("CMakeLists.txt:%d" % at, "%s line not right above a vd_module row" % kind)

if not modules:
    fail("CMakeLists.txt", "no vd_module rows found")

by_dir = {m["dir"]: n for n, m in modules.items()}


def module_of(path):
    """The module whose folder is the longest prefix of a path under src/."""
    parts = path.split("/")
    for k in range(len(parts) - 1, 0, -1):
        name = by_dir.get("/".join(parts[:k]))
        if name:
            return name
    return None


# Row rules: uses name modules, Base stays below, crossings carry their reason.
for name, mod in sorted(modules.items()):
    if not os.path.isdir(os.path.join(src, mod["dir"])):
        fail(mod["line"], "module %s: no folder src/%s" % (name, mod["dir"]))
    for use in mod["links"]:
        if use not in mod["link_reasons"]:
            fail(mod["line"], "module %s links %s without its reason (a line '# LINKS %s: <why>' above the row)"
                 % (name, use, use))
    for use, awhere in mod["link_reasons"].items():
        if use not in mod["links"]:
            fail(awhere, "LINKS %s above module %s, whose row does not link it" % (use, name))
    for use in mod["uses"] + mod["links"]:
        other = modules.get(use)
        if other is None:
            fail(mod["line"], "module %s uses %s, which has no row in the module table" % (name, use))
            continue
        if use in mod["links"] and use in mod["uses"]:
            fail(mod["line"], "module %s names %s both in USES and in LINKS" % (name, use))
        if mod["top"] == "Base" and other["top"] in TOPS:
            fail(mod["line"], "module %s: Base uses nothing of Engine, Net or Game (uses %s)" % (name, use))
        elif mod["top"] in TOPS and other["top"] in TOPS and other["top"] != mod["top"]:
            if use not in mod["crossings"] and use not in mod["link_reasons"]:
                fail(mod["line"], "module %s uses %s across %s/%s without its reason "
                     "(a line '# CROSSINGS %s: <what it carries>' above the row)"
                     % (name, use, mod["top"], other["top"], use))
    for use, awhere in mod["crossings"].items():
        other = modules.get(use)
        if use not in mod["uses"]:
            fail(awhere, "CROSSINGS %s above module %s, which does not use it" % (use, name))
        elif other is not None and not (other["top"] in TOPS and mod["top"] in TOPS
                                        and other["top"] != mod["top"]):
            fail(awhere, "CROSSINGS %s above module %s: not a crossing between Engine, Net and Game"
                 % (use, name))

# Cycles: the strongly connected parts of the use graph (Tarjan's walk).
CYCLES_ALLOWED = (
    {"Rtl", "RtlExe", "Compress", "Win32", "Exe", "Nt", "ErrDump"},
)
graph = {n: [u for u in m["uses"] + m["links"] if u in modules] for n, m in modules.items()}
order, low, stack, on_stack, parts = {}, {}, [], set(), []
for first in sorted(graph):
    if first in order:
        continue
    work = [(first, iter(graph[first]))]
    order[first] = low[first] = len(order)
    stack.append(first)
    on_stack.add(first)
    while work:
        node, edges = work[-1]
        for nxt in edges:
            if nxt not in order:
                order[nxt] = low[nxt] = len(order)
                stack.append(nxt)
                on_stack.add(nxt)
                work.append((nxt, iter(graph[nxt])))
                break
            if nxt in on_stack:
                low[node] = min(low[node], order[nxt])
        else:
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == order[node]:
                part = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    part.append(top)
                    if top == node:
                        break
                if len(part) > 1:
                    parts.append(sorted(part))
for part in parts:
    if not any(set(part) <= allowed for allowed in CYCLES_ALLOWED):
        fail(min(modules[n]["line"] for n in part),
             "modules %s use each other, a cycle of libraries: only the runtime layer links as one "
             "(make them one module, or hand the lower one what it calls at start-up)" % ", ".join(part))

# --- The includes -----------------------------------------------------------
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".h", ".hpp", ".inl", ".c", ".cpp")
files = []
for d, dirs, names in os.walk(src):
    dirs.sort()
    for n in sorted(names):
        if n.endswith(SOURCES):
            files.append(os.path.relpath(os.path.join(d, n), src).replace(os.sep, "/"))


def resolve(base, inc):
    """The path under src/ of a project header, or None for a header from outside."""
    candidates = [os.path.normpath(inc)]
    if base is not None:
        candidates.insert(0, os.path.normpath(os.path.join(base, inc)))
    for c in candidates:
        c = c.replace(os.sep, "/")
        if not c.startswith("../") and os.path.isfile(os.path.join(src, c)):
            return c
    return None


for path in files:
    name = module_of(path)
    if name is None:
        fail("src/" + path, "belongs to no module: no vd_module row's folder holds it")
        continue
    mod = modules[name]
    with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
        for number, text in enumerate(f, 1):
            m = INCLUDE.match(text)
            if not m:
                continue
            where = "src/%s:%d" % (path, number)
            quoted, inc = m.group(1) == '"', m.group(2).strip()
            target = resolve(os.path.dirname(path) if quoted else None, inc)
            if target is None:
                header = inc.lower()
                if header in STANDARD:
                    continue
                if header in mod["headers"] or header in mod["file_headers"].get(path, ()):
                    mod["headers_used"].add(header)
                    continue
                fail(where, "<%s> is a system header module %s does not declare "
                     "(a line '# PLATFORM %s: <why>' above its row in the module table)"
                     % (inc, name, inc))
                continue
            owner = module_of(target)
            if owner is None or owner == name:
                continue
            other = modules[owner]
            if os.path.basename(target).endswith("Int.h"):
                fail(where, "%s is module %s's private header; module %s may not include it"
                     % (target, owner, name))
            elif mod["top"] == "Base" and other["top"] in TOPS:
                fail(where, "Base includes nothing of Engine, Net or Game (%s of module %s)"
                     % (target, owner))
            elif owner in mod["links"]:
                fail(where, "module %s includes %s of module %s: declare it in USES, not LINKS"
                     % (name, target, owner))
            elif owner not in mod["uses"]:
                fail(where, "module %s includes %s of module %s but does not declare USES %s"
                     % (name, target, owner, owner))
            mod["used"].add(owner)

for name, mod in sorted(modules.items()):
    for use in mod["uses"]:
        if use in modules and use not in mod["used"]:
            fail(mod["line"], "module %s declares USES %s but includes none of its headers (dead use)"
                 % (name, use))
    declared = set(mod["headers"])
    for hs in mod["file_headers"].values():
        declared |= hs
    for header in sorted(declared - mod["headers_used"]):
        fail(mod["line"], "module %s declares PLATFORM %s but no file of it includes it" % (name, header))

if problems:
    for p in problems:
        print(p)
    print("check-layers: %d problem(s) with the module table (CMakeLists.txt)" % len(problems))
    sys.exit(1)
print("check-layers: ok")
EOF
