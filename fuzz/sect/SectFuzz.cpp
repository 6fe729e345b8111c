// Reads the "sect" tables of the input as a WAV file, then imports it with the section
// importer into an empty project.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "FuzzScratch.h"
#include "import/ImporterSECT.h"
#include "import/SectBlock.h"
#include "kivo/riff/Chunk.h"
#include "kivo/riff/File.h"
#include "project/Project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzScratch::Path("sect.wav");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ParseSectBlock(data, size);
    {
        Kivo::RIFF::TplFile<Kivo::RIFF::CForm> file(path, "rb");
        if (Kivo::RIFF::CForm* root = file.CreateRoot(1))
            for (auto it = root->begin(); it != root->end(); ++it)
                if ((*it)->GetId() == Kivo::RIFF::MakeFourCC("sect"))
                    for (const SSectEntry& e : ReadSectBlock(**it).m_entries)
                        IsValidSectEntry(e, 1 << 20);
    }
    Project::CProject project;
    CImporterSECT importer;
    importer.ImportFile(path, project);
    importer.ImportFile(path, project);
    return 0;
}
