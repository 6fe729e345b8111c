// Reads arbitrary bytes as the sound-library index document and walks the records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/init.h>

#include "kivo/soundlibrary/IndexReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the toolkit is initialised on the first input and stays up for the later ones.
    static wxInitializer init;
    Kivo::SoundLibrary::CIndexTree document;
    if (!document.Parse(reinterpret_cast<const char*>(data), size))
        return 0;
    Kivo::SoundLibrary::SIndexData index;
    std::vector<wxString> errors;
    Kivo::SoundLibrary::CIndexReader reader(index, errors);
    reader.Read(document);
    // The sum reads the size of each file record the walk reaches, and the return below depends on
    // it, so the compiler cannot drop the loops as having no effect.
    uint64_t total = 0;
    for (const auto& library : index.libraries)
        for (const auto& bank : library.banks)
            for (const auto& instrument : bank.instruments)
                for (const auto& item : instrument.items)
                    for (const auto& file : item.files)
                        total += uint64_t(file.size) / 1024;
    return total == UINT64_MAX ? 1 : 0;
}
