// Feeds arbitrary bytes to the container, package and plain readers.
// Run: fuzz_filestream -max_total_time=60 CORPUS tests/kivo/filestream/data
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include <wx/init.h>

#include "FuzzScratch.h"
#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/filestream/OpenFileInputStream.h"
#include "kivo/filestream/VSPFileInputStream.h"

using namespace Kivo::FileStream;

namespace {

// Writes each input to one scratch file, whose path is set once at start-up, and opens it with
// skip off and then on. Each pass takes three readers through the same exercise: the one
// OpenFileInputStream supplies, then the two concrete classes whatever the bytes look like.
std::string g_path;

void Exercise(Kivo::Stream::IInput& s, CMetaData& meta)
{
    uint8_t buf[256];
    int32_t v = 0;
    ReadVSPBank(s, &v);
    ReadVSPVersion(s, &v);
    IsVSPFile(s);
    // An empty stream has length 0, so this also tries a seek to -1.
    s.Seek(s.GetLength() - 1);
    s.Seek(0);
    while (s.Read(buf, sizeof buf).LastRead() > 0) {
    }
    meta.GetCRC();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxInitialize();
    g_path = FuzzScratch::Path("filestream.bin");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FILE* f = std::fopen(g_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        // The file is not removed between inputs, so going on here could replay the bytes of an
        // earlier one.
        return 0;
    }
    const wxString path(g_path);
    for (bool skip : {false, true}) {
        CMetaData meta;
        Kivo::Stream::IInput* raw = nullptr;
        // May leave raw null, hence the test before use.
        OpenFileInputStream(path, &raw, meta, nullptr, skip);
        std::unique_ptr<Kivo::Stream::IInput> s(raw);
        if (s)
            Exercise(*s, meta);
        CMetaData m2;
        DUZOFileInputStream c(path, &m2, skip);
        Exercise(c, m2);
        CMetaData m3;
        CVSPFileInputStream p(path, &m3, skip);
        Exercise(p, m3);
    }
    return 0;
}
