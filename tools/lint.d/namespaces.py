"""One namespace rule for the native program: its code lives in `quorin` or a namespace inside it.

Only named namespaces opened at file level count (an anonymous one only gives internal linkage,
as in main.cpp). tests/, bench/, fuzz/ and tools/ are not held to it.
"""

import re
import subprocess
import sys

PROGRAM = ["base", "room", "src", "platform", "config", "records", "rtc_binding", "rtc_glue"]

OPEN = re.compile(r"^(?:inline\s+)?namespace\s*([A-Za-z_][\w:]*)?\s*\{")
CLOSE = re.compile(r"^\}\s*//\s*namespace\b")


def file_level_namespaces(lines):
    depth = 0
    for number, line in enumerate(lines, 1):
        opened = OPEN.match(line)
        if opened:
            if depth == 0:
                yield number, opened.group(1) or ""
            depth += 1
        elif CLOSE.match(line):
            depth = max(0, depth - 1)


def complies(name):
    return name == "" or name == "quorin" or name.startswith("quorin::")


def main():
    listed = subprocess.run(
        ["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", *PROGRAM],
        capture_output=True,
        text=True,
        check=True,
    ).stdout.split()
    failed = False
    for source in sorted(set(listed)):
        if not source.endswith((".h", ".hpp", ".cc", ".cpp")):
            continue
        try:
            with open(source, encoding="utf-8", errors="replace") as handle:
                found = list(file_level_namespaces(handle))
        except FileNotFoundError:
            continue
        for number, name in found:
            if complies(name):
                continue
            print(f"{source}:{number}: namespace {name} at file level: native code lives in quorin or inside it")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
