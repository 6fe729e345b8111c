/*
 * Keeps partitions of files in memory, counts their space in allocation units, and writes the
 * whole store to a folder or reads it back. Used and free space are worked out from the file map
 * on request; only deleted space is a running count, which Remove raises when its caller asks for
 * deferred freeing. Save and Load share one line format and one naming scheme for data files, so a
 * change to either needs the same change in the other. A file's CRC comes from its memo while that
 * still matches the buffer, else from reading the bytes.
 */
#include "tools/siminstrument/Storage.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tumo/CRC.h"

namespace SimInstrument {
namespace {

constexpr const char* kDescription = "storage.txt";

// The partition's position is part of the name: bank 0, location 3 of the second partition is
// "p1_b0_l3.bin".
std::string DataFileName(size_t partition, const TFileKey& key)
{
    return "p" + std::to_string(partition) + "_b" + std::to_string(key.first) + "_l" + std::to_string(key.second) +
           ".bin";
}

// The rest of the line after one space: names may hold spaces.
std::string RestOfLine(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    // An empty rest is returned as it is, because substr(1) on an empty string throws. Only the
    // one separator goes, so a name's own leading spaces survive.
    return rest.empty() ? rest : rest.substr(1);
}

// Lowest index first, the order Load expects. The default Program partition, with flags[9] to
// flags[11] set, gives "0000000001110".
std::string FlagText(const bool (&flags)[13])
{
    std::string out;
    for (bool f : flags)
        out.push_back(f ? '1' : '0');
    return out;
}

bool ReadFile(const std::filesystem::path& path, Bytes& out)
{
    // In one read: byte by byte, a store of a few megabytes took seconds in the sanitizer build.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // The stream was opened at its end, so the position is the size; it is -1 on failure.
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// The name comes last because it may hold spaces; the numbers before it must keep the order in
// which Load reads them.
void WriteDep(std::ostream& out, const Tumo::Protocol::FileTransfer::SDepSpec& d)
{
    out << "dep " << int(d.m_flag) << ' ' << d.m_state << ' ' << d.m_partition << ' ' << d.m_reserved << ' '
        << d.m_mode << ' ' << d.m_bank << ' ' << d.m_location << ' ' << d.m_name << '\n';
}

}  // namespace

CCrcMemo& CCrcMemo::operator=(const CCrcMemo& other)
{
    // The file's bytes are being replaced too, perhaps in the same buffer at the same length,
    // where the old CRC would still seem to match.
    if (this != &other)
        Forget();
    return *this;
}

CCrcMemo& CCrcMemo::operator=(CCrcMemo&& other) noexcept
{
    if (this != &other) {
        // A moved vector normally hands over its buffer, so the address stays right for the new
        // owner.
        m_data = other.m_data, m_size = other.m_size, m_crc = other.m_crc;
        other.Forget();
    }
    return *this;
}

void CCrcMemo::Set(const Bytes& bytes, uint32_t crc)
{
    m_data = bytes.data(), m_size = bytes.size(), m_crc = crc;
}

bool CCrcMemo::Get(const Bytes& bytes, uint32_t& crc) const
{
    // Compares address and length, not contents. An empty memo has a null pointer and never
    // matches.
    if (!m_data || m_data != bytes.data() || m_size != bytes.size())
        return false;
    crc = m_crc;
    return true;
}

void CCrcMemo::Forget()
{
    m_data = nullptr, m_size = 0, m_crc = 0;
}

uint32_t SSimFile::GetCRC() const
{
    uint32_t crc = 0;
    if (crcMemo.Get(bytes, crc))
        return crc;
    // The result is not stored, so without a matching memo each call reads all the bytes.
    return Tumo::CRC::CCRC32(bytes.data(), bytes.size()).GetValue();
}

// The CRC memo is left out: it is only a cache, and a file just loaded has none.
bool SSimFile::operator==(const SSimFile& o) const
{
    return name == o.name && type == o.type && category == o.category && time == o.time && version == o.version &&
           span == o.span && status == o.status && bytes == o.bytes && deps == o.deps;
}

uint32_t SSimPartition::UnitsOf(uint32_t size) const
{
    // Rounds up, in 64 bits so that the sum cannot wrap; a unit of 0 counts as 1. With unit 4096
    // and overhead 64, 4032 bytes take 1 unit and 4033 take 2.
    const uint64_t u = unit ? unit : 1;
    return static_cast<uint32_t>((uint64_t(size) + overhead + u - 1) / u);
}

uint32_t SSimPartition::GetUsed() const
{
    uint32_t used = 0;
    for (const auto& [key, file] : files)
        used += UnitsOf(static_cast<uint32_t>(file.bytes.size()));
    return used;
}

uint32_t SSimPartition::GetFree() const
{
    // Deleted units still occupy space. If the total exceeds the capacity, the answer is 0 rather
    // than a wrapped difference.
    const uint64_t taken = uint64_t(GetUsed()) + deleted;
    return taken >= capacity ? 0 : static_cast<uint32_t>(capacity - taken);
}

bool SSimPartition::IsValid(int32_t bank, int32_t location) const
{
    return bank >= 0 && size_t(bank) < banks.size() && location >= 0 && uint32_t(location) < banks[bank].locations;
}

const SSimFile* SSimPartition::Find(int32_t bank, int32_t location) const
{
    const auto it = files.find({bank, location});
    return it == files.end() ? nullptr : &it->second;
}

SSimFile* SSimPartition::Find(int32_t bank, int32_t location)
{
    const auto it = files.find({bank, location});
    return it == files.end() ? nullptr : &it->second;
}

// Gaps are filled first: with locations 0, 1 and 3 taken, the answer is 2. An unknown bank gives
// -1, just like a full one.
int32_t SSimPartition::FirstFree(int32_t bank) const
{
    if (bank < 0 || size_t(bank) >= banks.size())
        return -1;
    for (uint32_t l = 0; l < banks[bank].locations; ++l)
        if (!files.count({bank, int32_t(l)}))
            return int32_t(l);
    return -1;
}

bool SSimPartition::Remove(int32_t bank, int32_t location, bool deferredFree)
{
    const auto it = files.find({bank, location});
    if (it == files.end())
        return false;
    // Counted before the erase, which destroys the file and its size.
    if (deferredFree)
        deleted += UnitsOf(static_cast<uint32_t>(it->second.bytes.size()));
    files.erase(it);
    return true;
}

bool SSimPartition::operator==(const SSimPartition& o) const
{
    return name == o.name && unit == o.unit && overhead == o.overhead && granule == o.granule && fourth == o.fourth &&
           std::memcmp(flags, o.flags, sizeof flags) == 0 && banks == o.banks && capacity == o.capacity &&
           deleted == o.deleted && files == o.files;
}

bool IsDeferredFree(const SSimPartition& p, int32_t version, const std::string& productName)
{
    // The array starts at 0, so flags[10] is wire flag 11. The default Piano partition has both
    // flags clear: its space is freed at once from version 5, but deferred below it.
    if (version >= 5)
        return p.flags[10];
    if (!p.flags[9])
        return true;
    return productName == "Vask Ribo" && p.name == "Program";
}

CStorage CStorage::DefaultLayout()
{
    CStorage s;
    SSimPartition program;
    program.name = "Program";
    program.unit = 4096;
    program.overhead = 64;
    program.granule = 512;
    program.capacity = 2048;
    program.flags[9] = true;    // counted in files
    program.flags[10] = true;   // deleted space waits for an erase
    program.flags[11] = true;   // dependency lists
    for (const char* bank : {"User A", "User B"})
        program.banks.push_back({bank, 50});
    SSimPartition piano;
    piano.name = "Piano";
    piano.unit = 8192;
    piano.overhead = 128;
    piano.granule = 4096;
    piano.capacity = 16384;
    piano.flags[12] = true;  // CRC in file information
    for (const char* bank : {"Grand", "Upright", "Electric", "Clav/Harpsi", "Organ", "Other"})
        piano.banks.push_back({bank, 16});
    // Takes over Piano's sizes and CRC flag; only the name and banks differ.
    SSimPartition sampLib = piano;
    sampLib.name = "Samp Lib";
    sampLib.banks = {{"Library", 64}};
    s.m_partitions = {program, piano, sampLib};
    return s;
}

// The pointer leads into the vector, so it must not be kept across a Load or a change in the
// number of partitions.
SSimPartition* CStorage::Get(int32_t index)
{
    return index >= 0 && size_t(index) < m_partitions.size() ? &m_partitions[index] : nullptr;
}

bool CStorage::Save(const std::string& folder) const
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Old data files go first, so none remains for a file no longer in the store.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".bin")
            fs::remove(entry.path(), ec);
    std::ostringstream out;
    for (size_t i = 0; i < m_partitions.size(); ++i) {
        const SSimPartition& p = m_partitions[i];
        out << "partition " << p.unit << ' ' << p.overhead << ' ' << p.granule << ' ' << p.fourth << ' ' << p.capacity
            << ' ' << p.deleted << ' ' << FlagText(p.flags) << ' ' << p.name << '\n';
        for (const SSimBank& b : p.banks)
            out << "bank " << b.locations << ' ' << b.name << '\n';
        for (const auto& [key, f] : p.files) {
            out << "file " << key.first << ' ' << key.second << ' ' << f.type << ' ' << f.category << ' ' << f.time
                << ' ' << f.version << ' ' << f.span << ' ' << f.status << ' ' << f.name << '\n';
            // These lines must directly follow their file's line, since Load gives them to the
            // last file read.
            for (const auto& d : f.deps)
                WriteDep(out, d);
            std::ofstream data(fs::path(folder) / DataFileName(i, key), std::ios::binary);
            data.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
            if (!data)
                return false;
        }
    }
    std::ofstream text(fs::path(folder) / kDescription, std::ios::binary);
    text << out.str();
    return bool(text);
}

