/*
 * Stands in for the services that product models call, so tests can run without an instrument.
 * Tests fill the public fields with the answers they want, run the model, then read back what the
 * fakes recorded, such as call counts and rewritten paths. The fakes for sample peeking and local
 * files reach the model through a scoped installer, so the fake is declared before its installer
 * and destroyed after it. Paths used as map keys have to match as exact UTF-8 text.
 */
#pragma once
// Fakes of the neighbour services the model catalogue uses.

#include <map>
#include <string>
#include <vector>

#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/Services.h"
#include "kivo/app/Services.h"

namespace ProductTest {

using Kivo::FileStream::CTag;

// The identity an instrument reports.
inline Kivo::Product::SCaps MakeCaps(int32_t id, uint32_t os, uint32_t build, uint32_t ft, uint32_t variant)
{
    Kivo::Product::SCaps caps;
    caps.m_modelId = id;
    caps.m_osVersion = os;
    caps.m_build = build;
    caps.m_ftVersion = ft;
    caps.m_keyboardVariant = variant;
    return caps;
}

class CFakeFile : public Kivo::Product::IInstrumentFile {
public:
    CFakeFile(const char* type, uint32_t version, int32_t status) : m_type(type), m_version(version), m_status(status) {}
    CTag GetType() const override { return m_type; }
    uint32_t GetVersion() const override { return m_version; }
    int32_t GetStatus() const override { return m_status; }
    void SetStatus(int32_t status) override { m_status = status; }

    CTag m_type;
    uint32_t m_version;
    int32_t m_status;
};

// m_files is mutable because GetListedFile is const yet hands out a reference that can be changed
// through SetStatus. The index is not checked, so it has to be below GetListedFileCount. Adding
// files can invalidate references handed out earlier.
class CFakePartitionFiles : public Kivo::Product::IPartitionFiles {
public:
    uint32_t GetFileCount() const override
    {
        // Lets the usage count disagree with the list: with m_usageCount 5 and two listed files
        // this gives 5, while GetListedFileCount gives 2.
        return m_usageCount >= 0 ? static_cast<uint32_t>(m_usageCount) : static_cast<uint32_t>(m_files.size());
    }
    size_t GetListedFileCount() const override { return m_files.size(); }
    Kivo::Product::IInstrumentFile& GetListedFile(size_t index) const override { return m_files[index]; }

    mutable std::vector<CFakeFile> m_files;
    int m_usageCount = -1;  // -1: the number of listed files
};

class CFakeDescriptor : public Kivo::Product::IPartitionDescriptor {
public:
    CFakeDescriptor() : m_labels(32) {}
    uint32_t GetBankCount() const override { return 32; }
    // at() throws for bank 32 and above, so a wrong bank number fails the test instead of reading
    // past the labels.
    wxString GetBankLabel(uint32_t bank) const override { return m_labels.at(bank); }
    void SetBankLabel(uint32_t bank, const wxString& label) override { m_labels.at(bank) = label; }
    std::vector<wxString> m_labels;
};

class CFakePartitionList : public Kivo::Product::IPartitionList {
public:
    // m_hooks takes its size from m_names after the move. That works because m_names is declared
    // first and so is initialised first. The hooks start as null.
    explicit CFakePartitionList(std::vector<wxString> names) : m_names(std::move(names)), m_hooks(m_names.size()) {}
    int32_t GetPartitionCount() const override { return static_cast<int32_t>(m_names.size()); }
    wxString GetPartitionName(int32_t index) const override { return m_names.at(static_cast<size_t>(index)); }
    void SetPostInfoHook(int32_t index, Kivo::Product::IPostInfoHook* hook) const override
    {
        // Keeps the bare pointer without owning it. A negative index becomes a huge size_t, which
        // at() rejects by throwing.
        m_hooks.at(static_cast<size_t>(index)) = hook;
    }
    std::vector<wxString> m_names;
    mutable std::vector<Kivo::Product::IPostInfoHook*> m_hooks;
};

class CFakePeek : public Kivo::Product::ISampleFilePeek {
public:
    bool Peek(const wxString& path, Kivo::Product::SSampleFilePeek& out) override
    {
        // Counted before the lookup, so misses count too. A miss leaves out untouched.
        ++m_calls;
        const auto it = m_results.find(path.utf8_string());
        if (it == m_results.end()) return false;
        out = it->second;
        return true;
    }
    std::map<std::string, Kivo::Product::SSampleFilePeek> m_results;
    int m_calls = 0;
};

// Installs a service for the lifetime of the object.
class CPeekInstaller {
public:
    explicit CPeekInstaller(Kivo::Product::ISampleFilePeek* peek) : m_install(*peek) {}

private:
    Kivo::TScopedService<Kivo::Product::ISampleFilePeek> m_install;
};

}  // namespace ProductTest

