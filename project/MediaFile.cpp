#include "project/MediaFile.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <wx/filename.h>

#include "project/AudioFileProbe.h"
#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/ParamTables.h"

namespace Project {

CMediaFile::CMediaFile() : m_params(DefaultParamSet<GetMediaTable>()) {}

CMediaFile::CMediaFile(const wxString& fullName) : CMediaFile()
{
    SetParam(kMediaFullName, CParamValue::Text(fullName));
    ProbeSampleRate();
}

CMediaFile::CMediaFile(const wxString& fullName, int32_t sampleRate) : CMediaFile()
{
    SetParam(kMediaFullName, CParamValue::Text(fullName));
    SetParam(kMediaSampleRate, CParamValue::Int(sampleRate));
}

wxString CMediaFile::GetFileName() const
{
    wxString full = GetFullName();
    if (full.empty()) {
        return "Name Unknown";
    }
    return wxFileName(full).GetFullName();
}

int32_t CMediaFile::GetSampleRate()
{
    if (m_params.GetValue(kMediaSampleRate).AsInt() == -1) {
        ProbeSampleRate();
    }
    return m_params.GetValue(kMediaSampleRate).AsInt();
}

int CMediaFile::SetParam(int32_t id, const CParamValue& value)
{
    if (id == kMediaId)
        m_indexLink.Touch();
    return SetValueMarked(*this, m_params, id, value);
}

void CMediaFile::SetId(int32_t id)
{
    SetModified(true);
    SetParam(kMediaId, CParamValue::Int(id));
}

void CMediaFile::SetFullName(const wxString& fullName)
{
    SetParam(kMediaFullName, CParamValue::Text(fullName));
    SetParam(kMediaSampleRate, CParamValue::Int(-1));
    ProbeSampleRate();
}

void CMediaFile::ProbeSampleRate()
{
    wxString path = GetFullName();
    if (!wxFileName::FileExists(path)) {
        return;
    }
    int32_t rate = 0;
    if (GetAudioFileProbe().ProbeSampleRate(path, rate)) {
        SetParam(kMediaSampleRate, CParamValue::Int(rate));
    }
}

namespace {

// The parts of a plain absolute path: after the leading "/", parts that are neither empty nor
// "." or "..", with no "\\" or "$" anywhere (wxFileName would take them as a separator or a
// variable). The root folder "/" has none. False for anything else.
bool SplitPlainAbsolute(std::wstring_view view, std::vector<std::wstring_view>& parts)
{
    if (view.empty() || view[0] != L'/' || view.find_first_of(L"\\$") != std::wstring_view::npos) {
        return false;
    }
    parts.clear();
    for (size_t begin = 1; begin < view.size();) {
        const size_t slash = view.find(L'/', begin);
        const size_t end = slash == std::wstring_view::npos ? view.size() : slash;
        const std::wstring_view part = view.substr(begin, end - begin);
        if (part.empty() || part == L"." || part == L"..") {
            return false;
        }
        parts.push_back(part);
        begin = end + 1;
        if (slash != std::wstring_view::npos && begin == view.size()) {
            return false;  // a trailing "/"
        }
    }
    return true;
}

// A plain absolute file path made relative to a plain absolute folder (one trailing "/"
// allowed), as wxFileName's MakeRelativeTo and GetFullPath give it, without asking for the
// working folder. False for anything else, which takes the general way.
bool RelativePlainPath(const wxString& fullName, const wxString& folder, wxString& out)
{
    // A reference or a copy, depending on how wxString is built: held here, viewed below.
    const std::wstring& folderText = folder.ToStdWstring();
    std::wstring_view base = folderText;
    if (base.size() > 1 && base.back() == L'/') {
        base.remove_suffix(1);
    }
    std::vector<std::wstring_view> file, dirs;
    const std::wstring& path = fullName.ToStdWstring();
    if (!SplitPlainAbsolute(path, file) || file.empty() || !SplitPlainAbsolute(base, dirs)) {
        return false;
    }
    const size_t fileDirs = file.size() - 1;
    size_t shared = 0;
    while (shared < fileDirs && shared < dirs.size() && file[shared] == dirs[shared]) {
        ++shared;
    }
    std::wstring relative;
    relative.reserve(path.size() + 3 * (dirs.size() - shared));
    for (size_t i = shared; i < dirs.size(); ++i) {
        relative += L"../";
    }
    for (size_t i = shared; i < file.size(); ++i) {
        relative += file[i];
        if (i + 1 < file.size()) {
            relative += L'/';
        }
    }
    out = wxString(relative);
    return true;
}

}  // namespace

wxString CMediaFile::ToStoredPath(const wxString& fullName, const wxString& folder)
{
    wxString relative;
    if (RelativePlainPath(fullName, folder, relative)) {
        return relative;
    }
    wxFileName fn(fullName);
    if (fn.IsAbsolute() && fn.MakeRelativeTo(folder)) {
        return fn.GetFullPath();
    }
    return fullName;
}

wxString CMediaFile::ToStoredPath(const wxString& fullName)
{
    return ToStoredPath(fullName, wxFileName::GetCwd());
}

namespace {

// The absolute path of a plain stored path, as wxFileName's Normalize(dots, absolute) and
// GetFullPath give it: named folders and ".." parts, each after one "/", ending in a file
// name; a ".." at the root is dropped. False for anything else (".", "//", a trailing "/", a
// leading "~", a working folder that is not plain), which takes the general way.
bool JoinPlainPath(const wxString& path, const wxString& cwdText, wxString& out)
{
    const std::wstring& text = path.ToStdWstring();
    if (text.empty() || text.back() == L'/' || text[0] == L'~' || text.find(L'\\') != std::wstring::npos) {
        return false;
    }
    std::vector<size_t> starts;  // where each part begins in full
    std::wstring full;
    // Appends the parts of from[begin..] as "/part"; ".." takes the last one off when allowed.
    auto append = [&](const std::wstring& from, size_t begin, bool dotDot) {
        while (true) {
            const size_t slash = from.find(L'/', begin);
            const size_t end = slash == std::wstring::npos ? from.size() : slash;
            const size_t n = end - begin;
            const bool last = slash == std::wstring::npos;
            if (n == 0 || (n == 1 && from[begin] == L'.')) {
                return false;
            }
            if (n == 2 && from[begin] == L'.' && from[begin + 1] == L'.') {
                if (!dotDot || last) {
                    return false;
                }
                // A ".." at the root stays at the root.
                if (!starts.empty()) {
                    full.resize(starts.back());
                    starts.pop_back();
                }
            } else {
                starts.push_back(full.size());
                full.push_back(L'/');
                full.append(from, begin, n);
            }
            if (last) {
                return true;
            }
            begin = slash + 1;
        }
    };
    starts.reserve(32);
    full.reserve(text.size() + 1 + (text[0] != L'/' ? cwdText.length() : 0));
    if (text[0] != L'/') {
        const std::wstring& cwd = cwdText.ToStdWstring();
        if (cwd.empty() || cwd[0] != L'/' || (cwd.size() > 1 && !append(cwd, 1, false))) {
            return false;
        }
    }
    if (!append(text, text[0] == L'/' ? 1 : 0, true)) {
        return false;
    }
    out = wxString(full);
    return true;
}

// JoinPlainPath over the UTF-8 bytes of a stored path and of the working folder: the parts
// split at ASCII bytes only, so the bytes join as the characters do. False for whatever
// JoinPlainPath refuses, and past kMaxDepth parts (which JoinPlainPath then takes).
bool JoinPlainPathUtf8(std::string_view text, std::string_view cwd, std::string& full)
{
    if (text.empty() || text.back() == '/' || text[0] == '~' || text.find('\\') != std::string_view::npos) {
        return false;
    }
    constexpr size_t kMaxDepth = 64;
    size_t starts[kMaxDepth];  // where each part begins in full
    size_t depth = 0;
    // Written into a buffer of the largest length the join can reach, then cut to size.
    full.resize(text.size() + cwd.size() + 2);
    char* out = full.data();
    size_t length = 0;
    auto append = [&](std::string_view from, size_t begin, bool dotDot) {
        const char* s = from.data();
        const size_t size = from.size();
        while (true) {
            const void* slash = std::memchr(s + begin, '/', size - begin);
            const size_t end = slash ? static_cast<size_t>(static_cast<const char*>(slash) - s) : size;
            const size_t n = end - begin;
            const bool last = end == size;
            if (n == 0 || (n == 1 && s[begin] == '.')) {
                return false;
            }
            if (n == 2 && s[begin] == '.' && s[begin + 1] == '.') {
                if (!dotDot || last) {
                    return false;
                }
                if (depth > 0) {
                    length = starts[--depth];
                }
            } else {
                if (depth == kMaxDepth) {
                    return false;
                }
                starts[depth++] = length;
                out[length] = '/';
                std::memcpy(out + length + 1, s + begin, n);
                length += n + 1;
            }
            if (last) {
                return true;
            }
            begin = end + 1;
        }
    };
    if (text[0] != '/' && (cwd.empty() || cwd[0] != '/' || (cwd.size() > 1 && !append(cwd, 1, false)))) {
        return false;
    }
    if (!append(text, text[0] == '/' ? 1 : 0, true)) {
        return false;
    }
    full.resize(length);
    return true;
}

}  // namespace

wxString CMediaFile::FromStoredPath(const wxString& stored)
{
    return FromStoredPath(stored, wxGetCwd());
}

wxString CMediaFile::FromStoredPath(const wxString& stored, const wxString& cwd)
{
    if (stored.empty()) {
        return stored;
    }
    wxString path = stored;
    // Files written on Windows use "\"; take it as a separator unless the name exists as it is.
    if (path.Find('\\') != wxNOT_FOUND && !wxFileName::Exists(path)) {
        path.Replace("\\", "/");
    }
    wxString plain;
    if (JoinPlainPath(path, cwd, plain)) {
        return plain;
    }
    wxFileName fn(path);
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, cwd);
    return fn.GetFullPath();
}

