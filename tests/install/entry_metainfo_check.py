"""Checks that the installed desktop entry and AppStream metainfo say the same things in each
language, and that the metainfo describes the release it is installed with.

    entry_metainfo_check.py ENTRY METAINFO VERSION

The entry's Comment is the metainfo's summary and its Keywords the metainfo's keywords, in
English and in every translation of either; the release VERSION has a description. Exits 1 with
the differences. Standard library only.
"""

import sys
import xml.etree.ElementTree as ET

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def entry_values(path):
    """The [Desktop Entry] group's keys, "Key" or "Key[lang]", with their values."""
    values = {}
    group = None
    with open(path, encoding="utf-8") as entry:
        for line in entry:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                values[key.strip()] = value.strip()
    return values


def by_language(values, key):
    """{lang: value} for Key ("" for the untranslated one) and Key[lang]."""
    found = {}
    for name, value in values.items():
        if name == key:
            found[""] = value
        elif name.startswith(key + "[") and name.endswith("]"):
            found[name[len(key) + 1:-1]] = value
    return found


def main(entry_path, metainfo_path, version):
    entry = entry_values(entry_path)
    component = ET.parse(metainfo_path).getroot()
    faults = []

    summaries = {s.get(XML_LANG, ""): s.text.strip() for s in component.findall("summary")}
    comments = by_language(entry, "Comment")
    if comments != summaries:
        faults.append(f"the entry's Comment {comments} is not the metainfo's summary {summaries}")

    keywords = {}
    for keyword in component.findall("keywords/keyword"):
        keywords.setdefault(keyword.get(XML_LANG, ""), []).append(keyword.text.strip())
    entry_keywords = {lang: [k for k in value.split(";") if k]
                      for lang, value in by_language(entry, "Keywords").items()}
    if not keywords.get(""):
        faults.append("the metainfo has no keywords")
    if entry_keywords != keywords:
        faults.append(f"the entry's Keywords {entry_keywords} are not the metainfo's {keywords}")

    release = component.find(f"releases/release[@version='{version}']")
    if release is None:
        faults.append(f"the metainfo has no release {version}")
    elif not "".join(release.findtext("description/p", default="").split()):
        faults.append(f"the metainfo's release {version} has no description")

    for fault in faults:
        print(f"entry and metainfo: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
