#!/usr/bin/env python3
"""Writes the forms of bench_runtime: Designer files of a made-up program.

usage: bench_runtime_forms.py forms OUT_DIR
           writes OUT_DIR/*.ui and OUT_DIR/bench_forms.h (the forms' table)
       bench_runtime_forms.py translate TS_IN TS_OUT LANG
           fills every message of a .ts that lupdate wrote with a made-up
           translation into LANG (de or fr), marked finished

The program has a few dozen forms: small dialogs, mid-sized windows with tabs,
trees and lists, a main window with menus and actions, and a settings dialog of
several hundred widgets. About a third of the widgets keep Designer's default
names with '_' (label_2, checkBox_14), and a sub-form (SubAddress) with its own
texts is placed on several forms. Everything is drawn from a fixed seed: the
same files every time.
"""
import os
import random
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

WORDS = ("account address advanced alert allow appearance apply archive automatic backup "
         "background border browse buffer cache cancel certificate change check close colour "
         "column compress confirm connection copy create current data default delete "
         "destination detail device directory disable display document download edit "
         "enable encoding entry error export file filter folder font format general group "
         "height hidden history host image import include index interval item keyboard "
         "language layout level limit line list load local lock margin message mode name "
         "network notify number offset open option order output page password path "
         "pattern port preview print priority profile proxy quality queue recent refresh "
         "remote remove rename report reset restore rule save schedule screen search "
         "select server session setting shortcut show size source spacing speed start "
         "status style sync system tab template text theme time timeout title toolbar "
         "update upload user value version view volume warning width window workspace").split()

rng = random.Random(20261213)


def phrase(lo=1, hi=4):
    words = [rng.choice(WORDS) for _ in range(rng.randint(lo, hi))]
    words[0] = words[0].capitalize()
    return " ".join(words)


class Namer:
    """Widget names: a third keep Designer's defaults (label_2), the rest are
    a programmer's (lblHostName, chkAutoSave)."""

    def __init__(self):
        self.used = {}

    def __call__(self, cls, prefix):
        base = {"QLabel": "label", "QPushButton": "pushButton", "QCheckBox": "checkBox",
                "QRadioButton": "radioButton", "QGroupBox": "groupBox", "QLineEdit": "lineEdit",
                "QComboBox": "comboBox", "QSpinBox": "spinBox", "QWidget": "widget",
                "QTabWidget": "tabWidget", "QTreeWidget": "treeWidget",
                "QListWidget": "listWidget", "QToolButton": "toolButton"}.get(cls, "widget")
        if rng.random() < 0.35:
            n = self.used.get(base, 0)
            self.used[base] = n + 1
            return base if n == 0 else "%s_%d" % (base, n + 1)
        while True:
            name = prefix + "".join(w.capitalize() for w in
                                    (rng.choice(WORDS) for _ in range(rng.randint(1, 2))))
            if name not in self.used:
                self.used[name] = 1
                return name


def s(text):
    return "<string>%s</string>" % escape(text)


def prop(name, text):
    return "<property name=\"%s\">%s</property>" % (name, s(text))


