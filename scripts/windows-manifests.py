#!/usr/bin/env python3
"""Writes the package managers' manifests for a Windows package that was just built: winget's
four files for the installer, Scoop's one for the zip. The templates are the build's
(BUILD/manifest-templates/KIND/, configured from packaging/windows/ with the build's names); what
they leave as {{name}} comes from here: the package's SHA-256 and download address, the texts,
licence and release date of the metainfo, and the exit codes of the installer's script
(BUILD/quenla.nsi), so that each is written once. Every value goes in as a
JSON string or list, which YAML reads as it is.

The download address is RELEASE_URL, the https:// folder the release's files are published in,
followed by the package's file name. Without it the address is a placeholder that cannot be
reached (under .invalid), and the manifest that holds it says so.

Usage: windows-manifests.py winget|scoop BUILD PACKAGE OUTPUT_FOLDER METAINFO [RELEASE_URL]
The files are written to a new folder that then replaces OUTPUT_FOLDER: a failure leaves the
last manifests as they were."""

import hashlib
import json
import os
import re
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

PLACEHOLDER_URL = "https://release-url-not-given.invalid"
PLACEHOLDER_NOTE = ("RELEASE_URL was not given: the download address is a placeholder.",
                    "Build again with RELEASE_URL=https://... (the folder the files are published",
                    "in) before publishing this manifest.")
# An address winget and Scoop take as it is, to which "/FILE" can be added: no space, quote,
# query or fragment.
RELEASE_URL_PATTERN = re.compile(r"https://[A-Za-z0-9.-]+(:[0-9]+)?(/[^\s\"'<>\\^`{|}?#]*)?")
MAX_URL_LENGTH = 2048  # winget's limit on InstallerUrl
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
# {{name}}, or {{name:language}} for a text of the metainfo, or {{exit:name}} for the installer's
# exit code EXIT_NAME.
FIELD = re.compile(r"\{\{([a-z0-9_]+)(?::([a-z_]+))?\}\}")


class Failure(Exception):
    pass


def release_url(given, file_name):
    if not given:
        return PLACEHOLDER_URL + "/" + file_name, False
    base = given.rstrip("/")
    if not RELEASE_URL_PATTERN.fullmatch(base):
        raise Failure("RELEASE_URL must be an https:// address with no space, quote, query or "
                      "fragment: %r" % given)
    url = base + "/" + file_name
    if len(url) > MAX_URL_LENGTH:
        raise Failure("RELEASE_URL gives a download address longer than %d characters: %s" % (
            MAX_URL_LENGTH, url))
    return url, True


def one_line(text):
    return " ".join(text.split())


class Metainfo:
    """The metainfo's texts by language ("" for the untranslated ones)."""

    def __init__(self, path, version):
        try:
            root = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError) as error:
            raise Failure("cannot read the metainfo %s: %s" % (path, error)) from None
        self.licence = root.findtext("project_license")
        self.summaries = {e.get(XML_LANG, ""): one_line(e.text) for e in root.findall("summary")}
        self.paragraphs = {}
        for paragraph in root.findall("description/p"):
            self.paragraphs.setdefault(paragraph.get(XML_LANG, ""), []).append(
                one_line(paragraph.text))
        self.keywords = {}
        for keyword in root.findall("keywords/keyword"):
            self.keywords.setdefault(keyword.get(XML_LANG, ""), []).append(keyword.text.strip())
        # The release of this version; the template's own placeholder where it is not configured.
        dates = [r.get("date") for r in root.findall("releases/release")
                 if r.get("version") in (version, "@PROJECT_VERSION@")]
        self.release_date = dates[0] if dates else None
        if not (self.licence and "" in self.summaries and "" in self.paragraphs):
            raise Failure("the metainfo %s has no licence, summary or description" % path)

    def field(self, name, language):
        language = language or ""
        found = {"summary": self.summaries, "keywords": self.keywords,
                 "description": {k: "\n\n".join(v) for k, v in self.paragraphs.items()},
                 "license": {"": self.licence}, "release_date": {"": self.release_date}}[name]
        if found.get(language) is None:
            raise Failure("the metainfo has no %s%s" % (name, " in " + language if language
                                                        else ""))
        return found[language]


