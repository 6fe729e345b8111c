// Sound names learned from a partition's fresh file list.
#include <gtest/gtest.h>

#include <memory>

#include "kivo/protocolmanager/SoundNames.h"

using Kivo::FileManager::Util::CSniffedNames;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::CFileMap;

namespace {

// Puts the file in partition 0, bank 0. Callers give different locations to keep the files apart,
// and ownership passes to the map.
void AddNamed(CFileMap& files, int32_t location, const wxString& name)
{
    auto file = std::make_unique<CFile>(Kivo::Protocol::FileTransfer::SFileLocation{0, 0, location});
    file->SetName(name);
    files.Insert(std::move(file));
}

}  // namespace

TEST(SoundNames, OnlyPianoAndSampleLibraryPartitionsTeachNames)
{
    struct SCase {
        const char* partition;
        int table;  // -1: none
    };
    // The lower-case "piano" row shows that the partition name is matched with regard to case.
    const SCase cases[] = {{"Piano", 0}, {"Samp Lib", 1}, {"Program", -1}, {"piano", -1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.partition);
        CSniffedNames registry("/nonexistent/sniffed_names.xml");  // never loaded or saved
        CFileMap files;
        AddNamed(files, 0, "Learned Grand");
        AddNamed(files, 1, "Learned Upright");
        // Growth is measured against these counts, so names the registry may hold from the start
        // do not disturb the check.
        const size_t before[2] = {registry.GetCount(0), registry.GetCount(1)};

        EXPECT_EQ(c.table >= 0, Kivo::ProtocolManager::LearnSoundNames(registry, c.partition, files));
        for (int t = 0; t < 2; ++t) {
            // For "Piano", table 0 must grow by 2 and table 1 by 0. For a row with -1 neither
            // table may change.
            EXPECT_EQ(before[t] + (t == c.table ? 2 : 0), registry.GetCount(t));
            EXPECT_EQ(t == c.table, registry.Contains(t, "Learned Grand"));
            EXPECT_EQ(t == c.table, registry.Contains(t, "Learned Upright"));
        }
        files.DeleteAll();
    }
}
