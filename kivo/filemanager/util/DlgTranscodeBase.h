#pragma once
// The base of the download dialogs that convert sample files first: owns a converter,
// is busy from a started conversion until its end, and turns the converter's reports into
// status texts and into the dialog's own continuation. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/util/TranscodeHelper.h"

namespace Kivo::FileManager {
class ICommandEx;
}

namespace Kivo::FileManager::Util {

class CDlgTranscodeBase : public ITranscodeHelper {
public:
    // factory: as CTranscodeHelper's.
    CDlgTranscodeBase(ICommandEx* command, int32_t partition, TTranscodeJobFactory factory = {});
    ~CDlgTranscodeBase() override;
    CDlgTranscodeBase(const CDlgTranscodeBase&) = delete;
    CDlgTranscodeBase& operator=(const CDlgTranscodeBase&) = delete;

    bool IsBusy() const { return m_busy; }
    // Converts what needs it (after asking), then goes on with OnFilesReady.
    void ConvertAndContinue(const CLocalFileCollection& files);
    // Lets the user pick files for the partition first; nothing on Cancel.
    void ChooseAndConvert(bool multiple);

    void OnTranscodeDone(int32_t result, CLocalFileCollection& files) override;
    void OnTranscodeText(const wxString& text) override;
    void OnTranscodeProgress(uint32_t percent) override;

protected:
    virtual void ShowStatusText(const wxString& text) = 0;
    virtual void EnableControls(bool enable) = 0;
    virtual void OnFilesReady(CLocalFileCollection& files) = 0;

    CTranscodeHelper& GetConverter() { return *m_converter; }

private:
    ICommandEx* m_command;  // not owned; only to choose files
    int32_t m_partition;
    std::unique_ptr<CTranscodeHelper> m_converter;
    bool m_busy = false;
};

}  // namespace Kivo::FileManager::Util
