/*
 * Plays the focused stroke through m_fader while keeping a second, prepared element in m_standby.
 * Prepare builds the first element, gives it the play range and commits it. Commit hands the
 * standby to the fader and builds the next one, and Update applies project changes to that spare
 * before committing it in turn. The audio thread reaches only the fader, through ReadFrames.
 */
#include "audio/PlayerStroke.h"

#include "audio/ProjectAudio.h"
#include "project/CurrentProject.h"
#include "project/Note.h"
#include "project/ParamIds.h"
#include "project/Stroke.h"

namespace NAudio {

// The base constructor starts the stream before m_fader exists. That works because ReadFrames is
// called only while playing, and Play cannot run before construction ends.
CPlayerStroke::CPlayerStroke(Kivo::Audio::CStreamBase* stream, IPlayClient* client)
    : CPlayerBase(stream, client),
      m_fader(std::make_unique<CStrokeFader>(stream->GetSampleRate(), stream->GetChannels(1)))
{
}

CPlayerStroke::~CPlayerStroke()
{
    // Has to run here and not in the base destructor, since Stop calls the virtual OnStopped,
    // which resets the fader.
    Stop();
    // No callback may read the fader or its elements while they go.
    ReleaseStream();
    m_standby.reset();
    m_fader.reset();
}

int CPlayerStroke::GetTransposition(const Project::CProject& project)
{
    const Project::CStroke* stroke = project.GetFocusStroke();
    const Project::CNote* note = project.GetFocusNote();
    double cents = double(project.GetDetune());
    if (stroke)
        cents += stroke->GetNumber(Project::kStrokeDetune);
    if (note)
        cents += note->GetParam(Project::kNoteDetune).GetNumber();
    // The sum is truncated toward zero: 100 - 25.5 + 10 = 84.5 becomes 84 cents.
    return int(cents);
}

double CPlayerStroke::GetFocusGain(const Project::CProject& project)
{
    const Project::CStroke* stroke = project.GetFocusStroke();
    const Project::CNote* note = project.GetFocusNote();
    double gain = project.GetGain();
    if (note)
        gain *= project.GetKeyGainFactor(note->GetKey()) * note->GetParam(Project::kNoteGain).GetNumber();
    if (stroke)
        gain *= stroke->GetNumber(Project::kStrokeGain);
    return gain;
}

void CPlayerStroke::BuildStandby(const Project::CProject& project)
{
    // Dropped first, so that every early return leaves no standby, which is what Prepare, Commit
    // and Update test for.
    m_standby.reset();
    const Project::CStroke* stroke = project.GetFocusStroke();
    if (!stroke)
        return;
    auto cached = GetAudioStroke(project, *stroke);
    if (!cached)
        return;
    m_standby = CAudioElement::FromCached(*cached, &m_relay, GetSampleRate());
    m_standby->SetTranspose(GetTransposition(project));
    m_standby->SetGain(GetFocusGain(project));
}

void CPlayerStroke::Commit(const Project::CProject& project)
{
    if (m_standby)
        m_fader->Push(std::move(m_standby));
    BuildStandby(project);
}

bool CPlayerStroke::Prepare(int noLoop, int begin, int length, int semitones)
{
    const Project::CProject* current = Project::GetCurrentProject();
    if (!current || !current->IsFocusValid())
        return false;
    const Project::CProject& project = *current;
    BuildStandby(project);
    if (!m_standby)
        return false;
    m_standby->SetPlayRange(noLoop != 0, begin, length, semitones);
    Commit(project);
    return true;
}

void CPlayerStroke::Reset()
{
    // When playing, Stop calls OnStopped, which enters Reset again. The nested Stop finds
    // m_playing already cleared, so the recursion ends there. The fader is reset only after the
    // callback has stopped mixing.
    Stop();
    m_fader->Reset();
    m_standby.reset();
}

void CPlayerStroke::Update(Project::CProject& project, const Project::CSyncInfo& changes, int keep,
                           IRealTimeNotify* target)
{
    CPlayerBase::Update(project, changes, keep, target);
    m_relay.Set(target);
    if (!project.IsFocusValid()) {
        Stop();
        m_standby.reset();
        return;
    }
    if (changes.IsFocusChanged(Project::kFocusStrokeID)) {
        if (!IsPlaying())
            return;
        // The rebuilt standby already holds the project's current values, so the parameter checks
        // below are not needed. With keep 1 the sound moves to the new stroke at once; otherwise
        // the old one plays on and the new one waits.
        BuildStandby(project);
        if (keep == 1)
            Commit(project);
        return;
    }
    if (!IsPlaying() || !m_standby)
        return;
    const bool transposed = changes.IsStrokeChanged(Project::kStrokeDetune) ||
                            changes.IsNoteChanged(Project::kNoteDetune) ||
                            changes.IsInstrumentChanged(Project::kInstDetune);
    const bool gained = changes.IsStrokeChanged(Project::kStrokeGain) || changes.IsNoteChanged(Project::kNoteGain) ||
                        changes.IsInstrumentChanged(Project::kInstGain);
    if (transposed)
        m_standby->SetTranspose(GetTransposition(project));
    if (gained)
        m_standby->SetGain(GetFocusGain(project));
    // Refresh comes first because || stops at the first true operand: after a detune or gain
    // change it would otherwise be skipped, and the element would be committed without its other
    // updates.
    if (m_standby->Refresh(project, changes) || transposed || gained)
        Commit(project);
}

}  // namespace NAudio
