/*
 * Gives tests their fixture folder, scratch folders, whole-file reads and writes, and golden
 * comparison. The text functions go through the byte functions, so content is kept without newline
 * translation. CompareGolden reports through its returned string rather than failing the test
 * itself, which leaves the assertion to the caller.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace VaskTest {

// Each binary linking this code has to define this function in VaskTest.
const char* DefaultDataDir();

std::filesystem::path DataDir()
{
    // A variable that is set but empty still wins, and fixture names then resolve against the
    // current directory.
    if (const char* env = std::getenv("VASK_TEST_DATA"))
        return env;
    return DefaultDataDir();
}

CScratchDir::CScratchDir()
{
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("vask-test-" + std::to_string(rd()) + "-" + std::to_string(attempt));
        // False means that the name already exists, so the next attempt draws another. True means
        // that this object made the folder and may delete all of it later. Other errors throw.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

CScratchDir::~CScratchDir()
{
    std::error_code ec;
    // The error_code overload reports a failed removal through ec, because an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(m_path, ec);
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::filesystem::path& path)
{
    // Held in a variable because both iterators must come from the same vector.
    auto b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::string CompareGolden(const std::string& name, const std::vector<unsigned char>& actual)
{
    const auto path = DataDir() / name;
    const char* update = std::getenv("VASK_UPDATE_GOLDEN");
    // Just the exact value "1" rewrites; "0" or "yes" still compares.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        WriteBytes(path, actual);
        return {};
    }
    if (!std::filesystem::exists(path))
        return "golden file missing: " + path.string();
    const auto expected = ReadBytes(path);
    // The common prefix is compared first, so a differing byte is reported before a differing
    // length. Expected {1, 2, 3} against actual {1, 2} passes the loop and then gives "expected 3,
    // got 2".
    const size_t n = std::min(expected.size(), actual.size());
    for (size_t i = 0; i < n; ++i) {
        if (expected[i] != actual[i]) {
            std::ostringstream os;
            os << name << ": first difference at byte " << i << " (expected " << int(expected[i])
               << ", got " << int(actual[i]) << ")";
            return os.str();
        }
    }
    if (expected.size() != actual.size()) {
        std::ostringstream os;
        os << name << ": size differs (expected " << expected.size() << ", got " << actual.size() << ")";
        return os.str();
    }
    return {};
}

std::string CompareGolden(const std::string& name, const std::string& actual)
{
    return CompareGolden(name, std::vector<unsigned char>(actual.begin(), actual.end()));
}

}  // namespace VaskTest