bool CStorage::Load(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::ifstream text(fs::path(folder) / kDescription, std::ios::binary);
    if (!text)
        return false;
    // Filled apart from the member, so a failed Load leaves the current store unchanged.
    std::vector<SSimPartition> parts;
    SSimFile* file = nullptr;
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "partition") {
            SSimPartition p;
            std::string flags;
            in >> p.unit >> p.overhead >> p.granule >> p.fourth >> p.capacity >> p.deleted >> flags;
            if (!in || flags.size() != 13)
                return false;
            for (int i = 0; i < 13; ++i)
                p.flags[i] = flags[size_t(i)] == '1';
            p.name = RestOfLine(in);
            parts.push_back(std::move(p));
            // A dependency line before the new partition's first file is then refused instead of
            // joining a file of the previous partition.
            file = nullptr;
        } else if (kind == "bank" && !parts.empty()) {
            SSimBank b;
            in >> b.locations;
            b.name = RestOfLine(in);
            parts.back().banks.push_back(std::move(b));
        } else if (kind == "file" && !parts.empty()) {
            TFileKey key;
            SSimFile f;
            in >> key.first >> key.second >> f.type >> f.category >> f.time >> f.version >> f.span >> f.status;
            if (!in)
                return false;
            f.name = RestOfLine(in);
            if (!ReadFile(fs::path(folder) / DataFileName(parts.size() - 1, key), f.bytes))
                return false;
            // A repeated bank and location replaces the earlier file. Map entries stay in place,
            // so the pointer holds while more files are added.
            file = &(parts.back().files[key] = std::move(f));
        } else if (kind == "dep" && file) {
            Tumo::Protocol::FileTransfer::SDepSpec d;
            int flag = 0;
            in >> flag >> d.m_state >> d.m_partition >> d.m_reserved >> d.m_mode >> d.m_bank >> d.m_location;
            if (!in)
                return false;
            d.m_flag = flag != 0;
            const std::string name = RestOfLine(in);
            d.SetName(name.data(), uint32_t(name.size()));
            file->deps.push_back(d);
        } else if (!kind.empty()) {
            // Also reached by a bank or file line before any partition, and by a dependency
            // without a file. Blank lines are skipped.
            return false;
        }
    }
    m_partitions = std::move(parts);
    return true;
}

}  // namespace SimInstrument
