// Writes the seeds of the "sect" fuzz target into the folder given: section files of every
// shape the importer tests use, broken tables included.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/import/SectFixtures.h"

namespace {

// Opening the stream creates or replaces the file but makes no directories, so the folder must
// exist beforehand.
void Write(const std::string& folder, const std::string& name, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeSeeds FOLDER\n");
        return 2;
    }
    using namespace VaskTest;
    const std::string folder = argv[1];
    const std::vector<int32_t> audio(2000, 100);
    const SSectSpec entry{100, 400, 300, 900, 1500, 1000, 1};
    SSectChunkSpec table;
    table.m_decayA = 441;
    table.m_decayB = 882;
    table.m_entries = {entry, {0, 0, 0, 0, 500, 500, 0}, {1000, 1200, 1200, 1200, 3000, 10, 1}};
    // The same table goes in twice, so this seed carries two equal specs where the later ones
    // carry one or none.
    Write(folder, "table.wav", MakeSectWav(audio, 1, 16, 44100, {table, table}));
    Write(folder, "none.wav", MakeSectWav(audio, 2, 24, 48000, {}));
    SSectChunkSpec big;
    // The count is set apart from the entries: 300 here against 260 in the list, so the two
    // disagree by 40.
    big.m_count = 300;
    big.m_entries.assign(260, entry);
    Write(folder, "count300.wav", MakeSectWav(audio, 1, 16, 44100, {big}));
    SSectChunkSpec shortChunk;
    // No entries are added, so the count of 300 stands against an empty list and a data size set
    // to 100.
    shortChunk.m_count = 300;
    shortChunk.m_dataSize = 100;
    Write(folder, "short.wav", MakeSectWav(audio, 1, 16, 44100, {shortChunk}));
    SSectChunkSpec broken;
    broken.m_reference = 0;
    // Each entry breaks the rising order of the good one differently: a leading -1, a fifth value
    // of 400 after four 500s, a drop from 500 to 400.
    broken.m_entries = {{-1, 0, 0, 10, 100, 1000, 0}, {500, 500, 500, 500, 400, 0, 0}, {500, 400, 400, 450, 900, -3, 1}};
    Write(folder, "broken.wav", MakeSectWav(audio, 1, 16, 44100, {broken}));
    SSectChunkSpec negative;
    // A count below zero, with one well-formed entry behind it.
    negative.m_count = -7;
    negative.m_entries = {entry};
    Write(folder, "negative.wav", MakeSectWav(audio, 1, 32, 96000, {negative}));
    return 0;
}