#include <algorithm>
#include <fstream>
#include <wx/dir.h>

namespace ProductTest {

// Local-file services over real files in a scratch folder, with headers kept in maps.
class CFakeLocalFiles : public Kivo::Product::ILocalFileServices {
public:
    // The fake header is the file's text: "bank location".
    bool ReadBankLocation(const wxString& path, int32_t& bank, int32_t& location) override
    {
        // A missing file fails the stream and leaves both outputs alone. Text that is not a
        // number, such as "x", also gives false but sets bank to 0.
        std::ifstream in(path.utf8_string());
        return static_cast<bool>(in >> bank >> location);
    }
    bool GetPackageMainType(const wxString& path, int32_t& mainType) override
    {
        const auto it = m_mainTypes.find(path.utf8_string());
        if (it == m_mainTypes.end()) return false;
        mainType = it->second;
        return true;
    }
    int32_t SetLocalFileLocation(const wxString& path, int32_t bank, int32_t location) override
    {
        // The forced failure comes before the write, so the file and m_rewritten stay as they
        // were.
        if (m_failSetLocation) return 1;
        // Opening truncates the old header, and the temporary stream closes at the end of this
        // statement, so the file can be read back at once.
        std::ofstream(path.utf8_string()) << bank << " " << location;
        m_rewritten.push_back(path.utf8_string());
        return 0;
    }
    bool SanitizeFileNames(const wxString& folder, const wxString& subFolder) override
    {
        // Recorded before the result is known, so a subfolder that fails is listed as well. The
        // folder argument plays no part.
        m_sanitized.push_back(subFolder.utf8_string());
        return subFolder != m_failSanitize;
    }
    std::vector<wxString> CollectFiles(const wxString& folder, bool recursive) override
    {
        wxArrayString files;
        // wxDIR_DIRS is what makes GetAllFiles descend into subfolders; the result still holds
        // files only.
        wxDir::GetAllFiles(folder, &files, wxEmptyString, recursive ? wxDIR_FILES | wxDIR_DIRS : wxDIR_FILES);
        std::vector<wxString> out(files.begin(), files.end());
        // Directory order is not fixed, and tests rely on which file is handled first.
        std::sort(out.begin(), out.end());
        return out;
    }
    bool LoadBackupMeta(const wxString& path, std::array<uint32_t, 8>& values) override
    {
        const auto it = m_metas.find(path.utf8_string());
        if (it == m_metas.end()) return false;
        values = it->second;
        return true;
    }

    std::map<std::string, int32_t> m_mainTypes;
    std::map<std::string, std::array<uint32_t, 8>> m_metas;
    std::vector<std::string> m_rewritten;
    std::vector<std::string> m_sanitized;
    wxString m_failSanitize;
    bool m_failSetLocation = false;
};

class CLocalFilesInstaller {
public:
    explicit CLocalFilesInstaller(Kivo::Product::ILocalFileServices* s) : m_install(*s) {}

private:
    Kivo::TScopedService<Kivo::Product::ILocalFileServices> m_install;
};

}  // namespace ProductTest
