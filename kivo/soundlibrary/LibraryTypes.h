#pragma once
// The records of the sound library: index records, queued jobs, status entries, and the
// listener and dispatcher interfaces.

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

namespace Kivo::SoundLibrary {

// One downloadable file of an item. Size in bytes ("size_kb" x 1024).
struct SFile {
    wxString sizeDescription;
    wxString url;
    int64_t size = 0;
};

// One version of a sound; name and description come from its instrument when missing.
struct SItem {
    wxString name;
    wxString description;
    wxString version;
    std::vector<SFile> files;
};

struct SInstrument {
    std::vector<SItem> items;
};

struct SBank {
    wxString name;
    int16_t categoryX = 0;
    int16_t categoryY = 0;
    std::vector<SInstrument> instruments;

    // x in the low half, y in the high half.
    int32_t GetCategory() const { return int32_t(uint32_t(uint16_t(categoryX)) | (uint32_t(uint16_t(categoryY)) << 16)); }
};

struct SLibrary {
    wxString name;
    wxString type;
    std::vector<SBank> banks;
};

struct SSupportedDevice {
    wxString tag;  // "piano" or "sample"
    int32_t version = 0;
    std::vector<int32_t> deviceIds;
};

struct SAppInfo {
    int32_t id = 0;
    int32_t version = 0;
    wxString urlWin;
    wxString urlUpdateHistory;
};

// An entry of GetBanks: category x in the low 16 bits, y in the high 16 bits.
struct SBankEntry {
    wxString name;
    int32_t category = 0;
};

// One job of the worker: the index update (empty url) or a file download.
struct SDownloadJob {
    std::function<void()> body;
    wxString url;
    int64_t size = 0;  // expected bytes; progress is taken against it
};

enum EDownloadStatus : int32_t {
    kWaitingForDownload = 0,
    kDownloading = 1,
    kDownloadFailed = 2,
    kDownloadDone = 3,
    kQueued = 4,
    kErasing = 5,
    kTransferToInstrument = 6,
    kTransferComplete = 7,
    kTransferError = 8,
    kAborted = 9,
};

struct SDownloadStatus {
    wxString url;  // key of SetStatus
    wxString title;  // key of ReplaceStatusEntry
    wxString libraryType;
    wxString bankName;
    int32_t status = kWaitingForDownload;
    int64_t size = -1;
    int64_t bytesDone = 0;

    // Failed, done, transferred, transfer error or aborted.
    bool IsFinished() const
    {
        return status == kDownloadFailed || status == kDownloadDone || status == kTransferComplete ||
               status == kTransferError || status == kAborted;
    }
};

class ISoundLibraryListener {
public:
    virtual ~ISoundLibraryListener() = default;
    // The index was read again. Worker thread.
    virtual void OnLibraryUpdated() = 0;
    // ("", false) when a download job starts, (url, failed) when it ends. Worker thread.
    virtual void OnDownloadComplete(const wxString& url, bool failed) = 0;
};

class IStatusBarDispatcher {
public:
    virtual ~IStatusBarDispatcher() = default;
    virtual void Dispatch(const wxString& text, bool isError) = 0;
};

// Drops every text.
class DummyStatusBarDispatcher : public IStatusBarDispatcher {
public:
    void Dispatch(const wxString&, bool) override {}
};

class IProgressBarDispatcher {
public:
    virtual ~IProgressBarDispatcher() = default;
    // Overall percentage of the batch, and the share of the remaining work that is downloading.
    virtual void Dispatch(double percent, double downloadShare) = 0;
};

}  // namespace Kivo::SoundLibrary
