#include "kivo/filesystem/FileCollection.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/FolderWalk.h"

namespace Kivo::FileSystem {

bool IsJunkFileName(const wxString& fullName)
{
    return fullName.StartsWith("._") || fullName.IsSameAs("desktop.ini", false) ||
           fullName.IsSameAs("Thumbs.db", false) || fullName.IsSameAs(".DS_Store", false);
}

namespace {
// Blocks grow from a few files to 1,024 (about 90 KB), so a small collection stays small
// and a large one makes few allocations.
size_t BlockFiles(size_t blocksBefore)
{
    return size_t{16} << std::min<size_t>(blocksBefore, 6);
}
}  // namespace

template <typename Make>
CFileCollection::FilePtr CFileCollection::MakeFile(const Make& make)
{
    if (m_blocks.empty() || m_blockUsed == BlockFiles(m_blocks.size() - 1)) {
        m_blocks.emplace_back(new unsigned char[BlockFiles(m_blocks.size()) * sizeof(CFile)]);
        m_blockUsed = 0;
    }
    void* slot = m_blocks.back().get() + m_blockUsed * sizeof(CFile);
    FilePtr made(new (slot) CFile(make()));
    ++m_blockUsed;
    return made;
}

CFileCollection::CFileCollection(const CFileCollection& other)
{
    *this = other;
}

CFileCollection& CFileCollection::operator=(const CFileCollection& other)
{
    if (this == &other)
        return *this;
    // Copied aside first, so a failure leaves this collection as it was.
    CFileCollection copy;
    copy.m_files.reserve(other.m_files.size());
    for (const auto& f : other.m_files)
        copy.m_files.push_back(copy.MakeFile([&] { return CFile(*f); }));
    m_files.swap(copy.m_files);
    m_blocks.swap(copy.m_blocks);
    std::swap(m_blockUsed, copy.m_blockUsed);
    m_fromFolder = other.m_fromFolder;
    m_userFlag = other.m_userFlag;
    return *this;
}

void CFileCollection::Add(const wxString& path)
{
    m_files.push_back(MakeFile([&] { return CFile(path); }));
}

void CFileCollection::Add(const CFile& file)
{
    Add(file.GetFullPath());
}

void CFileCollection::Add(const wxArrayString& paths)
{
    for (const auto& p : paths)
        Add(p);
    RemoveJunkFiles();
}

void CFileCollection::Set(const wxArrayString& paths)
{
    Clear();
    m_fromFolder = false;
    m_userFlag = false;
    Add(paths);
}

namespace {

bool IsAscii(const std::string& s)
{
    // Eight bytes at a time: a path is mostly its folder's, long prefix.
    const char* p = s.data();
    const char* const end = p + s.size();
    uint64_t high = 0;
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; p < end; ++p)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}

// A junk name begins with "._" or is 9 or 11 characters long: an ASCII name of any other
// length is no junk, whatever the case rules of the locale.
bool MayBeJunk(const std::string& path, bool ascii)
{
    if (!ascii)
        return true;
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t length = path.size() - start;
    return length == 9 || length == 11 || (length >= 2 && path[start] == '.' && path[start + 1] == '_');
}

// Removes junk among the first `count` entries, keeping the order of the rest.
template <typename Files>
void RemoveJunk(Files& files, size_t count)
{
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (!IsJunkFileName(files[i]->GetFullName()))
            files[kept++] = std::move(files[i]);
    files.erase(files.begin() + static_cast<long>(kept), files.begin() + static_cast<long>(count));
}

}  // namespace

