#!/usr/bin/python3
"""How much of a program's forms comes out translated with Glotrix.

For any set of Qt Designer .ui files this does what a developer moving a Qt
program over does, and measures it against Qt's own extractor:
  1. lupdate takes the translatable strings of the forms (the reference: a Qt
     program translates 100 % of them);
  2. lxpreview --save-pack writes the forms' texts into a pack;
  3. every text of the pack is replaced by a pseudo-translation;
  4. lxpreview --pack PSEUDO --dump applies it as a running program would;
  5. each lupdate string counts as translated when as many texts of its form
     that held it show their pseudo-translation as lupdate found locations.
It prints one line per form and the total, and lists what stays untranslated.

usage: bench/ui-coverage.py [--lxpreview PATH] [--lupdate PATH] [--require PERCENT] FORM.ui...
The exit status is 1 when the total is below --require (default 0), 2 on a
usage error or when a tool fails.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PSEUDO_SHORTCUT = "Ctrl+Alt+Shift+F12"


def pseudo(path, text):
    # A shortcut must stay a key sequence to be applied at all.
    if path.endswith(".shortcut"):
        return PSEUDO_SHORTCUT if text != PSEUDO_SHORTCUT else "Ctrl+Alt+Shift+F11"
    return "\u01a4" + text + "\u01a5"


def dump_escape(text):
    return (text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")
            .replace("\t", "\\t"))


def run(cmd, may_refuse=False):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode == 1 and may_refuse:
        # Texts the pack cannot hold are named and left out; they count as missed.
        sys.stderr.write(r.stderr.decode("utf-8", "replace"))
    elif r.returncode != 0:
        sys.stderr.write("ui-coverage: %s failed (%d):\n%s" %
                         (" ".join(cmd), r.returncode, r.stderr.decode("utf-8", "replace")))
        sys.exit(2)
    return r.stdout.decode("utf-8")


def parse_dump(out):
    texts = {}
    for line in out.splitlines():
        path, sep, value = line.partition(" = ")
        if sep:
            texts[path] = value
    return texts


def form_names(ui):
    root = ET.parse(ui).getroot()
    cls = (root.findtext("class") or "").strip()
    top = root.find("widget")
    return cls, (top.get("name") if top is not None else "")


def lupdate_strings(lupdate, ui, workdir):
    """(context, source) -> number of locations, as lupdate extracts them."""
    ts = os.path.join(workdir, "forms.ts")
    run([lupdate, "-silent", "-locations", "absolute", ui, "-ts", ts])
    strings = {}
    for ctx in ET.parse(ts).getroot().iter("context"):
        name = ctx.findtext("name")
        for msg in ctx.iter("message"):
            source = msg.findtext("source") or ""
            n = max(1, len(msg.findall("location")))
            strings[(name, source)] = strings.get((name, source), 0) + n
    return strings


def pseudo_pack(pack_in, pack_out):
    """Replaces every value of a UTF8 pack (leaf elements outside SYSTEM)."""
    data = open(pack_in, encoding="utf-8").read()
    head, sep, rest = data.partition("</SYSTEM>")
    if not sep:
        head, rest = "", data
    stack = []

    def leaf(m):
        path = ".".join(stack + [m.group(1)])
        value = m.group(2).replace("&lt;", "<").replace("&gt;", ">")
        new = pseudo(path, value).replace("<", "&lt;").replace(">", "&gt;")
        return "<%s>%s</%s>" % (m.group(1), new, m.group(1))

    out = []
    pos = 0
    token = re.compile(r"<([^<>/]+)>([^<]*)</\1>|<([^<>/]+)>|</([^<>]+)>")
    for m in token.finditer(rest):
        out.append(rest[pos:m.start()])
        pos = m.end()
        if m.group(1) is not None:
            out.append(leaf(m))
        elif m.group(3) is not None:
            stack.append(m.group(3))
            out.append(m.group(0))
        else:
            if stack:
                stack.pop()
            out.append(m.group(0))
    out.append(rest[pos:])
    with open(pack_out, "w", encoding="utf-8") as f:
        f.write(head + sep + "".join(out))


def measure(args, ui, workdir):
    cls, root = form_names(ui)
    strings = lupdate_strings(args.lupdate, ui, workdir)
    base = os.path.join(workdir, "base.lng")
    fake = os.path.join(workdir, "pseudo.lng")
    if os.path.exists(base):
        os.remove(base)
    run([args.lxpreview, ui, "--save-pack", base], may_refuse=True)
    designed = parse_dump(run([args.lxpreview, ui, "--dump"]))
    pseudo_pack(base, fake)
    shown = parse_dump(run([args.lxpreview, ui, "--pack", fake, "--dump"]))
    # Texts of the form that came out translated, by their designed text.
    translated = {}
    for path, value in designed.items():
        if shown.get(path) == dump_escape(pseudo(path, value.replace("\\n", "\n")
                                                 .replace("\\r", "\r").replace("\\t", "\t")
                                                 .replace("\\\\", "\\"))):
            translated[value] = translated.get(value, 0) + 1
    total = done = 0
    missed = []
    for (ctx, source), n in sorted(strings.items()):
        if ctx != cls:
            continue
        got = min(n, translated.get(dump_escape(source), 0))
        total += n
        done += got
        if got < n:
            missed.append("%s: %r (%d of %d)" % (root, source, got, n))
    return total, done, missed


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    p.add_argument("--lxpreview",
                   default=os.path.join(here, "..", "build", "default", "tools", "lxpreview",
                                        "lxpreview"))
    p.add_argument("--lupdate", default="/usr/lib/qt6/bin/lupdate")
    p.add_argument("--require", type=float, default=0.0)
    p.add_argument("forms", nargs="+")
    args = p.parse_args()
    for tool in (args.lxpreview, args.lupdate):
        if not os.access(tool, os.X_OK):
            sys.stderr.write("ui-coverage: no %s\n" % tool)
            return 2
    all_total = all_done = 0
    all_missed = []
    with tempfile.TemporaryDirectory() as workdir:
        for ui in args.forms:
            total, done, missed = measure(args, os.path.abspath(ui), workdir)
            share = 100.0 * done / total if total else 100.0
            print("%-40s %4d of %4d translated (%5.1f %%)" % (os.path.basename(ui), done, total,
                                                             share))
            all_total += total
            all_done += done
            all_missed += missed
    share = 100.0 * all_done / all_total if all_total else 100.0
    print("%-40s %4d of %4d translated (%5.1f %%)" % ("total", all_done, all_total, share))
    for m in all_missed:
        print("untranslated: " + m)
    return 1 if share < args.require else 0


if __name__ == "__main__":
    sys.exit(main())
