"""One namespace rule for the native program: its code lives in `quorin` or a namespace inside it.

Only named namespaces opened at file level count (an anonymous one only gives internal linkage,
as in main.cpp); the folders listed below predate the rule and keep
their own until they move, and the check fails once one of them complies, so that the list only
shrinks. tests/, bench/, fuzz/ and tools/ are not held to it.
"""

import re
import subprocess
import sys

NOT_YET = ["rtc_binding", "rtc_glue"]
PROGRAM = ["src", "platform", "config", "records", "rtc_binding", "rtc_glue"]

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
    pending = {folder: False for folder in NOT_YET}
    for source in sorted(set(listed)):
        if not source.endswith((".h", ".hpp", ".cc", ".cpp")):
            continue
        try:
            with open(source, encoding="utf-8", errors="replace") as handle:
                found = list(file_level_namespaces(handle))
        except FileNotFoundError:
            continue
        waiting = next((folder for folder in NOT_YET if source.startswith(folder + "/")), None)
        for number, name in found:
            if complies(name):
                continue
            if waiting:
                pending[waiting] = True
                continue
            print(f"{source}:{number}: namespace {name} at file level: native code lives in quorin or inside it")
            failed = True
    for folder, still in pending.items():
        if not still:
            print(f"{folder}/ now follows the namespace rule: take it off NOT_YET in tools/lint.d/namespaces.py")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