class Form:
    def __init__(self, name, kind):
        self.name = name
        self.kind = kind  # QDialog, QWidget, QMainWindow
        self.names = Namer()
        self.custom = set()

    def tips(self):
        out = ""
        if rng.random() < 0.3:
            out += prop("toolTip", phrase(3, 8))
        if rng.random() < 0.1:
            out += prop("statusTip", phrase(3, 6))
        return out

    def leaf(self):
        """One row of a form: a label and an editor, or a single widget."""
        r = rng.random()
        if r < 0.30:
            lbl = self.names("QLabel", "lbl")
            kind = rng.choice(("QLineEdit", "QComboBox", "QSpinBox"))
            ed = self.names(kind, {"QLineEdit": "edt", "QComboBox": "cbx", "QSpinBox": "spn"}[kind])
            extra = ""
            if kind == "QComboBox":
                extra = "".join("<item>%s</item>" % prop("text", phrase(1, 2))
                                for _ in range(rng.randint(2, 5)))
            elif kind == "QLineEdit" and rng.random() < 0.5:
                extra = prop("placeholderText", phrase(2, 4))
            elif kind == "QSpinBox" and rng.random() < 0.5:
                extra = prop("suffix", " " + rng.choice(("ms", "px", "s", "MB", "pt")))
            # A row of its own: uic keeps only one widget of a layout item.
            return ("<layout class=\"QHBoxLayout\" name=\"row_%s\">" % lbl
                    + "<item><widget class=\"QLabel\" name=\"%s\">%s%s</widget></item>" % (lbl, prop("text", phrase() + ":"), self.tips())
                    + "<item><widget class=\"%s\" name=\"%s\">%s%s</widget></item></layout>" % (kind, ed, extra, self.tips()))
        if r < 0.55:
            n = self.names("QCheckBox", "chk")
            return "<widget class=\"QCheckBox\" name=\"%s\">%s%s</widget>" % (n, prop("text", phrase(2, 5)), self.tips())
        if r < 0.65:
            n = self.names("QRadioButton", "rb")
            return "<widget class=\"QRadioButton\" name=\"%s\">%s%s</widget>" % (n, prop("text", phrase(1, 3)), self.tips())
        if r < 0.80:
            n = self.names("QPushButton", "btn")
            return "<widget class=\"QPushButton\" name=\"%s\">%s%s</widget>" % (n, prop("text", phrase(1, 2)), self.tips())
        n = self.names("QLabel", "lbl")
        return "<widget class=\"QLabel\" name=\"%s\">%s%s</widget>" % (n, prop("text", phrase(3, 10)), self.tips())

    def items(self, n):
        return "".join("<item>%s</item>" % self.leaf() for _ in range(n))

    def box(self, rows):
        n = self.names("QGroupBox", "grp")
        return ("<widget class=\"QGroupBox\" name=\"%s\">%s<layout class=\"QVBoxLayout\" name=\"lay_%s\">%s</layout></widget>"
                % (n, prop("title", phrase(1, 3)), n, self.items(rows)))

    def sub(self):
        self.custom.add("SubAddress")
        n = self.names("SubAddress", "sub")
        return "<widget class=\"SubAddress\" name=\"%s\"/>" % n

    def tree(self):
        n = self.names("QTreeWidget", "tree")
        cols = "".join("<column>%s</column>" % prop("text", phrase(1, 2)) for _ in range(rng.randint(2, 4)))
        return "<widget class=\"QTreeWidget\" name=\"%s\">%s</widget>" % (n, cols)

    def listw(self):
        n = self.names("QListWidget", "lst")
        its = "".join("<item>%s</item>" % prop("text", phrase(1, 3)) for _ in range(rng.randint(3, 8)))
        return "<widget class=\"QListWidget\" name=\"%s\">%s</widget>" % (n, its)

    def page(self, body):
        n = self.names("QWidget", "tab")
        return ("<widget class=\"QWidget\" name=\"%s\"><attribute name=\"title\">%s</attribute>%s"
                "<layout class=\"QVBoxLayout\" name=\"lay_%s\">%s</layout></widget>"
                % (n, s(phrase(1, 2)), self.tips(), n, body))

    def tabs(self, pages):
        n = self.names("QTabWidget", "tabs")
        return "<widget class=\"QTabWidget\" name=\"%s\">%s</widget>" % (n, "".join(pages))

    def write(self, path, body):
        top = ("<widget class=\"%s\" name=\"%s\">%s"
               % (self.kind, self.name, prop("windowTitle", phrase(1, 3))))
        if self.kind == "QMainWindow":
            acts, menus = [], []
            for m in range(4):
                mn = "menu%s" % phrase(1, 1)
                mn = "menu_%d" % (m + 1) if m % 2 else "mnu" + phrase(1, 1).replace(" ", "")
                mine = []
                for a in range(rng.randint(4, 9)):
                    an = "action%s_%d" % (phrase(1, 1), a) if a % 3 == 0 else "act%s%d%d" % (phrase(1, 1), m, a)
                    acts.append("<action name=\"%s\">%s%s</action>" % (an, prop("text", phrase(1, 3)), prop("toolTip", phrase(2, 5)) if a % 2 else ""))
                    mine.append("<addaction name=\"%s\"/>" % an)
                menus.append("<widget class=\"QMenu\" name=\"%s\">%s%s</widget>" % (mn, prop("title", phrase(1, 1)), "".join(mine)))
                menus[-1] = menus[-1]
            top += ("<widget class=\"QWidget\" name=\"centralwidget\"><layout class=\"QVBoxLayout\" name=\"layCentral\">%s</layout></widget>"
                    "<widget class=\"QMenuBar\" name=\"menubar\">%s%s</widget>"
                    % (body, "".join(menus), "".join("<addaction name=\"%s\"/>" % m.split('"')[3] for m in menus)))
            top += "".join(acts)
        else:
            top += "<layout class=\"QVBoxLayout\" name=\"layMain\">%s</layout>" % body
        top += "</widget>"
        custom = ""
        if self.custom:
            custom = ("<customwidgets><customwidget><class>SubAddress</class><extends>QWidget</extends>"
                      "<header>bench_subforms.h</header></customwidget></customwidgets>")
        ui = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\"><class>%s</class>%s%s<resources/><connections/></ui>\n"
              % (self.name, top, custom))
        ET.fromstring(ui)  # well-formed
        with open(path, "w", encoding="utf-8") as f:
            f.write(ui)


