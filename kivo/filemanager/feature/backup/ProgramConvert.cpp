/*
 * Converts the files of chosen partitions whose version lies below the product's conversion
 * version. Synchronize requests a refresh, and the ready callback then runs Convert, which picks
 * the files and hands them to the command object. Completions are counted down against the number
 * handed over, and the next ready callback after the last one, or after a cancel, calls Finish.
 * Errors go straight to Fail. Both ways out reset the shared state through Clear, after which late
 * callbacks find kIdle and return.
 */
#include "kivo/filemanager/feature/backup/ProgramConvert.h"

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

constexpr int32_t kCmdConvert = 19;
// The most converted files Finish reports: 19 are reported in full, while 20 are not reported at
// all.
constexpr size_t kMostReported = 19;

const wxString kMissingQuestion =
    "%d of the programs to be converted cannot find their used pianos / samples. Since the old programs are based on "
    "location, this means that the piano / sample locations are empty.\n\nYou will have to relink the programs "
    "manually after the conversion by using the \"Relink\" command on the toolbar or menu.\n\nDo you wish to proceed "
    "with the conversion?";

// Without a product or description the limit is 0. No unsigned version is below 0, so Convert then
// selects nothing from that partition.
uint32_t ConversionVersion(uint32_t partition)
{
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    const Kivo::Product::SPartition* description = product ? product->GetPartitionAt(partition) : nullptr;
    return description ? uint32_t(description->m_convertBelowVersion) : 0;
}

}  // namespace

CProgramConvert::CProgramConvert(Kivo::FileManager::ICommandEx* command, IFeature* handler)
{
    m_command = command;
    m_handler = handler;
}

CProgramConvert::~CProgramConvert()
{
    Clear();
}

void CProgramConvert::Clear()
{
    m_state = kIdle;
    m_pending = 0;
    m_cancelAsked = false;
    m_converted.clear();
    m_partitions.clear();
    GetStepProgress().Reset();
}

// Returns 0 when started, 3 for an empty list, 2 when a run is already going and 4 when the
// refresh is refused. OnFeatureStarted is sent in the first case only.
int32_t CProgramConvert::Synchronize(const std::vector<uint32_t>& partitions)
{
    if (partitions.empty())
        return 3;
    if (m_state != kIdle)
        return 2;
    Clear();
    GetStepProgress().AddStep(2);
    GetStepProgress().AddStep(10);
    m_partitions = partitions;
    const int32_t code = m_command->RefreshPartitionStates();
    if (code != 0) {
        m_state = kIdle;
        m_handler->SetStatusText(this, "Unable to synchronize: " + m_command->GetResultText(code));
        Clear();
        return 4;
    }
    m_state = kSynchronising;
    m_handler->OnFeatureStarted(this);
    m_handler->SetStatusText(this, "Synchronizing...");
    return 0;
}

// The same callback serves the end of the synchronisation and the end of the conversion; the state
// tells them apart. In kConverting it does nothing, as completions are still due.
void CProgramConvert::OnProtocolManagerReady()
{
    switch (m_state) {
    case kSynchronising: Convert(); break;
    case kCompleted: Finish("Conversion completed sucessfully."); break;
    case kCancelled: Finish("Conversion cancelled."); break;
    default: break;
    }
}

