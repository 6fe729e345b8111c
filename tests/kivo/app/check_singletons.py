#!/usr/bin/env python3
"""Lists the services registry's slots (every Kivo::TService<T> the sources read or fill, see
kivo/app/Services.h), the process-wide singletons whose Get() or GetInstance() holds state
of its own instead of reading a slot, and the libraries' mutable g_ globals at namespace
scope, and fails when the lists of those in this file no longer match the sources: a new
singleton is to become a slot, a new global a member of its owner (or a slot), and a moved
one leaves its list."""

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

# "path g_name": the mutable namespace-scope g_ globals of the libraries and why each stays.
# Shorten this list; never lengthen it.
GLOBALS = {
    "kivo/app/ui/Application.cpp g_application": "the toolkit's application object, which the toolkit makes",
    "src/main/App.cpp g_app": "the toolkit's application object, which the toolkit makes",
    "src/main/App.cpp g_layoutsRegistered": "the toolkit's layout handlers are registered once per process, "
    "whichever application object starts first",
    "kivo/art/BitmapCache.cpp g_cache": "the bitmap cache (CBitmapCache above)",
    "widgets/ImageResource.cpp g_images": "a cache of a pure function (the embedded images by name), freed by "
    "its exit hook",
    "kivo/filemanager/SniffedNames.cpp g_instance": "the sniffed names' slot fallback (CSniffedNames above)",
    "kivo/filemanager/SniffedNames.cpp g_instanceMutex": "guards the sniffed names' slot fallback",
    "codec/CodecVersionList.cpp g_list": "the encode versions' table, the same whenever it is built: made on "
    "first use, freed when the instrument tab closes",
    "widgets/WidgetBase.cpp g_tabFocused": "follows the toolkit's keyboard focus, which is process-wide: "
    "a press in any window ends it for all of them",
    "kivo/soundlibrary/Queries.cpp g_extensionMutex": "guards the extension-to-partition map, which lives with "
    "the process",
    "programs/convert/SoundIdentification.cpp g_identifier": "the installed identifier; programs_convert is "
    "standard C++ only (tier 0), below the registry in kivo/app (wxBase)",
    "programs/ArchiveFile.cpp g_writer": "the installed file writer; programs is standard C++ only (tier 0), "
    "below the registry in kivo/app (wxBase)",
    "project/ParamSet.cpp g_changeStamps": "the clock every parameter set takes its change stamps from, so "
    "stamps compare across sets and projects",
    "import/AudioFile.cpp g_opens": "counts the audio files opened anywhere in the process, for the checks "
    "that a run opens each file once",
    "tumo/CRC.cpp g_tablesReady": "set once during static initialisation, before any checksum is asked for",
    "tumo/CRCFold.cpp g_wideAllowed": "whether the process's checksums may take the wide instructions, for "
    "the comparison of the two paths; tumo is below the registry",
    "audio/MediaBuffer.cpp g_zeroPage": "the page of silence every page-less table entry points at; never "
    "written",
    "kivo/filemanager/util/SourceExtensions.cpp g_noSourceExtensions": "a stand-in that holds nothing",
    "kivo/product/Services.cpp g_noPeek": "a stand-in that holds nothing",
    "kivo/product/Services.cpp g_noLocalFiles": "a stand-in that holds nothing",
    "kivo/filestream/MetaData.cpp g_dummyHook": "a stand-in that holds nothing",
}

SKIP = {"tests", "docs", "resources", "packaging", "scripts", "fuzz", "bench", "cmake"}
DEFINITION = re.compile(r"\b([A-Za-z_]\w*)::Get(?:Instance)?\(\)\s*(?:const\s*)?\{")
SLOT = re.compile(r"\bT(?:Scoped)?Service<\s*((?:::)?[A-Za-z_][\w:]*)\s*>")
# The registry's own template parameter.
GENERIC = {"T"}
MAKES = re.compile(r"\bnew\b|make_unique|make_shared")
# A Get() that answers what another class's Get() does (a home read from a slot) is checked there.
DELEGATES = re.compile(r"\b[A-Za-z_]\w*::Get(?:Instance)?\(\)")

# An unindented definition of a g_ variable: namespace scope in these sources, which never
# indent a namespace's body. Declarations (extern) and constants are left out.
GLOBAL = re.compile(r"^(?!return\b|extern\b|using\b|typedef\b)(?:(?:static|inline|thread_local|constinit)\s+)*"
                    r"(?:[A-Za-z_][\w:]*(?:<[^;=(){}]*>)?[\s*&]+)+(g_\w+)\s*(?:=|;|\{|\[)", re.M)
CONSTANT = re.compile(r"\b(?:const|constexpr)\b")
# A program's own sources (a folder that builds an executable and no library) keep their
# command's state as they like; the check covers the libraries.
MAKES_PROGRAM = re.compile(r"\badd_executable\s*\(")
MAKES_LIBRARY = re.compile(r"\b(?:add_library|vask_library)\s*\(")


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


def is_program(folder):
    try:
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return False
    return MAKES_PROGRAM.search(text) is not None and MAKES_LIBRARY.search(text) is None


def sources(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if top in SKIP or top.startswith((".", "build")) or not os.path.isdir(path):
            continue
        programs = []
        for folder, _, files in os.walk(path):
            if is_program(folder):
                programs.append(folder + os.sep)
            program = any((folder + os.sep).startswith(p) for p in programs)
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    file = os.path.join(folder, name)
                    with open(file, encoding="utf-8", errors="replace") as f:
                        yield os.path.relpath(file, root).replace(os.sep, "/"), f.read(), program


def mutable_globals(text):
    for m in GLOBAL.finditer(text):
        line = text[m.start():text.find("\n", m.start())]
        if not CONSTANT.search(line):
            yield m.group(1)


def scan(root):
    found = set()
    slots = {}
    globals_ = set()
    for path, text, program in sources(root):
        if not program:
            globals_.update(path + " " + name for name in mutable_globals(text))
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
    return found, slots, globals_


def report(title, found, known, new_text, gone_text):
    """Prints the known entries found, then the new and the gone ones; true when there are any."""
    print(f"{title} ({len(found & known.keys())}):")
    for entry in sorted(found & known.keys()):
        print(f"  {entry}: {known[entry]}")
    new = sorted(found - known.keys())
    gone = sorted(known.keys() - found)
    for entry in new:
        print(f"NEW: {entry} {new_text}")
    for entry in gone:
        print(f"GONE: {entry} {gone_text}")
    return bool(new or gone)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..")
    found, slots, globals_ = scan(root)
    print(f"Registry slots ({len(slots)}):")
    for name in sorted(slots):
        print(f"  slot {name}: {', '.join(sorted(slots[name]))}")
    failed = report("Singletons with state of their own", found, KNOWN,
                    "holds its own state; give it a slot in the services registry",
                    "no longer holds its own state; take it off the list")
    failed |= report("Mutable globals of the libraries", globals_, GLOBALS,
                     "is a mutable global; make it a member of its owner or a slot in the services registry",
                     "is no longer a mutable global; take it off the list")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
