/*
 * Directs playback, recording and device changes to three player slots, a recorder and the sound
 * device. The stroke player and the recorder are built on the device's stream pointer, so they are
 * destroyed before the stream closes and built again only once a new one is open. The project
 * decides which slot is active, and play, stop and update calls go to that slot alone. Players and
 * recorder report back to the handler, which passes their events on to its clients and switches
 * the position display.
 */
#include "audio/AudioHandler.h"

#include "audio/PlayerStroke.h"
#include "kivo/app/AudioSettings.h"
#include "kivo/audio/AudioSystem.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncInfo.h"

namespace NAudio {

using Kivo::Audio::CRecorder;

namespace {

}  // namespace

CAudioHandler::CAudioHandler(IPlayClient* playClient, Kivo::Audio::IRecordClient* recordClient,
                             wxConfigBase& config)
    : m_playClient(playClient), m_recordClient(recordClient), m_device(std::make_unique<CAudioDevice>()),
      m_config(config)
{
    // Dummies fill the slots from the start, so callers can use a player before any device is
    // open.
    for (auto& slot : m_players)
        slot = std::make_unique<CPlayerDummy>();
}

CAudioHandler::~CAudioHandler()
{
    // The owner is going away (the view deletes the handler in its destructor): the recorder's
    // last levels and a player's stop reach nobody. Its pages may already be half gone.
    m_playClient = nullptr;
    m_recordClient = nullptr;
    // This needs m_device, which is therefore released last.
    CloseStream();
    m_device.reset();
}

// Players

void CAudioHandler::DeletePlayers()
{
    m_players[kSlotMode0].reset();
    m_players[kSlotMode1].reset();
    m_players[kSlotMode2].reset();
}

void CAudioHandler::CreatePlayers()
{
    DeletePlayers();
    m_players[kSlotMode2] = std::make_unique<CPlayerDummy>();
    m_players[kSlotMode0] = std::make_unique<CPlayerDummy>();
    // Only this slot ever plays through the stream; without one it gets a dummy like the others.
    if (Kivo::Audio::CStreamDuplex* stream = m_device->GetStream())
        m_players[kSlotMode1] = std::make_unique<CPlayerStroke>(stream, this);
    else
        m_players[kSlotMode1] = std::make_unique<CPlayerDummy>();
}

void CAudioHandler::EnsurePlayers()
{
    // Slots are empty after CloseStream. One empty slot rebuilds all three, and while no stream is
    // open they all become dummies.
    for (const auto& slot : m_players)
        if (!slot) {
            CreatePlayers();
            return;
        }
}

IPlayer* CAudioHandler::GetActivePlayer()
{
    EnsurePlayers();
    return m_players[SlotOf(GetPlayerMode())].get();
}

int CAudioHandler::GetPlayerModeFor(const Project::CProject& project)
{
    // Without a focused media file the mode is 2 whatever the tab; otherwise a nonzero tab focus
    // gives 1 and zero gives 0.
    if (!project.HasFocusMediaFile())
        return 2;
    return int(project.GetSystemParam(Project::kSystemTabFocus).GetNumber()) != 0 ? 1 : 0;
}

void CAudioHandler::Play(int noLoop, int begin, int length, int semitones)
{
    GetActivePlayer()->Play(noLoop, begin, length, semitones);
}

void CAudioHandler::Stop()
{
    GetActivePlayer()->Stop();
}

bool CAudioHandler::IsPlaying()
{
    return GetActivePlayer()->IsPlaying();
}

void CAudioHandler::SetRealTimeTarget(IRealTimeNotify* target)
{
    // The display state moves from the old target to the new one, so a change during play keeps
    // the position visible. Passing the current target again hides it and shows it again; passing
    // null just hides it.
    bool shown = false;
    if (m_target) {
        shown = m_target->IsPositionShown();
        m_target->ShowPosition(false);
        m_target = nullptr;
    }
    if (target) {
        m_target = target;
        if (shown)
            m_target->ShowPosition(true);
    }
}

void CAudioHandler::UpdatePlayer(Project::CProject& project, const Project::CSyncInfo& changes,
                                 IRealTimeNotify* target)
{
    Project::CSyncInfo copy(changes);
    if (project.IsFocusValid())
        copy.SetFocusIds(project.GetFocusState());
    // Tested before the copy may be replaced by kAll below, so a mere mode switch does not reset
    // the audio level.
    if (copy.IsSystemChanged(Project::kSystemVolume))
        Kivo::GetAudioSettings().ResetAudioLevel();
    SetRealTimeTarget(target);
    const int oldMode = m_playerMode;
    const int newMode = GetPlayerModeFor(project);
    int keep = 0;
    // Staying in mode 1 passes keep = 1; staying in mode 0 or 2 passes 0, as does any switch.
    if (oldMode == 1 && newMode == 1) {
        keep = 1;
    } else if (oldMode != newMode) {
        // Stop must come before the mode changes, or it would reach the new player instead of the
        // one sounding. The new player then gets kAll, because updates went only to the active
        // slot and it has missed the earlier changes.
        GetActivePlayer()->Stop();
        m_playerMode = newMode;
        copy = Project::CSyncInfo(Project::ESync::kAll);
    }
    GetActivePlayer()->Update(project, copy, keep, m_target);
}

void CAudioHandler::OnProjectOpen()
{
    EnsurePlayers();
    m_players[kSlotMode2]->Reset();
    m_players[kSlotMode1]->Reset();
    m_players[kSlotMode0]->Reset();
}

// Devices

void CAudioHandler::CloseStream()
{
    DeletePlayers();
    m_recorder.reset();
    m_device->CloseStream();
}

void CAudioHandler::AbortActiveRecorder()
{
    // This only tells the client; the recorder itself is destroyed by the CloseStream that
    // follows. The order matters, since after CloseStream there is no recorder left to ask.
    if (m_recorder && m_recorder->IsActive() && m_recordClient)
        m_recordClient->OnRecordAborted();
}

void CAudioHandler::CloseDevices()
{
    AbortActiveRecorder();
    CloseStream();
    // The stream is closed before the audio system restarts, and the scan comes after it, so that
    // the lists describe the restarted system.
    Kivo::Audio::CAudioSystem::Get().Reinitialize();
    m_device->ScanDevices();
}

void CAudioHandler::OpenDevice(const CAudioDevice::SDeviceInfo& pair, bool box)
{
    AbortActiveRecorder();
    CloseStream();
    m_device->Open(pair, box);
    // Follows Open, because the stroke player is created only if a stream exists.
    CreatePlayers();
    Project::CProject* project = Project::GetCurrentProject();
    if (project)
        project->SetSystemParam(Project::kSystemPlayerOpen,
                                Project::CParamValue::Flag(m_device->HasStream()));
    // The new players and recorder know nothing of the metering in force, so the remembered state
    // is applied again.
    SetMonitoring(m_monitoring);
    SaveStreamConfig();
    // The players are new, so the active one is given the whole project as changed.
    if (project)
        UpdatePlayer(*project, Project::CSyncInfo(Project::ESync::kAll), m_target);
}

void CAudioHandler::ReopenFromConfig()
{
    if (Project::CProject* project = Project::GetCurrentProject())
        project->SetSystemParam(Project::kSystemVolume,
                                Project::CParamValue(Project::EParamType::kFloat,
                                                     double(Kivo::GetAudioSettings().GetDefaultAudioLevel())));
    AbortActiveRecorder();
    CloseStream();
    Kivo::Audio::CAudioSystem::Get().Reinitialize();
    m_device->ScanDevices();
    Kivo::Audio::CStreamDuplexSpecList list;
    // Loaded after the scan, since the selection takes channel maxima from the scanned devices and
    // falls back on the scan's selection. OpenDevice repeats the abort and close, which by then
    // find nothing to do. No error box appears; the reason stays in the device's GetOpenError.
    list.Load(m_config);
    OpenDevice(m_device->SelectFromSpecList(list), false);
}

void CAudioHandler::SaveStreamConfig()
{
    Kivo::Audio::CStreamDuplexSpecList list;
    // There is no spec before the first Open, and an empty list is saved then. After a failed open
    // the attempted spec is saved.
    if (const Kivo::Audio::CStreamDuplexSpec* spec = m_device->GetStreamSpec())
        list.Add(*spec);
    list.Save(m_config);
}

// Recording

void CAudioHandler::EnsureRecorder()
{
    // The recorder keeps to the stream it was built with, so both callers check HasStream first.
    if (!m_recorder)
        m_recorder = std::make_unique<CRecorder>(m_device->GetStream(), this);
}

void CAudioHandler::DropIdleRecorder()
{
    // An active recorder survives this; a dropped one is rebuilt by EnsureRecorder at the next
    // need.
    if (m_recorder && !m_recorder->IsActive())
        m_recorder.reset();
}

void CAudioHandler::SetPlayerMetering(bool on)
{
    EnsurePlayers();
    for (const auto& slot : m_players)
        slot->SetMetering(on);
}

// The players meter their output exactly while the input is metered: the one meter then
// shows what is played as well as what comes in.
void CAudioHandler::SetMonitoring(bool on)
{
    if (on) {
        // m_monitoring is left as it was. When OpenDevice reapplies true after a failed open, it
        // stays true and the next successful open meters again.
        if (!HasStream()) {
            SetPlayerMetering(false);
            return;
        }
        EnsureRecorder();
        m_recorder->SetMetering(true);
        m_monitoring = true;
        SetPlayerMetering(true);
        return;
    }
    SetPlayerMetering(false);
    // Off is remembered also without a recorder, so that a later open does not meter.
    m_monitoring = false;
    if (m_recorder) {
        m_recorder->SetMetering(false);
        DropIdleRecorder();
    }
}

void CAudioHandler::ArmRecording(const wxString& path)
{
    if (!HasStream())
        return;
    EnsureRecorder();
    const Kivo::IAudioSettings& settings = Kivo::GetAudioSettings();
    // The configured threshold counts only when the trigger setting is 1; otherwise the recorder
    // is armed with 0.
    const float threshold = settings.GetRecordTrig() == 1 ? settings.GetRecordThreshold() : 0.0f;
    m_recorder->Arm(path, threshold);
}

void CAudioHandler::StartRecording()
{
    if (m_recorder)
        m_recorder->Start();
}

void CAudioHandler::StopRecording(bool notify)
{
    if (!HasStream() || !m_recorder)
        return;
    // Stop comes before the idle check, which would otherwise still find the recording active and
    // keep the recorder.
    m_recorder->Stop(notify);
    DropIdleRecorder();
}

void CAudioHandler::UpdateRecordThreshold()
{
    if (m_recorder)
        m_recorder->SetThreshold(Kivo::GetAudioSettings().GetRecordThreshold());
}

wxString CAudioHandler::GetRecordFileName() const
{
    // The name lives in the recorder, so it is empty once an idle recorder has been dropped.
    return m_recorder ? m_recorder->GetFileName() : wxString();
}

// Notifications

void CAudioHandler::OnPlayStarting()
{
    if (m_playClient)
        m_playClient->OnPlayStarting();
}

void CAudioHandler::OnPlayStarted()
{
    // SetRealTimeTarget later reads this state back from the target to carry it over to a new one.
    if (m_target)
        m_target->ShowPosition(true);
    if (m_playClient)
        m_playClient->OnPlayStarted();
}

void CAudioHandler::OnPlayStopped()
{
    if (m_target)
        m_target->ShowPosition(false);
    if (m_playClient)
        m_playClient->OnPlayStopped();
}

void CAudioHandler::OnPlayLevels(const float* levels)
{
    if (m_playClient)
        m_playClient->OnPlayLevels(levels);
}

void CAudioHandler::OnRecordStopped()
{
    if (m_recordClient)
        m_recordClient->OnRecordStopped();
}

void CAudioHandler::OnRecordArmed()
{
    if (m_recordClient)
        m_recordClient->OnRecordArmed();
}

void CAudioHandler::OnRecordStarted()
{
    if (m_recordClient)
        m_recordClient->OnRecordStarted();
}

void CAudioHandler::OnRecordAborted()
{
    // The client gets this call by two routes: from the recorder here, and from
    // AbortActiveRecorder when a device change ends a recording.
    if (m_recordClient)
        m_recordClient->OnRecordAborted();
}

void CAudioHandler::OnRecordLevels(const CRecorder::SLevels* levels)
{
    if (m_recordClient)
        m_recordClient->OnRecordLevels(levels);
}

}  // namespace NAudio
