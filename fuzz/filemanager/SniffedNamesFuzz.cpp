// Reads arbitrary bytes, from memory, as the learned sound names "sniffed_names.xml",
// then saves them.
#include <cstddef>
#include <cstdint>

#include <wx/init.h>
#include <wx/mstream.h>

#include "kivo/filemanager/SniffedNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    // Never loaded from or saved to: the bytes come and go through streams.
    Kivo::FileManager::Util::CSniffedNames names("/nonexistent/sniffed_names.xml");
    wxMemoryInputStream in(data, size);
    names.Load(in);
    wxMemoryOutputStream out;
    names.Save(out);
    return 0;
}
