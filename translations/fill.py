#!/usr/bin/env python3
"""Fills the translation sources after lupdate (see README.md)."""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ru_texts import CH_NEWER_CONTEXTS, RU, RU_KEEP, RU_PLURALS  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

EN_PLURALS = {
    "%n day(s)": ["%n day", "%n days"],
    "%n hour(s)": ["%n hour", "%n hours"],
    "%n minute(s)": ["%n minute", "%n minutes"],
    "%n server(s)": ["%n server", "%n servers"],
    "per %n year(s)": ["per %n year", "per %n years"],
    "per %n mounth(s)": ["per %n month", "per %n months"],
}
EN_TEXTS = {
    "Ожидается синхронизация для доступа к этой функции. Это займёт не больше минуты.":
        "Synchronization is required to access this function. It will take no more than a minute.",
}


def fill(path, english, older=False):
    tree = ET.parse(path)
    root = tree.getroot()
    nforms = 2 if english else 3
    missing = set()
    for ctx in root.findall("context"):
        skip = older and ctx.findtext("name") in CH_NEWER_CONTEXTS
        for msg in ctx.findall("message"):
            src = msg.findtext("source")
            tr = msg.find("translation")
            if tr is None:
                tr = ET.SubElement(msg, "translation")
            for child in list(tr):
                tr.remove(child)
            tr.text = None
            tr.attrib.pop("type", None)
            if msg.get("numerus") == "yes":
                forms = EN_PLURALS.get(src) if english else (None if skip else RU_PLURALS.get(src))
                if not forms:
                    tr.set("type", "unfinished")
                    forms = [""] * nforms
                    if not english and not skip:
                        missing.add(src)
                for f in forms:
                    ET.SubElement(tr, "numerusform").text = f
            elif english:
                if src in EN_TEXTS:
                    tr.text = EN_TEXTS[src]
                else:
                    tr.set("type", "unfinished")
            elif skip or src in RU_KEEP or src not in RU:
                tr.set("type", "unfinished")
                if not skip and src not in RU_KEEP:
                    missing.add(src)
            else:
                tr.text = RU[src]
    if missing:
        print("%s: no Russian for %d texts:" % (os.path.basename(path), len(missing)))
        for src in sorted(missing):
            print("   ", repr(src))
    ET.indent(tree, space="    ")
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        out.write(ET.tostring(root, encoding="unicode"))
        out.write("\n")


if __name__ == "__main__":
    fill(os.path.join(HERE, "zentrava_en.ts"), True)
    fill(os.path.join(HERE, "zentrava_ru.ts"), False)
    fill(os.path.join(HERE, "zentrava_ch.ts"), False, older=True)
