#!/usr/bin/env python3
"""Lists the services registry's slots (every Kivo::TService<T> the sources read or fill, see
kivo/app/Services.h) and the process-wide singletons whose Get() or GetInstance() holds state
of its own instead of reading a slot, and fails when the list of those in this file no longer
matches the sources: a new one is to become a slot, a moved one leaves the list."""

import os
import re
import sys

# "path Class": what the instance holds. Shorten this list; never lengthen it.
KNOWN = {
    "kivo/app/ui/Application.cpp CApplication": "the toolkit's application object, which the toolkit makes",
    "src/main/App.cpp CApp": "the toolkit's application object, which the toolkit makes",
    "kivo/filesystem/TempFolder.cpp CExitHook": "the exit hook that empties the temporary folders; it must run "
    "at exit whoever installed what",
    "kivo/art/BitmapCache.cpp CExitHook": "the exit hook that frees the bitmap cache before the toolkit goes",
    "kivo/art/BitmapCache.cpp CBitmapCache": "a cache of a pure function (the embedded icons at a scale), "
    "freed by its exit hook",
    "kivo/audio/AudioSystem.cpp CAudioSystem": "derived from the audio backend's slot: made over the installed "
    "backend on first use, so the sound system starts only when asked, and made again when the backend changes",
    "kivo/filemanager/view/logic/RenameRules.cpp CDummy": "an empty rule set that holds nothing",
    "tumo/port/Port.cpp CProtocolDummy": "a protocol that does nothing and holds nothing",
    "kivo/filemanager/SniffedNames.cpp CSniffedNames": "the slot's fallback: loaded from the user's data folder "
    "on first use and saved by an exit hook only when it was used",
    "kivo/soundlibrary/SoundLibrary.cpp CSoundLibrary": "the slot's fallback: made on first use (its worker "
    "thread and index request start then) and freed by a toolkit module at exit",
}

SKIP = {"tests", "docs", "resources", "packaging", "scripts", "fuzz", "bench", "cmake"}
DEFINITION = re.compile(r"\b([A-Za-z_]\w*)::Get(?:Instance)?\(\)\s*(?:const\s*)?\{")
SLOT = re.compile(r"\bT(?:Scoped)?Service<\s*((?:::)?[A-Za-z_][\w:]*)\s*>")
# The registry's own template parameter.
GENERIC = {"T"}
MAKES = re.compile(r"\bnew\b|make_unique|make_shared")
# A Get() that answers what another class's Get() does (a home read from a slot) is checked there.
DELEGATES = re.compile(r"\b[A-Za-z_]\w*::Get(?:Instance)?\(\)")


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
    if MAKES.search(code):
        return True
    return "TService<" not in code and DELEGATES.search(code[1:]) is None


def sources(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if top in SKIP or top.startswith((".", "build")) or not os.path.isdir(path):
            continue
        for folder, _, files in os.walk(path):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    file = os.path.join(folder, name)
                    with open(file, encoding="utf-8", errors="replace") as f:
                        yield os.path.relpath(file, root).replace(os.sep, "/"), f.read()


def scan(root):
    found = set()
    slots = {}
    for path, text in sources(root):
        for m in SLOT.finditer(text):
            name = m.group(1).lstrip(":")
            if name not in GENERIC:
                # Written qualified or not, a slot goes by its class's own name.
                slots.setdefault(name.split("::")[-1], set()).add(path)
        if not path.endswith(".cpp"):
            continue
        for m in DEFINITION.finditer(text):
            if holds_state(body(text, m.end() - 1)):
                found.add(path + " " + m.group(1))
    return found, slots


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..")
    found, slots = scan(root)
    print(f"Registry slots ({len(slots)}):")
    for name in sorted(slots):
        print(f"  slot {name}: {', '.join(sorted(slots[name]))}")
    print(f"Singletons with state of their own ({len(found & KNOWN.keys())}):")
    for entry in sorted(found & KNOWN.keys()):
        print(f"  {entry}: {KNOWN[entry]}")
    new = sorted(found - KNOWN.keys())
    gone = sorted(KNOWN.keys() - found)
    for entry in new:
        print(f"NEW: {entry} holds its own state; give it a slot in the services registry")
    for entry in gone:
        print(f"GONE: {entry} no longer holds its own state; take it off the list")
    return 1 if new or gone else 0


if __name__ == "__main__":
    sys.exit(main())
