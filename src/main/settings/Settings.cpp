/*
 * Moves the program's settings between a wxConfig store and CSettings' fields, and builds the
 * store on the settings file. OpenSettingsFile turns the file's bytes into cleaned text and parses
 * it into a store that rewrites the file only when its serialised content has changed.
 * LoadSettings reads through the helpers, which leave a field alone when its value is missing or
 * unparsable, and then repairs the folder paths. SaveSettings writes texts and reals through
 * WriteSetting, which refuses malformed keys and escapes what the store would expand.
 */
#include "src/main/settings/Settings.h"

#include <algorithm>
#include <charconv>

#include <wx/arrstr.h>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/StandardFolders.h"

const char* const CSettings::kFileHistoryGroup = "/FileHistory";
const char* const CSettings::kDefaultProjectFolderName = "VaskSampleEditor3Projects";

namespace {

const char* const kGlobalGroup = "/Global";
// The leading slash makes this key absolute, so it is found while the store's path stands at
// "/Global".
const char* const kStrokeCacheKey = "/Memory/StrokeCacheMB";

// A larger settings file is not the program's.
constexpr uint64_t kMaxSettingsFileBytes = 16 * 1024 * 1024;

// A file store read from text rather than from its file: a flush writes the file through
// the file layer, and only when the content differs from what was read (or last written).
class CTextFileConfig : public wxFileConfig {
public:
    // The reference is the store's own serialisation after parsing, not the raw file, so entries
    // or marks left out on opening do not cause a rewrite by themselves.
    CTextFileConfig(wxInputStream& in, const wxString& path) : wxFileConfig(in), m_path(path) { m_written = Text(); }
    // Saved at the end as the toolkit's store on a file is.
    ~CTextFileConfig() override { Flush(false); }

    // The base class's destructor can reach only its own Flush, so the destructor above calls this
    // one while the path and the reference text still exist.
    bool Flush(bool /*currentOnly*/) override
    {
        const std::string text = Text();
        if (text == m_written)
            return true;
        // On failure m_written keeps the old text, so the next flush sees the difference again and
        // retries.
        if (!Kivo::FileSystem::WriteFileSafely(m_path, text))
            return false;
        m_written = text;
        return true;
    }

private:
    // Serialises the whole store as UTF-8. The stream's buffer has no terminator, so the length is
    // passed along with it.
    std::string Text()
    {
        wxMemoryOutputStream out;
        Save(out, wxConvUTF8);
        const wxStreamBuffer* buffer = out.GetOutputStreamBuffer();
        return std::string(static_cast<const char*>(buffer->GetBufferStart()), size_t(out.GetSize()));
    }

    wxString m_path;
    std::string m_written;
};

// The values are read as text and parsed here, so that an unreadable value keeps the
// default without the store logging an error.
void ReadText(wxConfigBase& config, const char* key, wxString& field)
{
    wxString text;
    if (ReadSetting(config, key, text))
        field = text;
}

void ReadInt(wxConfigBase& config, const char* key, int32_t& field)
{
    wxString text;
    long value = 0;
    // " 12 " gives 12, while "12abc" fails to parse and leaves the field alone. The range check
    // matters where long has 64 bits: 3000000000 would parse there and then not fit the field.
    if (ReadSetting(config, key, text) && text.Trim(true).Trim(false).ToLong(&value) && value >= INT32_MIN &&
        value <= INT32_MAX)
        field = int32_t(value);
}

void ReadBool(wxConfigBase& config, const char* key, bool& field)
{
    wxString text;
    if (!ReadSetting(config, key, text))
        return;
    text.Trim(true).Trim(false);
    long value = 0;
    // A number is tried first, since the store writes a bool as 1 or 0; any nonzero number counts
    // as true. Other words than true and false, in any case, leave the field as it was.
    if (text.ToLong(&value))
        field = value != 0;
    else if (text.IsSameAs("true", false))
        field = true;
    else if (text.IsSameAs("false", false))
        field = false;
}

void ReadReal(wxConfigBase& config, const char* key, double& field)
{
    wxString text;
    double value = 0.0;
    // ToCDouble expects a point as the decimal sign in every locale, which matches what FormatReal
    // writes.
    if (ReadSetting(config, key, text) && text.Trim(true).Trim(false).ToCDouble(&value))
        field = value;
}

void WriteReal(wxConfigBase& config, const char* key, double value)
{
    WriteSetting(config, key, CSettings::FormatReal(value));
}

}  // namespace

bool IsSettingKey(const wxString& key)
{
    const wxString path = key.StartsWith("/") ? key.Mid(1) : key;
    // Splitting an empty text gives no parts, so the loop below would let "" and "/" through.
    if (path.empty())
        return false;
    // The '\0' turns off wxSplit's escape character, so a backslash in a name cannot hide a
    // separator. "/Global//Name" splits into "Global", "" and "Name" and is refused for the empty
    // middle part.
    for (const wxString& part : wxSplit(path, '/', '\0'))
        if (part.empty())
            return false;
    return true;
}

