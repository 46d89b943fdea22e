#!/usr/bin/env python3
"""docs/architecture.md names the folders one level below the top folders architecture-map.sh
checks (two below web/src/, whose features and clients have parts of their own): each as its path,
as an entry of a listing ("chat/" under "features/"), or as a word "search/" in the text of its
parent's entry, which runs on over the lines indented below the entry's first word."""
import re
import subprocess
import sys

DOC = "docs/architecture.md"
# Each top tree with how many levels below it the map follows.
TREES = {"base": 2, "src": 2, "src/lib": 2, "platform": 2, "room": 2, "rtc_binding": 2, "rtc_glue/src": 2, "tools": 2, "web/src": 3}


def blocks(text):
    """The fenced listings of the page, each a list of its lines."""
    found, current = [], None
    for line in text.splitlines():
        if line.startswith("```"):
            if current is None:
                current = []
            else:
                found.append(current)
                current = None
        elif current is not None:
            current.append(line)
    return found


def entries(block):
    """Each entry of a listing as (path, text): its path from the listing's root, and its text with
    the lines indented below it. A listing whose first line is a lone path is rooted there."""
    root = ""
    first = block[0].split() if block else []
    if len(first) == 1 and first[0].endswith("/"):
        root, block = first[0], block[1:]
    rows = []
    for line in block:
        words = line.split()
        if not words:
            continue
        rows.append((len(line) - len(line.lstrip()), words[0], line))
    found, stack = [], []  # stack of (indent, path)
    for index, (indent, word, line) in enumerate(rows):
        while stack and stack[-1][0] >= indent:
            stack.pop()
        if not word.endswith("/"):
            continue
        if "/" in word[:-1] and not stack:
            path = word
        else:
            path = (stack[-1][1] if stack else root) + word
        text = [line]
        for later_indent, _, later in rows[index + 1:]:
            if later_indent <= indent:
                break
            text.append(later)
        found.append((path, " ".join(text)))
        stack.append((indent, path))
    return found


def tracked_folders():
    listed = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout
    folders = set()
    for name in listed.splitlines():
        parts = name.split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            folders.add("/".join(parts[:depth]))
    return folders


def main():
    text = open(DOC, encoding="utf-8").read()
    known = [entry for block in blocks(text) for entry in entries(block)]
    by_path = {}
    for path, body in known:
        by_path.setdefault(path, []).append(body)
    folders = tracked_folders()
    status = 0
    for tree, levels in TREES.items():
        depth = tree.count("/") + 1
        for folder in sorted(folders):
            below = folder.count("/") + 1 - depth
            if not folder.startswith(tree + "/") or below < 2 or below > levels:
                continue
            parent, name = folder.rsplit("/", 1)
            if f"{folder}/" in text or f"{folder}/" in by_path:
                continue
            word = re.compile(r"(^|[\s(,;])" + re.escape(name) + r"/")
            if any(word.search(body) for body in by_path.get(parent + "/", [])):
                continue
            print(f"{DOC} does not name {folder}/ (a word \"{name}/\" in the entry of {parent}/: what it holds)")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
