#!/usr/bin/env python3
"""Fills the translation sources after lupdate (see README.md)."""
import os
import xml.etree.ElementTree as ET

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
# Plural texts of pages that other files build; kept here so their plurals work in English.
EXTRA_PLURALS = {
    "CountriesDelegate": ["%n server(s)"],
    "OptimalServer": ["%n server(s)"],
    "PaymentRate": ["per %n year(s)", "per %n mounth(s)"],
    "DialogCodeSelect": ["%n day(s)"],
    "DialogRestoreCode": ["%n day(s)"],
}


def add_extra(root):
    contexts = {c.findtext("name"): c for c in root.findall("context")}
    for name, sources in EXTRA_PLURALS.items():
        ctx = contexts.get(name)
        if ctx is None:
            ctx = ET.SubElement(root, "context")
            ET.SubElement(ctx, "name").text = name
            contexts[name] = ctx
        have = {m.findtext("source") for m in ctx.findall("message")}
        for src in sources:
            if src in have:
                continue
            msg = ET.SubElement(ctx, "message", numerus="yes")
            ET.SubElement(msg, "source").text = src
            ET.SubElement(msg, "translation")


def fill(path, english):
    tree = ET.parse(path)
    root = tree.getroot()
    add_extra(root)
    nforms = 2 if english else 3
    for msg in root.iter("message"):
        src = msg.findtext("source")
        tr = msg.find("translation")
        if tr is None:
            tr = ET.SubElement(msg, "translation")
        for child in list(tr):
            tr.remove(child)
        tr.text = None
        tr.attrib.pop("type", None)
        if msg.get("numerus") == "yes":
            forms = EN_PLURALS.get(src) if english else [src] * nforms
            if not forms:
                tr.set("type", "unfinished")
                forms = [""] * nforms
            for f in forms:
                ET.SubElement(tr, "numerusform").text = f
        elif english:
            if src in EN_TEXTS:
                tr.text = EN_TEXTS[src]
            else:
                tr.set("type", "unfinished")
        else:
            tr.text = src
    ET.indent(tree, space="    ")
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        out.write(ET.tostring(root, encoding="unicode"))
        out.write("\n")


if __name__ == "__main__":
    fill(os.path.join(HERE, "zentrava_en.ts"), True)
    fill(os.path.join(HERE, "zentrava_ru.ts"), False)
    fill(os.path.join(HERE, "zentrava_ch.ts"), False)