bool ReadSetting(wxConfigBase& config, const wxString& key, wxString& value)
{
    return IsSettingKey(key) && config.Read(key, &value);
}

bool WriteSetting(wxConfigBase& config, const wxString& key, const wxString& value)
{
    if (!IsSettingKey(key))
        return false;
    // Without expansion a backslash would come back as part of the text, so the value goes in
    // unchanged.
    if (!config.IsExpandingEnvVars())
        return config.Write(key, value);
    // The store expands "$NAME", "${NAME}" and "$(NAME)" as it reads, and reads "\$" and "\%"
    // as a plain "$" and "%": a backslash before each of those two makes the text read back
    // as it was written.
    wxString escaped;
    escaped.reserve(value.length());
    for (const wxUniChar c : value) {
        // Backslashes already in the text need no doubling: "\$" is stored as "\\$", where the
        // first backslash reads back as itself and the second protects the "$".
        if (c == '$' || c == '%')
            escaped += '\\';
        escaped += c;
    }
    return config.Write(key, escaped);
}

// Copies the text line by line: "a=1\n =x\nb=2" becomes "a=1\nb=2" with a count of 1. A last line
// without a line break is handled too.
wxString WithoutNamelessEntries(const wxString& text, int* dropped)
{
    wxString kept;
    int count = 0;
    for (size_t start = 0; start < text.length();) {
        const size_t end = text.find('\n', start);
        const size_t next = end == wxString::npos ? text.length() : end + 1;
        const wxString line = text.Mid(start, next - start);  // with its line break
        // Only this copy is trimmed, to find a "=" behind leading blanks; a kept line retains its
        // indentation.
        wxString lead = line;
        if (lead.Trim(false).StartsWith("="))
            ++count;
        else
            kept << line;
        start = next;
    }
    if (dropped)
        *dropped = count;
    return kept;
}

wxString SettingsFileText(const std::vector<uint8_t>& bytes, int* dropped)
{
    // wxConvAuto recognises a byte order mark and otherwise tries UTF-8 first.
    const wxString text(reinterpret_cast<const char*>(bytes.data()), wxConvAuto(), bytes.size());
    wxString unmarked;
    unmarked.reserve(text.length());
    for (size_t start = 0; start < text.length();) {
        const size_t end = text.find('\n', start);
        const size_t next = end == wxString::npos ? text.length() : end + 1;
        size_t name = start;
        while (name < next && wxIsspace(text[name]) && text[name] != '\n')
            ++name;
        // The whole run of marks after the leading blanks goes: "  !!Name=1" becomes "  Name=1". A
        // "!" further along the line stays.
        size_t after = name;
        while (after < next && text[after] == '!')
            ++after;
        unmarked << text.Mid(start, name - start) << text.Mid(after, next - after);
        start = next;
    }
    // This has to follow the unmarking: "!=x" turns into the nameless "=x" only once its mark is
    // gone.
    return WithoutNamelessEntries(unmarked, dropped);
}