// Every return after BeginUpdate has succeeded must first close the update with EndUpdate or
// CancelUpdate, or it would stay open.
void CProgramConvert::Convert()
{
    if (m_state != kSynchronising) {
        m_handler->SetStatusText(this, "Cannot start conversion.");
        return;
    }
    GetStepProgress().NextStep();
    // A refused lock belongs to another party's update: leave it alone.
    if (!m_command->BeginUpdate()) {
        Fail("Unable to lock queue.");
        return;
    }
    const Kivo::FileManager::Util::CCommandRef ref(m_command);
    int32_t missing = 0;
    for (const uint32_t index : m_partitions) {
        if (!ref.IsValidPartition(int32_t(index)))
            continue;
        const uint32_t below = ConversionVersion(index);
        TLocations locations;
        for (const auto& [location, file] : m_command->GetPartitionConst(int32_t(index)).GetFileMap()) {
            // Files with a nonzero status are left out, as are those already at the limit: with a
            // limit of 300, version 299 is taken and 300 is not.
            if (!file || file->GetStatus() != 0 || uint32_t(file->GetVersion()) >= below)
                continue;
            locations.push_back(location);
            Kivo::Protocol::FileTransfer::TDepList found;
            Kivo::Protocol::FileTransfer::TDepList lacking;
            Kivo::FileManager::Util::SplitDependencies(ref, *file, found, lacking);
            // Counts programs, not dependencies: one that lacks three sounds adds 1 to the number
            // in the question.
            if (!lacking.empty())
                ++missing;
        }
        if (locations.empty())
            continue;
        // Adds up over the partitions, since completions arrive one per file: 3 files in one and 2
        // in another make 5 to wait for.
        m_pending += int32_t(locations.size());
        if (m_command->Convert(locations) != 0) {
            const wxString text = m_command->GetErrorText();
            m_command->EndUpdate();
            Fail(text);
            return;
        }
    }
    if (missing > 0) {
        // Asked once for all partitions, while the update is still open. No is the default, so the
        // conversion goes on only after a deliberate Yes.
        const int answer = Kivo::GetUserPrompt().MessageBox(wxString::Format(kMissingQuestion, missing), wxString(),
                                                            wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        if (answer != wxYES) {
            m_command->EndUpdate();
            Finish("Conversion cancelled.");
            return;
        }
    }
    if (m_pending == 0) {
        // Nothing queued: no conversion will report back, so end here.
        m_command->EndUpdate();
        Finish("Conversion completed sucessfully.");
        return;
    }
    // The state changes before the update is released, so that a ready callback arriving from then
    // on cannot run Convert a second time.
    m_state = kConverting;
    if (!m_command->CancelUpdate()) {
        m_command->EndUpdate();
        Fail("Unable to unlock queue.");
    }
}

// After a cancel the failed step only marks the run as cancelled, and the ready callback finishes
// it. Otherwise Fail runs at once and sets kIdle, so further reports of the same trouble show no
// second message.
void CProgramConvert::OnStateText(int32_t, int32_t state, const wxString& text)
{
    if ((state != 4 && state != 5) || m_state == kIdle)
        return;
    if (m_cancelAsked)
        m_state = kCancelled;
    else
        Fail(text);
}

void CProgramConvert::OnStarted(int32_t, int32_t command, const wxString&)
{
    if (m_state == kIdle || command != kCmdConvert)
        return;
    m_handler->SetStatusText(this, "Converting...");
    // A cancel is picked up from SetPercent's answer in OnProgress, so it is offered only if this
    // command has progress.
    m_handler->EnableCancel(this, m_command->HasProgress(kCmdConvert));
}

int32_t CProgramConvert::OnProgress(int32_t, int32_t, const SQueueProgress& progress)
{
    if (m_state == kIdle)
        return 0;
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = GetStepProgress().GetPercent(progress.m_stepPercent);
    if (!m_handler->SetPercent(this, record))
        return 0;
    // The queue ends with a failed step "Cancelled"; it is the user's cancel, not a failure.
    m_cancelAsked = true;
    return 1;
}

// Kind 0 is one converted file, and the one that brings the pending count to 0 completes the run.
// Kind 1 is a cancel; failures are left to OnStateText and OnError.
void CProgramConvert::OnCompleted(const SCommandResult& result)
{
    if (m_state == kIdle || result.m_command != kCmdConvert)
        return;
    if (result.m_kind == 0) {
        m_converted.push_back(result.m_location);
        if (--m_pending <= 0) {
            m_pending = 0;
            m_state = kCompleted;
        }
    } else if (result.m_kind == 1) {
        m_state = kCancelled;
    }
}

void CProgramConvert::OnError(const Kivo::ProtocolManager::SQueueError& error)
{
    if (m_state == kIdle)
        return;
    if (m_cancelAsked)
        m_state = kCancelled;
    else
        Fail(error.m_text);
}

// The converted locations are copied to m_reported before Clear empties them, and Reserved4 is
// called while the run's data is still in place.
void CProgramConvert::Finish(const wxString& text)
{
    m_reported.clear();
    if (!m_converted.empty() && m_converted.size() <= kMostReported) {
        m_reported = m_converted;
        m_handler->Reserved4(this, int32_t(m_reported.size()));
    }
    Clear();
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = 100;
    m_handler->SetPercent(this, record);
    m_handler->SetStatusText(this, text);
    m_handler->EnableCancel(this, false);
    m_handler->OnFeatureFinished(this);
}

// Clear comes first, so callbacks that arrive while the error message is open find kIdle and do
// nothing.
void CProgramConvert::Fail(const wxString& text)
{
    Clear();
    m_handler->EnableCancel(this, false);
    m_handler->OnFeatureFinished(this);
    m_handler->SetStatusText(this, text);
    m_handler->ShowError(this, text, "Conversion Failed");
}

}  // namespace Kivo::FileManager::Feature
