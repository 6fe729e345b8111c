#pragma once
// A command interface that passes every call to another and refuses the ones it is told to,
// with a code the file manager knows.

#include <set>
#include <string>

#include "kivo/filemanager/Command.h"

namespace FeatureTest {

class CRefusingCommand : public Kivo::FileManager::ICommandEx {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;
    using TLocations = Kivo::FileManager::TLocations;
    using CLocalFileCollection = Kivo::FileManager::CLocalFileCollection;

    explicit CRefusingCommand(Kivo::FileManager::ICommandEx& to) : m_to(to) {}

    int32_t AddCallback(int32_t p, Kivo::FileManager::ICallback* l) override { return m_to.AddCallback(p, l); }
    int32_t RemoveCallback(int32_t p, Kivo::FileManager::ICallback* l) override { return m_to.RemoveCallback(p, l); }
    int32_t DownloadFiles(const SFileLocation& d, const CLocalFileCollection& f, int32_t r) override
    {
        return m_to.DownloadFiles(d, f, r);
    }
    int32_t Download(const Kivo::FileManager::SDownloadDestination& d, const CLocalFileCollection& f,
                     int32_t r) override
    {
        return Refuses("Download") ? m_code : m_to.Download(d, f, r);
    }
    int32_t Upload(const TLocations& l, int32_t m, const wxString& f) override
    {
        return Refuses("Upload") ? m_code : m_to.Upload(l, m, f);
    }
    int32_t UploadStream(const SFileLocation& l, Kivo::Stream::IOutput* o) override { return m_to.UploadStream(l, o); }
    int32_t Delete(const TLocations& l) override { return Refuses("Delete") ? m_code : m_to.Delete(l); }
    int32_t Swap(const TLocations& s, const TLocations& d) override
    {
        return Refuses("Swap") ? m_code : m_to.Swap(s, d);
    }
    int32_t Move(const TLocations& s, const TLocations& d) override
    {
        return Refuses("Move") ? m_code : m_to.Move(s, d);
    }
    int32_t Copy(const TLocations& s, const TLocations& d) override { return m_to.Copy(s, d); }
    int32_t SetFileProps(int32_t f, const TLocations& l, const wxArrayString& n,
                         const std::vector<int32_t>& c) override
    {
        return m_to.SetFileProps(f, l, n, c);
    }
    int32_t Convert(const TLocations& l) override { return Refuses("Convert") ? m_code : m_to.Convert(l); }
    int32_t Erase(int32_t p) override { return m_to.Erase(p); }
    int32_t Format(int32_t p) override { return m_to.Format(p); }
    int32_t GetDependency(const TLocations& l) override { return m_to.GetDependency(l); }
    int32_t SetDependency(const SFileLocation& l, const Kivo::FileManager::TDepSpecs& d) override
    {
        return Refuses("SetDependency") ? m_code : m_to.SetDependency(l, d);
    }
    int32_t GetPartitionState(int32_t p) override { return m_to.GetPartitionState(p); }
    wxString GetResultText(int32_t c) override { return m_to.GetResultText(c); }
    int32_t SetFocus(const SFileLocation& l) override { return m_to.SetFocus(l); }
    int32_t GetFocus(int32_t p) override { return m_to.GetFocus(p); }
    wxString GetErrorText() override { return m_refused.empty() ? m_to.GetErrorText() : wxString("refused here"); }
    bool IsAvailable() override { return m_to.IsAvailable(); }
    int32_t GetPartitionCount() override { return m_to.GetPartitionCount(); }
    wxString GetSubFolderName(int32_t m, int32_t p, int32_t b) override { return m_to.GetSubFolderName(m, p, b); }
    wxString GetUploadFolder() override { return m_to.GetUploadFolder(); }
    void SetUploadFolder(const wxString& f) override { m_to.SetUploadFolder(f); }
    Kivo::FileManager::CPartition& GetPartition(int32_t p) override { return m_to.GetPartition(p); }
    const Kivo::FileManager::CPartition& GetPartitionConst(int32_t p) override { return m_to.GetPartitionConst(p); }
    int32_t RefreshPartitionStates() override
    {
        return Refuses("RefreshPartitionStates") ? m_code : m_to.RefreshPartitionStates();
    }
    bool HasProgress(int32_t c) override { return m_to.HasProgress(c); }
    bool IsUpdating() override { return m_to.IsUpdating(); }
    bool BeginUpdate() override { return Refuses("BeginUpdate") ? false : m_to.BeginUpdate(); }
    bool EndUpdate() override
    {
        m_calls.push_back("EndUpdate");
        return m_to.EndUpdate();
    }
    bool CancelUpdate() override
    {
        m_calls.push_back("CancelUpdate");
        return m_to.CancelUpdate();
    }
    bool CheckFileExtensions(int32_t p, const CLocalFileCollection& f, wxString& t) override
    {
        return m_to.CheckFileExtensions(p, f, t);
    }
    int32_t DownloadBank(const CLocalFileCollection& f, int32_t p, int32_t b) override
    {
        return Refuses("DownloadBank") ? m_code : m_to.DownloadBank(f, p, b);
    }

    std::set<std::string> m_refuse;  // the operations to refuse
    int32_t m_code = 6;
    std::string m_refused;  // the last one refused
    std::vector<std::string> m_calls;

private:
    bool Refuses(const char* what)
    {
        m_calls.push_back(what);
        if (m_refuse.count(what) == 0)
            return false;
        m_refused = what;
        return true;
    }

    Kivo::FileManager::ICommandEx& m_to;
};

}  // namespace FeatureTest
