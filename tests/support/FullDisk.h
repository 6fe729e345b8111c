#pragma once
// A full file system for write-failure tests: a small tmpfs mounted over a folder in the
// process's own mount namespace (children share it), filled to the last byte by Fill().
// Mounting needs root; IsMounted() says whether it worked and Why() why not.

#include <filesystem>
#include <string>
#include <vector>

namespace VaskTest {

class CFullDisk {
public:
    explicit CFullDisk(const std::filesystem::path& folder);
    ~CFullDisk();
    CFullDisk(const CFullDisk&) = delete;
    CFullDisk& operator=(const CFullDisk&) = delete;

    bool IsMounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    // Takes every free byte; files written before stay.
    void Fill();
    // Gives the space back, then takes all of it but about bytes (whole pages).
    void FillLeaving(size_t bytes);
    // Gives the space back.
    void Free();

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_why;
};

// The names in folder (not recursive), sorted.
std::vector<std::string> ListNames(const std::filesystem::path& folder);

}  // namespace VaskTest
