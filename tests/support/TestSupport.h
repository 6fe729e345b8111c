#pragma once
// Helpers shared by all test binaries.

#include <filesystem>
#include <string>
#include <vector>

namespace VaskTest {

// Folder of the calling test binary's fixtures (tests/<area>/data); VASK_TEST_DATA overrides it.
std::filesystem::path DataDir();

// A fresh folder under the system temporary folder, removed with the object.
class CScratchDir {
public:
    CScratchDir();
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

// Compares actual bytes with a golden file in DataDir(). With VASK_UPDATE_GOLDEN=1
// in the environment the golden file is rewritten instead (review the diff).
// Returns an empty string on a match, else a description of the first difference.
std::string CompareGolden(const std::string& name, const std::vector<unsigned char>& actual);
std::string CompareGolden(const std::string& name, const std::string& actual);

}  // namespace VaskTest
