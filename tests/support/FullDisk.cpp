/*
 * Mounts a 1 MiB tmpfs over a folder, in a mount namespace of the process's own, and uses a filler
 * file to take up its space. The constructor stops at the first step that fails and keeps the
 * reason in m_why; Fill, FillLeaving and Free then do nothing.
 */
#include "tests/support/FullDisk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace VaskTest {

namespace {

constexpr const char* kFiller = ".filler";
constexpr const char* kRoom = ".room";

// One private mount namespace for the whole process.
std::string EnterOwnMountNamespace()
{
    // The static runs these steps once; later disks get the same answer, a failure included.
    static const std::string result = [] {
        if (::geteuid() != 0)
            return std::string("not running as root");
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("unshare: ") + std::strerror(errno);
        // The copied mounts may still share changes with the namespace they came from. Without
        // this step the tmpfs could show up there too.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mount private: ") + std::strerror(errno);
        return std::string();
    }();
    return result;
}

}  // namespace

CFullDisk::CFullDisk(const std::filesystem::path& folder) : m_folder(folder)
{
    std::filesystem::create_directories(folder);
    m_why = EnterOwnMountNamespace();
    if (!m_why.empty())
        return;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m,mode=0777") != 0) {
        m_why = std::string("mount tmpfs: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

CFullDisk::~CFullDisk()
{
    // A plain unmount fails while a file in the folder is still open; detaching does not.
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

void CFullDisk::Fill()
{
    if (!m_mounted)
        return;
    const std::string path = (m_folder / kFiller).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::vector<char> block(65536, 'f');
    // The block is halved whenever a write falls short, from 65536 down to 1, so the last free
    // bytes are taken too.
    for (size_t size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.data(), size) == ssize_t(size)) {
        }
    }
    ::close(fd);
}

void CFullDisk::Free()
{
    if (m_mounted)
        ::unlink((m_folder / kFiller).c_str());
}

void CFullDisk::FillLeaving(size_t bytes)
{
    if (!m_mounted)
        return;
    // An earlier filler would leave no space for the room file.
    Free();
    // A file of that size holds the room while the rest is taken.
    const std::string room = (m_folder / kRoom).string();
    const int fd = ::open(room.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Real zeros are written because a hole made by extending the file would take no pages.
    const std::vector<char> zeros(bytes, 0);
    const bool written = ::write(fd, zeros.data(), zeros.size()) == ssize_t(zeros.size());
    ::close(fd);
    if (written)
        Fill();
    ::unlink(room.c_str());
}

std::vector<std::string> ListNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != kFiller)
            names.push_back(name);
    }
    // The directory iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace VaskTest