bool CFileCollection::AddFolder(const wxString& path, int mode)
{
    m_fromFolder = true;
    if (!FolderExists(path)) {
        // Not a folder: taken as a file, as the recursive walk does with any such entry.
        if (mode != 1)
            Add(path);
        RemoveJunkFiles();
        return true;
    }
    wxString root = path;
    while (root.length() > 1 && wxFileName::IsPathSeparator(root.Last()))
        root.RemoveLast();
    // The entries already held are filtered as before; walked ones are filtered as found.
    RemoveJunk(m_files, m_files.size());
    Walk::SOptions options;
    options.recursive = (mode != 1);
    const wxCharBuffer native = root.fn_str();
    return Walk::WalkTree(native.data(), options,
                   [&](const std::string& f) {
                       const bool ascii = IsAscii(f);
                       // ASCII bytes name the same characters in every file-name encoding,
                       // so such a path is kept as its bytes; any other goes through the
                       // file-name conversion. The path is built right inside the file.
                       FilePtr file = MakeFile([&] {
                           if (ascii)
                               return CFile::FromAscii(f);
                           return CFile(wxString(f.c_str(), *wxConvFileName));
                       });
                       // Mode 1 takes regular files only (a dangling link is not one).
                       if ((mode == 1 && !FileExists(file->GetFullPath())) ||
                           (MayBeJunk(f, ascii) && IsJunkFileName(file->GetFullName()))) {
                           // The last slot made is given back.
                           file.reset();
                           --m_blockUsed;
                           return;
                       }
                       m_files.push_back(std::move(file));
                   },
                   nullptr);
}

std::unique_ptr<CFileCollection> CFileCollection::Create(const wxArrayString& paths)
{
    auto collection = std::make_unique<CFileCollection>();
    for (const auto& p : paths) {
        if (FolderExists(p))
            collection->AddFolder(p, 0);
        else if (FileExists(p))
            collection->Add(p);
    }
    return collection;
}

void CFileCollection::RemoveJunkFiles()
{
    RemoveJunk(m_files, m_files.size());
}

void CFileCollection::GetFilesWithExtensions(const wxArrayString& extensions, wxArrayString& paths) const
{
    for (const auto& ext : extensions)
        for (const auto& f : m_files)
            if (f->GetExt().IsSameAs(ext, false))
                paths.Add(f->GetFullPath());
}

void CFileCollection::GetFilesWithExtension(const wxString& extension, wxArrayString& paths) const
{
    paths.Clear();
    GetFilesWithExtensions(wxArrayString(1, &extension), paths);
}

void CFileCollection::GetPaths(wxArrayString& paths) const
{
    paths.Clear();
    for (const auto& f : m_files)
        paths.Add(f->GetFullPath());
}

wxFileName CFileCollection::GetCommonFolder() const
{
    if (m_files.empty())
        return wxFileName();
    const wxString first = m_files.front()->GetFullPath();
    size_t common = first.length();
    for (const auto& f : m_files) {
        const wxString p = f->GetFullPath();
        size_t i = 0;
        while (i < common && i < p.length() && p[i] == first[i])
            ++i;
        common = i;
    }
    // Cut the first path after the last separator inside the common prefix, so
    // /s/Bra/x.wav and /s/Brass/y.wav give /s/.
    const wxString prefix = first.Left(common);
    size_t cut = wxString::npos;
    for (size_t i = 0; i < prefix.length(); ++i)
        if (wxFileName::IsPathSeparator(prefix[i]))
            cut = i;
    if (cut == wxString::npos)
        return wxFileName();
    return wxFileName::DirName(first.Left(cut + 1));
}

bool CFileCollection::Contains(const CFile& file) const
{
    const wxString path = file.GetFullPath();
    for (const auto& f : m_files)
        if (f->GetFullPath() == path)
            return true;
    return false;
}

void CFileCollection::Remove(const Iterator& position)
{
    if (position.GetIndex() >= m_files.size())
        throw std::out_of_range("CFileCollection::Remove");
    m_files.erase(m_files.begin() + position.GetIndex());
}

void CFileCollection::Clear()
{
    m_files.clear();
    m_blocks.clear();
    m_blockUsed = 0;
}

CFile& CFileCollection::At(uint32_t index) const
{
    if (index >= m_files.size())
        throw std::out_of_range("CFileCollection index");
    return *m_files[index];
}

}  // namespace Kivo::FileSystem