int CMediaFile::Read(CFileReader& reader)
{
    int rc = reader.ExpectLine("audio_file {");
    if (rc == kFileOk) {
        rc = reader.ReadRow(m_params, kMediaId);
        m_indexLink.Touch();
    }
    std::string_view stored;
    if (rc == kFileOk && (rc = reader.ReadUtf8("m_fullName", stored)) == kFileOk) {
        // The usual path joins as bytes; any other takes the general way.
        const std::string* cwd = reader.GetWorkingFolderUtf8();
        thread_local std::string full;  // kept for the next file
        wxString path = cwd && JoinPlainPathUtf8(stored, *cwd, full)
                            ? reader.MakeText(full)
                            : FromStoredPath(reader.MakeText(stored), reader.GetWorkingFolder());
        SetParam(kMediaFullName, CParamValue(std::move(path)));
    }
    if (rc == kFileOk) {
        rc = reader.ReadRow(m_params, kMediaSampleRate);
    }
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    return reader.EndBlock(rc);
}

int CMediaFile::Write(CFileWriter& writer) const
{
    int rc = writer.BeginBlock("audio_file {");
    if (rc == kFileOk) {
        rc = writer.WriteRow(m_params, kMediaId);
    }
    if (rc == kFileOk) {
        rc = writer.WriteText("m_fullName", ToStoredPath(GetFullName(), writer.GetFolder()));
    }
    if (rc == kFileOk) {
        rc = writer.WriteRow(m_params, kMediaSampleRate);
    }
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    return writer.EndBlock(rc);
}

int CMediaFile::ReadMapEntry(CFileReader& reader)
{
    int rc = reader.ReadRow(m_params, kMediaIsEnabled);
    if (rc == kFileOk) {
        rc = reader.ReadModifyDate(*this);
    }
    return rc;
}

int CMediaFile::WriteMapEntry(CFileWriter& writer) const
{
    int rc = writer.BeginBlock("map_audiofile {");
    if (rc == kFileOk) {
        rc = writer.WriteRow(m_params, kMediaId);
    }
    if (rc == kFileOk) {
        rc = writer.WriteRow(m_params, kMediaIsEnabled);
    }
    if (rc == kFileOk) {
        rc = writer.WriteModifyDate(*this);
    }
    return writer.EndBlock(rc);
}

}  // namespace Project
