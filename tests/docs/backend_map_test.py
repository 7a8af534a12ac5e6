"""The developer guide's backend map holds to the code: every function of vcl/backend.h and every
member of Surface (vcl/surface.h) has a row, each file a row names exists and names its function,
each backend's main file opens with the guide's keys in the guide's order, and no file under vcl/
includes assets/, app/ or animation/.

    backend_map_test.py SOURCE_DIR
"""

import os
import re
import sys

# The folders whose headers the class layer must not include.
APPLICATION_FOLDERS = ("assets", "app", "animation")

_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
_CODE_NAME = re.compile(r"`([^`]+)`")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def block_of(text, opening):
    """The text between the brace that follows `opening` and its matching brace."""
    start = text.index("{", text.index(opening)) + 1
    depth = 1
    for at in range(start, len(text)):
        if text[at] == "{":
            depth += 1
        elif text[at] == "}":
            depth -= 1
            if depth == 0:
                return text[start:at]
    raise ValueError("no end to " + opening)


def without_comments(text):
    return re.sub(r"//[^\n]*", "", text)


def virtual_members(class_body):
    """The virtual members a class declares, its destructor aside."""
    declarations = re.findall(r"\bvirtual\b([^;{(]*)\(", without_comments(class_body))
    return [d.split()[-1] for d in declarations if "~" not in d]


def backend_functions(header):
    """The functions a backend defines: the free functions of namespace backend, and the
    members of NativeForm, as Class::Member."""
    text = without_comments(header)
    body = block_of(text, "namespace backend")
    form = block_of(body, "class NativeForm")
    free = body
    for kind in ("struct", "class"):
        for name in re.findall(r"\b%s\s+(\w+)\s*\{" % kind, body):
            free = free.replace(block_of(free, "%s %s" % (kind, name)), "")
    names = re.findall(r"^[\w:<>,\s&*]+?\b(\w+)\s*\([^;{]*\)\s*;", free, re.M)
    return names + ["NativeForm::" + m for m in virtual_members(form)]


def surface_members(header):
    return ["Surface::" + m for m in virtual_members(block_of(header, "class Surface"))]


def parse_map(guide):
    """The map's header cells and rows (lists of cells), as written."""
    lines = [line for line in guide.splitlines() if line.startswith("| function")]
    if len(lines) != 1:
        raise AssertionError("the guide holds %d backend maps, not one" % len(lines))
    table = guide[guide.index(lines[0]):].splitlines()
    rows = []
    for line in table:
        if not line.startswith("|"):
            break
        rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
    return rows[0], rows[2:]


def guide_keys(guide):
    match = re.search(r"The keys, in this order: ([^.]+)\.", " ".join(guide.split()))
    if not match:
        raise AssertionError("the guide does not list the opening list's keys")
    return [key.strip() for key in match.group(1).split(",")]


def opening_keys(source):
    """The keys of the list that opens a backend's main file, before its first include: each
    item's words up to its colon, or the whole item where it has no key."""
    opening = source[: source.index("#include")]
    items = re.findall(r"^// - (.*)", opening, re.M)
    return [re.match(r"([A-Z][\w -]*):|(.*)", item).group(1) or item for item in items]


def check(source_dir):
    vcl = os.path.join(source_dir, "vcl")
    guide = read(os.path.join(source_dir, "docs", "DEVELOPING.md"))
    failures = []

    header, rows = parse_map(guide)
    keys = guide_keys(guide)
    backends = [_CODE_NAME.findall(cell) for cell in header[2:]]  # each column's folders
    functions = backend_functions(read(os.path.join(vcl, "backend.h")))
    members = surface_members(read(os.path.join(vcl, "surface.h")))
    named = [_CODE_NAME.findall(row[0]) for row in rows]
    named = [names[0] if names else row[0] for names, row in zip(named, rows)]

    for function in functions + members:
        if function not in named:
            failures.append("%s has no row in the backend map" % function)
    for function in named:
        if function not in functions + members:
            failures.append("the map's row %s is no function of backend.h or surface.h" % function)

    for row, function in zip(rows, named):
        if len(row) != len(header):
            failures.append("the row of %s has %d cells, not %d"
                            % (function, len(row), len(header)))
            continue
        if row[1] not in keys:
            failures.append("the row of %s has the key %r, none of %s" % (function, row[1], keys))
        member = function.split("::")[-1]
        for folders, cell in zip(backends, row[2:]):
            files = _CODE_NAME.findall(cell)
            if not files:
                failures.append("%s names no file for %s" % (folders[0], function))
            for name in files:
                path = os.path.join(vcl, name)
                inside = any(name.startswith(folder[len("vcl/"):] + "/") for folder in folders)
                if not inside and name != "surface.h":
                    failures.append("%s: %s is not in %s" % (function, name, " or ".join(folders)))
                elif not os.path.isfile(path):
                    failures.append("%s: vcl/%s does not exist" % (function, name))
                elif not re.search(r"\b%s\s*\(" % member, read(path)):
                    failures.append("%s: vcl/%s does not name it" % (function, name))

    for folders in backends:
        name = folders[0][len("vcl/"):]
        main = os.path.join(vcl, name, name + "_backend.cpp")
        if not os.path.isfile(main):
            failures.append("the backend %s has no main file vcl/%s/%s_backend.cpp"
                            % (name, name, name))
        elif opening_keys(read(main)) != keys:
            failures.append("vcl/%s/%s_backend.cpp opens with the keys %s, not %s"
                            % (name, name, opening_keys(read(main)), keys))

    for folder, _, files in os.walk(vcl):
        for file in sorted(files):
            path = os.path.join(folder, file)
            if not file.endswith((".h", ".cpp", ".in")):
                continue
            for included in _INCLUDE.findall(read(path)):
                if included.split("/")[0] in APPLICATION_FOLDERS:
                    failures.append("%s includes %s: the class layer knows no application"
                                    % (os.path.relpath(path, source_dir), included))
    return failures


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    failures = check(argv[1])
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("the backend map holds")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