std::unique_ptr<wxConfigBase> OpenSettingsFile(const wxString& appName, const wxString& vendor, const wxString& path,
                                               int* dropped)
{
    if (dropped)
        *dropped = 0;
    std::vector<uint8_t> bytes;
    wxString error;
    const Kivo::FileSystem::EInputFile found = Kivo::FileSystem::CheckInputFile(path, kMaxSettingsFileBytes).result;
    // A missing file is no failure: the bytes stay empty, the store starts empty on the same path,
    // and its first changed flush creates the file.
    const bool missing = found == Kivo::FileSystem::EInputFile::kMissing;
    // A file that cannot be read is left to the toolkit's store, which starts empty.
    if (!missing && (found != Kivo::FileSystem::EInputFile::kOk ||
                     !Kivo::FileSystem::ReadInputFile(path, kMaxSettingsFileBytes, bytes, error)))
        return std::make_unique<wxFileConfig>(appName, vendor, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    int count = 0;
    wxStringInputStream in(SettingsFileText(bytes, &count));
    if (dropped)
        *dropped = count;
    auto store = std::make_unique<CTextFileConfig>(in, path);
    // The stream constructor takes no names, so they are set afterwards.
    store->SetAppName(appName);
    store->SetVendorName(vendor);
    return store;
}

wxString CSettings::FormatReal(double value)
{
    char buffer[64];
    // to_chars writes no terminator, so result.ptr marks the end. The shortest form of a double
    // fits easily in 64 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return wxString(buffer, result.ptr);
}

CSettings::CSettings(wxConfigBase* config)
    : m_config(config),
      m_documentsFolder(&Kivo::FileSystem::GetDocumentsFolder),
      m_currentFolder([] { return wxGetCwd(); })
{
}

wxConfigBase* CSettings::GetConfig() const
{
    // The false keeps the toolkit from creating a global store on demand, so the answer can be
    // null and callers check for it.
    return m_config ? m_config : wxConfigBase::Get(false);
}

void CSettings::SetFolderQueries(FolderQuery documents, FolderQuery current)
{
    m_documentsFolder = std::move(documents);
    m_currentFolder = std::move(current);
}

void CSettings::LoadSettings()
{
    if (wxConfigBase* config = GetConfig()) {
        const CStorePath path(*config, kGlobalGroup);
        ReadText(*config, "WorkingDir", m_workingDir);
        ReadText(*config, "MediaFilesDir", m_mediaFilesDir);
        ReadText(*config, "ProjectFileDir", m_projectFileDir);
        ReadReal(*config, "AudioLevel", m_audioLevel);
        ReadBool(*config, "ToolTipEnable", m_toolTipEnable);
        ReadBool(*config, "PlayKbdEnable", m_playKbdEnable);
        ReadInt(*config, "OutputCodec", m_outputCodec);
        ReadText(*config, "DefaultProjectDir", m_defaultProjectDir);
        ReadBool(*config, "ConsolidateAtSave", m_consolidateAtSave);
        ReadInt(*config, "RecordTrig", m_recordTrig);
        ReadInt(*config, "RecordCountIn", m_recordCountIn);
        ReadReal(*config, "RecordThreshold", m_recordThreshold);
        ReadBool(*config, "InputMono", m_inputMono);
        ReadBool(*config, "CreateProjectFolder", m_createProjectFolder);
        ReadInt(*config, kStrokeCacheKey, m_strokeCacheMB);
        // A negative budget in the file becomes 0.
        m_strokeCacheMB = std::max(m_strokeCacheMB, 0);
    }
    // This runs without a store too, so the folders are settled even when nothing was loaded.
    FixFolders();
}

// The working folder is settled first because it is the last resort for the project folder. An
// existing stored folder is kept in both cases.
void CSettings::FixFolders()
{
    using Kivo::FileSystem::FolderExists;
    const wxString documents = m_documentsFolder ? m_documentsFolder() : wxString();
    if (!FolderExists(m_workingDir)) {
        m_workingDir = documents;
        if (!FolderExists(m_workingDir))
            m_workingDir = m_currentFolder ? m_currentFolder() : wxString();
    }
    if (!m_defaultProjectDir.empty() && FolderExists(m_defaultProjectDir))
        return;
    m_defaultProjectDir = documents + wxFILE_SEP_PATH + kDefaultProjectFolderName;
    if (!FolderExists(m_defaultProjectDir)) {
        wxLogNull quiet;  // a failed creation falls back below, unreported
        // wxMkdir makes only the last folder of the path, so it fails when the documents folder
        // itself does not exist.
        wxMkdir(m_defaultProjectDir);
    }
    if (!FolderExists(m_defaultProjectDir))
        m_defaultProjectDir = m_workingDir;
}

// Changes the store only; a store from OpenSettingsFile reaches the disk when it is flushed or
// destroyed.
void CSettings::SaveSettings()
{
    wxConfigBase* config = GetConfig();
    if (!config)
        return;
    const CStorePath path(*config, kGlobalGroup);
    WriteSetting(*config, "WorkingDir", m_workingDir);
    WriteSetting(*config, "MediaFilesDir", m_mediaFilesDir);
    WriteSetting(*config, "ProjectFileDir", m_projectFileDir);
    WriteReal(*config, "AudioLevel", m_audioLevel);
    // Switches and whole numbers contain no "$" or "%", so they can bypass WriteSetting's
    // escaping.
    config->Write("ToolTipEnable", m_toolTipEnable);
    config->Write("PlayKbdEnable", m_playKbdEnable);
    config->Write("OutputCodec", long(m_outputCodec));
    WriteSetting(*config, "DefaultProjectDir", m_defaultProjectDir);
    config->Write("ConsolidateAtSave", m_consolidateAtSave);
    config->Write("RecordTrig", long(m_recordTrig));
    config->Write("RecordCountIn", long(m_recordCountIn));
    WriteReal(*config, "RecordThreshold", m_recordThreshold);
    config->Write("InputMono", m_inputMono);
    config->Write("CreateProjectFolder", m_createProjectFolder);
    if (m_strokeCacheMB > 0)
        config->Write(kStrokeCacheKey, long(m_strokeCacheMB));
}

void CSettings::ResetAudioLevel()
{
    m_audioLevel = double(GetDefaultAudioLevel());
}
