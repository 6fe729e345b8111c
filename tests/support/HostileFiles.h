#pragma once
// Hostile inputs for every reader of outside files: a folder, a pipe without a writer,
// sparse files of 3 and 4 GiB (no disk space taken) and a small file whose size field
// claims 0xFFFFFFFF bytes. Each reader must answer them with its own error at once and
// without allocating from the sizes they claim.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace VaskTest {

struct SHostileFile {
    std::string name;
    std::filesystem::path path;
};

class CHostileFiles {
public:
    // header: the first bytes of the sparse files (a plausible header of the format under
    // test, or empty); sizeField: the bytes of the lying small file (skipped when empty);
    // ext: the file extension the reader expects, with its dot.
    CHostileFiles(const std::vector<unsigned char>& header, const std::vector<unsigned char>& sizeField,
                  const std::string& ext);

    const std::vector<SHostileFile>& All() const { return m_files; }

private:
    CScratchDir m_dir;
    std::vector<SHostileFile> m_files;
};

// The largest single heap allocation made while the object lives, in bytes; -1 when
// the build cannot observe allocations (no AddressSanitizer).
class CLargestAllocation {
public:
    CLargestAllocation();
    ~CLargestAllocation();
    CLargestAllocation(const CLargestAllocation&) = delete;
    CLargestAllocation& operator=(const CLargestAllocation&) = delete;
    long long Bytes() const;
};

}  // namespace VaskTest