def zip_folder(package):
    """The one folder the zip holds everything in."""
    try:
        with zipfile.ZipFile(package) as archive:
            tops = {name.split("/", 1)[0] for name in archive.namelist()}
    except (OSError, zipfile.BadZipFile) as error:
        raise Failure("cannot read the zip %s: %s" % (package, error)) from None
    if len(tops) != 1:
        raise Failure("the zip %s does not hold one folder: %s" % (package, sorted(tops)))
    return tops.pop()


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest().upper()


def exit_codes(build):
    """The exit codes the configured installer script names (its !define EXIT_NAME CODE), by
    NAME in lower case."""
    path = os.path.join(build, "quenla.nsi")
    with open(path, encoding="utf-8") as f:
        found = re.findall(r"^!define EXIT_([A-Z_]+) ([0-9]+)$", f.read(), re.MULTILINE)
    return {name.lower(): int(code) for name, code in found}


def fill(template, values, metainfo, codes):
    def value(match):
        name, detail = match.groups()
        if name == "exit":
            if detail not in codes:
                raise Failure("the installer script names no exit code EXIT_%s" % detail.upper())
            found = codes[detail]
        elif name in values and not detail:
            found = values[name]
        else:
            found = metainfo.field(name, detail)
        return json.dumps(found, ensure_ascii=False)
    try:
        return FIELD.sub(value, template)
    except KeyError as error:
        raise Failure("the template names an unknown field %s" % error) from None


def note_placeholder(kind, text):
    """The manifest with a line saying its address is a placeholder: a comment after the first
    line in YAML, the first of Scoop's comments ("##") in JSON."""
    if kind == "winget":
        first, _, rest = text.partition("\n")
        return "".join([first + "\n"] + ["# %s\n" % line for line in PLACEHOLDER_NOTE] + [rest])
    manifest = json.loads(text)
    comments = manifest.get("##", [])
    comments = [comments] if isinstance(comments, str) else comments
    manifest = {"##": [" ".join(PLACEHOLDER_NOTE)] + comments,
                **{k: v for k, v in manifest.items() if k != "##"}}
    return json.dumps(manifest, ensure_ascii=False, indent=4) + "\n"


def write_manifests(kind, build, package, output, metainfo_path, given_url):
    templates = os.path.join(build, "manifest-templates", kind)
    if not os.path.isdir(templates):
        raise Failure("%s is missing (configure the build again: cmake --preset windows)" %
                      templates)
    if not os.path.isfile(package):
        raise Failure("%s is missing" % package)
    version = None
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                version = line.split("=", 1)[1].strip()
    metainfo = Metainfo(metainfo_path, version)
    url, given = release_url(given_url, os.path.basename(package))
    # Each in its tool's usual case: both read either.
    values = {"url": url, "sha256": sha256(package)}
    codes = {}
    if kind == "scoop":
        values["sha256"] = values["sha256"].lower()
        values["folder"] = zip_folder(package)
    else:
        codes = exit_codes(build)
    parent = os.path.dirname(os.path.abspath(output))
    os.makedirs(parent, exist_ok=True)
    fresh = tempfile.mkdtemp(prefix=".manifests-", dir=parent)
    try:
        for name in sorted(os.listdir(templates)):
            with open(os.path.join(templates, name), encoding="utf-8") as f:
                template = f.read()
            text = fill(template, values, metainfo, codes)
            if kind == "scoop":
                json.loads(text)  # a template that is not JSON fails here, not in a user's Scoop
            if not given and "{{url}}" in template:
                text = note_placeholder(kind, text)
            with open(os.path.join(fresh, name), "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
        os.chmod(fresh, 0o755)
        if os.path.isdir(output):
            shutil.rmtree(output)
        os.rename(fresh, output)
    except BaseException:
        shutil.rmtree(fresh, ignore_errors=True)
        raise
    return given


def main(argv):
    if len(argv) not in (6, 7) or argv[1] not in ("winget", "scoop"):
        print(__doc__.split("Usage: ", 1)[1].split("\n", 1)[0], file=sys.stderr)
        return 2
    kind, build, package, output, metainfo = argv[1:6]
    try:
        given = write_manifests(kind, build, package, output, metainfo,
                                argv[6] if len(argv) == 7 else "")
    except (Failure, OSError, ValueError) as error:
        print("windows-manifests: %s" % error, file=sys.stderr)
        return 1
    print("windows-manifests: %s" % output)
    if not given:
        print("windows-manifests: %s" % " ".join(PLACEHOLDER_NOTE), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
