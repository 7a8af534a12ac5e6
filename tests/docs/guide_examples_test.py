"""The developer guide's examples held to what they show: each Python block stands, as it is
(but for its indentation), in the file the paragraph before it names, and the make targets and
CMake targets its shell blocks name exist.

    guide_examples_test.py SOURCE_DIR
"""

import os
import re
import sys

BLOCK = re.compile(r"^```(\w*)\n(.*?)^```", re.S | re.M)
SOURCE_NAMED = re.compile(r"`((?:tests|scripts|bench|vcl|packaging|cmake)/[\w/.-]+\.py)`")


def squeezed(text):
    return re.sub(r"\s+", " ", text).strip()


def problems(source_dir):
    guide = open(os.path.join(source_dir, "docs", "DEVELOPING.md"), encoding="utf-8").read()
    makefile = open(os.path.join(source_dir, "Makefile"), encoding="utf-8").read()
    cmake_text = ""
    for folder, _, files in os.walk(source_dir):
        if os.path.basename(folder).startswith("build") or "/." in folder:
            continue
        for name in files:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                cmake_text += open(os.path.join(folder, name), encoding="utf-8").read()
    found = []
    for match in BLOCK.finditer(guide):
        language, body = match.group(1), match.group(2)
        before = guide[:match.start()]
        if language == "python":
            named = SOURCE_NAMED.findall(before[-1500:])
            if not named:
                found.append("a Python example names no file before it: %r" % body[:60])
                continue
            path = os.path.join(source_dir, named[-1])
            text = open(path, encoding="utf-8").read()
            if squeezed(body) not in squeezed(text):
                found.append("the example before line %d is not in %s as written"
                             % (before.count("\n") + 1, named[-1]))
        elif language == "sh":
            for line in body.splitlines():
                command = line.split("#")[0].split()
                if command[:1] == ["make"] and len(command) > 1:
                    target = command[1]
                    if not re.search(r"^%s:" % re.escape(target), makefile, re.M):
                        found.append("make has no target %s" % target)
                if "--target" in command:
                    target = command[command.index("--target") + 1]
                    if not re.search(r"add_custom_target\(%s\b|add_executable\(%s\b"
                                     % (re.escape(target), re.escape(target)), cmake_text):
                        found.append("no CMake target %s" % target)
    return found


def main(arguments):
    found = problems(arguments[0])
    for problem in found:
        print("guide: " + problem)
    if found:
        return 1
    print("guide: every example stands as written")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
