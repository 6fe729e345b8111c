// The simple page's change display of the keyboard-play image, the category combo, the audio-file
// list, the level meter column and the help button; the toolbar lock while recording; the steps of
// a newly opened project; the zone settings copy.

#include "src/tab/simple/TabSimple.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/sizer.h>
#include <wx/wupdlock.h>

#include "audio/ThumbFile.h"
#include "audio/ThumbFileCache.h"
#include "kivo/app/GuiHost.h"
#include "project/EditModes.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/instrument/InstrumentTransfer.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/tab/simple/logic/ChangeRules.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/Markers.h"
#include "src/tab/simple/logic/RecordingRules.h"
#include "widgets/ButtonPanels.h"
#include "widgets/Combo.h"
#include "widgets/VUMeter.h"

// Brings the simple page's widgets in line with the project and the application state. The display
// methods first check that their widget exists, and several compare the wanted state with the
// shown one, so repeated calls cost little. The audio list keeps its media id, thumb file and
// shown data in step as one record of the focused stroke's file. Steps that change project data go
// on to m_edits.
void CTabSimple::ShowKbdPlay(bool on)
{
    if (!m_btnKbdPlay)
        return;
    const wxBitmap& image = on ? m_bmpKbdPlayOn : m_bmpKbdPlayOff;
    if (image.IsOk()) {
        m_btnKbdPlay->SetBitmap(image);
        m_btnKbdPlay->SetBitmapPosition(wxLEFT);
    }
}

void CTabSimple::ShowCategory(int32_t category, int32_t subCategory)
{
    if (!m_comboCategory || !m_categories)
        return;
    // A negative list index leaves the selection alone, while an index that no entry carries falls
    // back to row 0. With entries indexed 0, 4 and 7, the index 7 selects row 2.
    const int index = CInstrumentTransfer::GetSoundCategoryListIndex(category, subCategory);
    if (index < 0)
        return;
    int row = 0;
    const auto& entries = m_categories->m_entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].index == index) {
            row = int(i);
            break;
        }
    if (m_comboCategory->GetSelection() != row)
        m_comboCategory->SetSelection(row);
}

void CTabSimple::UpdateAudioFileList(Project::CProject& project, const Project::CSyncInfo& info)
{
    Project::CStroke* focused = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    if (!focused) {
        // Dropping the thumb file along with the id makes the next focused stroke take the loading
        // branch below, whatever its file id.
        m_mediaId = -1;
        m_thumbFile.reset();
        m_shownData.reset();
        if (m_comboWavFile && !m_comboWavFile->GetStrings().empty())
            m_comboWavFile->Clear();
        return;
    }
    const int32_t mediaId = int32_t(focused->GetParam(Project::kStrokeFileID).GetNumber());
    // The second test retries while no thumb file could be had, even if the id is unchanged.
    if (mediaId != m_mediaId || !m_thumbFile) {
        const Project::CMediaFile* media = project.GetMediaFile(mediaId);
        m_mediaId = mediaId;
        m_thumbFile =
            media ? NAudio::GetThumbFileCache().GetThumbFile(uint32_t(mediaId), media->GetFullName()) : nullptr;
        m_shownData = m_thumbFile;
        FillAudioFileList(project);
    } else if (info.IsFocusChanged(Project::kFocusMediaID) ||
               (m_comboWavFile && m_comboWavFile->GetStrings().size() != size_t(project.GetMediaFileCount()))) {
        // Same file, but its focus entry changed or the row count differs, say 3 rows for 4 media
        // files: only the list is rebuilt.
        FillAudioFileList(project);
    }
}

void CTabSimple::ShowMeter(bool show)
{
    // The Layout calls below run with m_meterLayout set, so a nested call ends here instead of
    // recursing.
    if (!m_vuMeter || m_meterLayout)
        return;
    const int height = GetGraph() ? GetGraph()->GetClientSize().y : m_vuMeter->GetSize().y;
    const wxSize size = show ? wxSize(TabSimple::MeterColumnWidth(true), std::max(height, 0)) : wxSize(0, 0);
    // The minimum size serves as the record of the last applied size, which is why both branches
    // set it.
    if (m_vuMeter->IsShown() == show && m_vuMeter->GetMinSize() == size)
        return;
    m_meterLayout = true;
    wxWindow* parent = m_vuMeter->GetParent();
    if (show) {
        // The meter gets its size and place before it appears; when hiding, it disappears first,
        // so that the sizers skip it in the layout.
        m_vuMeter->SetMinSize(size);
        m_vuMeter->SetSize(size);
        if (parent)
            parent->Layout();
        m_vuMeter->Show();
    } else {
        m_vuMeter->Hide();
        m_vuMeter->SetMinSize(size);
        m_vuMeter->SetSize(size);
        if (parent)
            parent->Layout();
    }
    Layout();
    m_meterLayout = false;
}

void CTabSimple::UpdateHelpButton()
{
    if (!m_btnHelp)
        return;
    const auto [off, on] = TabSimple::HelpButtonImages(Context().Host().GetToolTipEnable(), Kivo::GetGuiScale());
    const wxBitmap normal = LoadImage(off, false);
    const wxBitmap hover = LoadImage(on, false);
    m_btnHelp->SetBitmaps(normal, hover);
}

void CTabSimple::LockToolbarWhileRecording()
{
    const bool free = !(m_recordHandler && m_recordHandler->IsActive());
    // Without a record handler the page counts as not recording. EnableToolbar runs only when the
    // state flips.
    if (free != m_toolbarEnabled)
        EnableToolbar(free);
}

void CTabSimple::PrepareOpenedProject()
{
    // A drag left over from before must end before the status update and the edit steps work on
    // the opened project.
    if (m_graphHandler)
        m_graphHandler->ResetDragState();
    UpdateStatus(false);
    m_edits.PrepareOpenedProject();
}

void CTabSimple::CopyZoneSettings(const Project::CZone* source, Project::CZone* target)
{
    m_edits.CopyZoneSettings(source, target);
}