def item(xml):
    return "<item>%s</item>" % xml


def make_forms(out):
    os.makedirs(out, exist_ok=True)
    forms = []  # (class, kind)

    def emit(form, body):
        form.write(os.path.join(out, form.name + ".ui"), body)
        forms.append((form.name, form.kind))

    # The sub-form: an address block reused on several forms.
    f = Form("SubAddress", "QWidget")
    emit(f, f.items(6))
    # Small dialogs.
    for i in range(24):
        f = Form("Dlg%s%d" % (phrase(1, 1), i), "QDialog")
        body = f.items(rng.randint(2, 8))
        if i % 4 == 0:
            body += item(f.box(rng.randint(2, 5)))
        if i % 6 == 1:
            body += item(f.sub())
        emit(f, body)
    # Mid-sized windows.
    for i in range(8):
        f = Form("Wnd%s%d" % (phrase(1, 1), i), "QWidget")
        pages = [f.page(item(f.box(rng.randint(3, 7))) + item(f.box(rng.randint(3, 7))))
                 for _ in range(rng.randint(2, 4))]
        body = item(f.tabs(pages)) + item(f.tree()) + item(f.listw()) + f.items(4)
        if i % 3 == 0:
            body += item(f.sub()) + item(f.sub())
        emit(f, body)
    # The main window.
    f = Form("MainWindow", "QMainWindow")
    emit(f, item(f.tabs([f.page(f.items(8) + item(f.tree())) for _ in range(3)])) + item(f.sub()))
    # The settings dialog: several hundred widgets on tabs of group boxes.
    f = Form("SettingsDialog", "QDialog")
    pages = [f.page("".join(item(f.box(rng.randint(6, 11))) for _ in range(4))) for _ in range(8)]
    emit(f, item(f.tabs(pages)) + item(f.sub()) + f.items(3))

    with open(os.path.join(out, "bench_forms.h"), "w", encoding="utf-8") as h:
        h.write("// Written by bench_runtime_forms.py: the forms of bench_runtime.\n#pragma once\n")
        for name, _ in forms:
            h.write("#include \"ui_%s.h\"\n" % name)
        h.write("\n#define BENCH_FORMS(X) \\\n")
        h.write(" \\\n".join("    X(%s, %s)" % (name, kind) for name, kind in forms if name != "SubAddress"))
        h.write("\n")


# Made-up translations: every word changes, the length stays about the same,
# and the marks a text may carry (':' at the end, a leading space) stay.
def translate(text, lang):
    out = []
    for w in text.split(" "):
        if not w or not w[0].isalpha():
            out.append(w)
            continue
        tail = ":" if w.endswith(":") else ""
        core = w[:-1] if tail else w
        if lang == "de":
            t = core.replace("a", "ä").replace("o", "ö").replace("u", "ü") + "en"
        else:
            t = core.replace("e", "é").replace("a", "à") + "e"
        if core[0].isupper():
            t = t[0].upper() + t[1:]
        out.append(t + tail)
    return " ".join(out)


def fill_ts(src, dst, lang):
    tree = ET.parse(src)
    root = tree.getroot()
    root.set("language", {"de": "de_DE", "fr": "fr_FR"}[lang])
    for msg in root.iter("message"):
        source = msg.find("source").text or ""
        tr = msg.find("translation")
        if tr is None:
            tr = ET.SubElement(msg, "translation")
        tr.text = translate(source, lang)
        tr.attrib.pop("type", None)
    tree.write(dst, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "forms":
        make_forms(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "translate":
        fill_ts(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)
