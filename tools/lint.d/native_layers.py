"""The include rules of the native half, read from every `#include` of our C++.

Each folder sits in one layer; a file includes its own folder and the layers below its own, never a
peer of its layer or a layer above. Sealed folders are reached only through the folder named for
them. Qt headers appear only in platform/shell/qt/, in the session-bus players of
platform/media_sessions/, the test player of tests/support/fake_mpris_player.h and the test
notification server of tests/support/fake_notification_server.h with their bus thread, and in the
engine probes of tools/probes/, which stand on their own. tests/, bench/, fuzz/ and tools/ stand outside the program
and may include anything of ours. docs/architecture.md states the same order.
"""

import os
import re
import subprocess
import sys

# Bottom first. The folders of one line are peers: neither includes the other.
LAYERS = [
    ["base"],
    ["config", "records"],
    ["platform/shell", "platform/input", "platform/secure_store", "platform/rt_sched", "platform/gpu_sched", "platform/zone_mark", "platform/denoise", "platform/spellcheck", "platform/media_sessions"],
    ["platform/desktop"],
    ["platform/capture"],
    ["platform/h264_encoder"],
    ["platform/audio_devices"],
    ["rtc_binding/records"],
    ["rtc_glue"],
    ["rtc_binding/native"],
    ["rtc_binding"],
    ["room"],
    ["src/lib/assets"],
    ["src/lib/commands"],
    ["src/lib/windows"],
    ["src/lib/session"],
    ["src/lib/login"],
    ["src/lib/webview"],
    ["src/screen_encoder"],
    ["src/games"],
    [
        "src/downloads",
        "src/global_input",
        "src/managed_update",
        "src/mmcss",
        "src/music",
        "src/native_agc",
        "src/native_http",
        "src/overlay_host",
        "src/screen_capture",
        "src/screen_window",
        "src/toasts",
        "src/spellcheck",
        "src/net_probe",
    ],
    ["src/native_dsp", "src/native_echo", "src/native_share", "src/screen_sound"],
    ["src/native_voice"],
    ["src/app"],
    ["src/main.cpp"],
]

# A sealed folder and the only folders above it that may include it: the modules reach libwebrtc
# through rtc_binding's top headers alone.
SEALED = {
    "rtc_binding/records": {"rtc_glue", "rtc_binding/native", "rtc_binding"},
    "rtc_glue": {"rtc_binding/native"},
    "rtc_binding/native": {"rtc_binding"},
}

OUTSIDE = ("tests/", "bench/", "fuzz/", "tools/")
OURS = ("base/", "room/", "src/", "platform/", "config/", "records/", "rtc_binding/", "rtc_glue/", "tests/", "tools/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT = re.compile(r"Q[A-Za-z]*(/|$|\.h$)")

RANK = {folder: rank for rank, line in enumerate(LAYERS) for folder in line}


def folder_of(path):
    """The longest layer folder that holds the path, or None."""
    parts = path.split("/")
    for length in range(len(parts), 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in RANK:
            return candidate
    return None


def target_of(source, include, quoted):
    if include.startswith(OURS):
        return include
    if quoted:
        local = os.path.normpath(os.path.join(os.path.dirname(source), include))
        if os.path.exists(local):
            return local
    return None


def problems_of(source, lines):
    outside = source.startswith(OUTSIDE)
    own = None if outside else folder_of(source)
    if not outside and own is None:
        yield 0, f"{source}: its folder has no layer in tools/lint.d/native_layers.py"
        return
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quoted, include = match.group(1) == '"', match.group(2)
        if QT.match(include) and not source.startswith(
            ("platform/shell/qt/", "platform/media_sessions/", "tests/support/fake_mpris_player.h",
             "tests/support/fake_notification_server.h", "tests/support/bus_thread.h", "tools/probes/")
        ):
            yield number, f"Qt headers belong in platform/shell/qt/ ({include})"
            continue
        if outside:
            continue
        target = target_of(source, include, quoted)
        if target is None:
            continue
        theirs = folder_of(target)
        if theirs is None:
            if not target.startswith(OUTSIDE):
                yield number, f"{include} is in no layer"
            else:
                yield number, f"the program includes nothing of {target.split('/')[0]}/ ({include})"
            continue
        if theirs == own:
            continue
        if theirs in SEALED and own not in SEALED[theirs]:
            reached = ", ".join(f"{folder}/" for folder in sorted(SEALED[theirs]))
            yield number, f"{theirs}/ is included only from {reached} ({include})"
        elif RANK[theirs] == RANK[own]:
            yield number, f"{own}/ and {theirs}/ are peers and include nothing of each other ({include})"
        elif RANK[theirs] > RANK[own]:
            yield number, f"{own}/ may not include {theirs}/, a layer above it ({include})"


def sources():
    listed = subprocess.run(
        ["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", "*.h", "*.hpp", "*.cc", "*.cpp", ":!web"],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    return sorted(set(listed.split()))


def main():
    failed = False
    for source in sources():
        if not os.path.isfile(source):
            continue
        with open(source, encoding="utf-8", errors="replace") as handle:
            for number, problem in problems_of(source, handle):
                print(f"{source}:{number}: {problem}")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
