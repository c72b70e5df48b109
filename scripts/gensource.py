"""gensource.py: what the scripts that write generated sources share: their command line
[--check] [--out PATH], and writing the source or checking that the committed one is what
the script writes. Standard library only.
"""
import os
import sys


def run(args, script, out, source, usage):
    """Writes source() to out, or with --check exits 1 when out differs from it.

    script names the calling script in messages; usage is printed for a bad command line.
    """
    check = False
    rest = list(args)
    while rest:
        word = rest.pop(0)
        if word == "--check":
            check = True
        elif word == "--out" and rest:
            out = rest.pop(0)
        else:
            print(usage, file=sys.stderr)
            return 2
    text = source()
    if check:
        try:
            with open(out, encoding="utf-8") as f:
                current = f.read()
        except OSError as error:
            print("%s: cannot read %s (%s)" % (script, out, error), file=sys.stderr)
            return 1
        if current != text:
            print("%s: %s is not what the script writes: run scripts/%s.py" % (script, out, script), file=sys.stderr)
            return 1
        return 0
    with open(out + ".tmp", "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(out + ".tmp", out)
    return 0


def const_source_path(name):
    """The path of a generated source of the constant tables, src/Game/Const/<name>."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return os.path.join(root, "src", "Game", "Const", name)
