#!/usr/bin/env python3
"""Lists the process-wide singletons whose Get() holds state of its own instead of reading a
services registry slot (kivo/app/Services.h), and fails when the list in this file no longer
matches the sources: a new one is to become a slot, a moved one leaves the list."""

import os
import re
import sys

# "path Class": what the instance holds. Shorten this list; never lengthen it.
KNOWN = {
    "keyboard/Engine.cpp CEngine": "the live keyboard engine and the retired ones",
    "kivo/filemanager/SniffedNames.cpp CSniffedNames": "a fallback made when no slot is installed",
    "kivo/filemanager/view/logic/RenameRules.cpp CDummy": "an empty rule set",
    "kivo/app/ui/Application.cpp CApplication": "the toolkit's application object",
    "kivo/audio/AudioSystem.cpp CAudioSystem": "the audio system",
    "kivo/filesystem/TempFolder.cpp CExitHook": "the exit hook that empties the temporary folder",
    "kivo/art/BitmapCache.cpp CBitmapCache": "the bitmap cache",
    "kivo/art/BitmapCache.cpp CExitHook": "the exit hook that frees the bitmap cache",
    "src/framework/globalprogress/Progress.cpp CProgress": "the stack of progress instances",
    "src/main/App.cpp CApp": "the toolkit's application object",
    "tumo/port/Port.cpp CProtocolDummy": "a protocol that does nothing",
}

SKIP = {"tests", "docs", "resources", "packaging", "scripts", "fuzz", "bench", "cmake"}
DEFINITION = re.compile(r"\b([A-Za-z_]\w*)::Get\(\)\s*(?:const\s*)?\{")
MAKES = re.compile(r"\bnew\b|make_unique|make_shared")


def body(text, brace):
    depth = 0
    for i in range(brace, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[brace:i + 1]
    return text[brace:]


def holds_state(code):
    # A slot reads the registry; a stand-in answered while nothing is installed is allowed,
    # an instance made here is not.
    return "TService<" not in code or MAKES.search(code) is not None


def scan(root):
    found = set()
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if top in SKIP or top.startswith((".", "build")) or not os.path.isdir(path):
            continue
        for folder, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                file = os.path.join(folder, name)
                with open(file, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for m in DEFINITION.finditer(text):
                    if holds_state(body(text, m.end() - 1)):
                        found.add(os.path.relpath(file, root).replace(os.sep, "/") + " " + m.group(1))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..")
    found = scan(root)
    for entry in sorted(found & KNOWN.keys()):
        print(f"{entry}: {KNOWN[entry]}")
    new = sorted(found - KNOWN.keys())
    gone = sorted(KNOWN.keys() - found)
    for entry in new:
        print(f"NEW: {entry} holds its own state; give it a slot in the services registry")
    for entry in gone:
        print(f"GONE: {entry} no longer holds its own state; take it off the list")
    return 1 if new or gone else 0


if __name__ == "__main__":
    sys.exit(main())
