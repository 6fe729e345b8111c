/*
 * Takes a download dialog from choosing files through conversion to its own continuation.
 * ConvertAndContinue either calls OnFilesReady at once or starts a conversion whose end arrives in
 * OnTranscodeDone, with the controls disabled in between. Both ways lead to the same OnFilesReady,
 * so a derived dialog writes its next step once.
 */
#include "kivo/filemanager/util/DlgTranscodeBase.h"

#include "kivo/filemanager/util/DownloadChecks.h"

namespace Kivo::FileManager::Util {

CDlgTranscodeBase::CDlgTranscodeBase(ICommandEx* command, int32_t partition, TTranscodeJobFactory factory)
    : m_command(command), m_partition(partition),
      m_converter(std::make_unique<CTranscodeHelper>(this, std::move(factory)))
{
}

CDlgTranscodeBase::~CDlgTranscodeBase() = default;

void CDlgTranscodeBase::ConvertAndContinue(const CLocalFileCollection& files)
{
    switch (m_converter->AskConvert(files, false)) {
    case kNothingToConvert: {
        // OnFilesReady takes a collection it may change, so the caller's constant one is copied
        // first.
        CLocalFileCollection own = files;
        OnFilesReady(own);
        break;
    }
    case kConversionStarted:
        m_busy = true;
        EnableControls(false);
        break;
    case kConversionNotStarted:
        ShowStatusText(m_converter->GetLastText());
        break;
    default:
        break;
    }
}

void CDlgTranscodeBase::ChooseAndConvert(bool multiple)
{
    CLocalFileCollection chosen;
    const SFileLocation location(m_partition, -1, -1);
    if (ChooseDownloadFiles(m_command, location, chosen, false, multiple) == kChooseOk)
        ConvertAndContinue(chosen);
}

void CDlgTranscodeBase::OnTranscodeDone(int32_t result, CLocalFileCollection& files)
{
    // The busy state ends before the outcome is handled, so OnFilesReady and ShowStatusText run
    // with the dialog idle and its controls enabled.
    m_busy = false;
    EnableControls(true);
    if (result != 0)
        ShowStatusText(m_converter->GetLastText());
    else
        OnFilesReady(files);
}

void CDlgTranscodeBase::OnTranscodeText(const wxString& text)
{
    ShowStatusText(text);
}

void CDlgTranscodeBase::OnTranscodeProgress(uint32_t percent)
{
    ShowStatusText(wxString::Format("Converting samples... %d%%", int(percent)));
}

}  // namespace Kivo::FileManager::Util
