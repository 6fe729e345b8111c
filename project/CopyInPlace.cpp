// Copies made over existing objects: the same result as the copy constructors, without
// allocating again what the target already holds.
#include <memory>
#include <vector>

#include <wx/app.h>

#include "project/EmbeddedPreset.h"
#include "project/EmbeddedProgram.h"
#include "project/Focus.h"
#include "project/Instrument.h"
#include "project/MediaFile.h"
#include "project/Note.h"
#include "project/ParamSet.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncInfo.h"
#include "project/Zone.h"
#include "project/ZoneKeyRange.h"

namespace Project {
namespace {

// Position by position: the objects both lists have are copied over, the rest are made or
// dropped.
template <typename T>
void CopyList(std::vector<std::unique_ptr<T>>& mine, const std::vector<std::unique_ptr<T>>& theirs)
{
    if (mine.size() > theirs.size())
        mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(theirs.size()), mine.end());
    for (size_t i = 0; i < mine.size(); ++i)
        mine[i]->CopyFrom(*theirs[i]);
    mine.reserve(theirs.size());
    for (size_t i = mine.size(); i < theirs.size(); ++i)
        mine.push_back(std::make_unique<T>(*theirs[i]));
}

// A plain value.
template <typename T>
void CopyMember(T& mine, const T& theirs)
{
    mine = theirs;
}

template <typename T>
void CopyMember(std::vector<std::unique_ptr<T>>& mine, const std::vector<std::unique_ptr<T>>& theirs)
{
    CopyList(mine, theirs);
}

// A new project has none yet.
void CopyMember(std::unique_ptr<CInstrument>& mine, const std::unique_ptr<CInstrument>& theirs)
{
    if (mine)
        mine->CopyFrom(*theirs);
    else
        mine = std::make_unique<CInstrument>(*theirs);
}

// The focus belongs to its own project: only its state is taken.
void CopyMember(std::unique_ptr<CFocus>& mine, const std::unique_ptr<CFocus>& theirs)
{
    mine->SetState(theirs->GetState());
}

}  // namespace

void CParamSet::CopyFrom(const CParamSet& other)
{
    m_name = other.m_name;
    m_rows = other.m_rows;
    m_count = other.m_count;
    m_highestId = other.m_highestId;
    // Taking a pointer already held would only count it up and down again.
    if (m_index != other.m_index)
        m_index = other.m_index;
    if (m_values != other.m_values)
        m_values = other.m_values;
    m_stamp = other.m_stamp;
}

void CStroke::CopyFrom(const CStroke& other)
{
    CModifiable::operator=(CModifiable());
    m_id = other.m_id;
    m_params.CopyFrom(other.m_params);
    m_holdCount = other.m_holdCount;
    m_markerCheckPending = other.m_markerCheckPending;
    m_indexLink.Attach(nullptr);
}

void CZone::CopyFrom(const CZone& other)
{
    CModifiable::operator=(other);
    m_id = other.m_id;
    m_params.CopyFrom(other.m_params);
    CopyList(m_strokes, other.m_strokes);
    m_settledBefore = other.m_settledBefore;
    m_oneEnabledBefore = other.m_oneEnabledBefore;
    m_scannedAt = other.m_scannedAt;
    m_newestStamp = other.m_newestStamp;
    m_indexLink.Attach(nullptr);
}

void CMediaFile::CopyFrom(const CMediaFile& other)
{
    CModifiable::operator=(other);
    m_params.CopyFrom(other.m_params);
    m_indexLink.Attach(nullptr);
}

void CNote::CopyFrom(const CNote& other)
{
    CModifiable::operator=(other);
    m_key = other.m_key;
    m_params.CopyFrom(other.m_params);
}

void CInstrument::CopyFrom(const CInstrument& other)
{
    CModifiable::operator=(other);
    m_params.CopyFrom(other.m_params);
    m_keyGain = other.m_keyGain;
    m_program = std::make_unique<CEmbeddedProgram>(*other.m_program);
    m_style = std::make_unique<CEmbeddedStyle>(*other.m_style);
    m_preset = std::make_unique<CEmbeddedPreset>(*other.m_preset);
    CopyList(m_notes, other.m_notes);
    // As the copy constructor: unmodified, the dates as copied.
    SetOwnModified(false);
    m_program->SetModified(false);
    m_style->SetModified(false);
    m_preset->SetModified(false);
    for (const auto& note : m_notes)
        note->SetModified(false);
}

void CProject::CopyFrom(const CProject& other)
{
    if (&other == this)
        return;
    // What a new clone has not: notifications of earlier edits, brackets, views.
    CancelSyncScopes();
    DeletePendingEvents();
    // Out of the application's list too: it would otherwise ask this handler for events
    // it no longer has.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->RemovePendingEventHandler(this);
    m_syncInfo.reset();
    m_syncDepth = 0;
    m_deliverAtOnce = false;
    m_views.clear();
    m_projMan = nullptr;

    CModifiable::operator=(CModifiable());
    // The objects are linked to it again at its next rebuild.
    m_index.Invalidate();
    m_zoneListStamp = CParamSet::TakeChangeStamp();
    m_focus = std::make_unique<CFocus>(*this);
    m_keyRange = std::make_unique<CZoneKeyRange>(*this);
    CopyMembers(other);
}

void CProject::CopyMembers(const CProject& other)
{
    VisitMembers([&](const char*, auto member, EMember, SStored) { CopyMember(this->*member, other.*member); });
}

}  // namespace Project
