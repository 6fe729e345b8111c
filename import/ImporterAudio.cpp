// The audio importer's whole-file import, analysis, root keys from pitch and the import of
// one analysed sample.
#include "import/ImporterAudio.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "import/AudioFile.h"
#include "import/AudioFileCheck.h"
#include "kivo/app/UserPrompt.h"
#include "project/AudioFileProbe.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "src/framework/Limits.h"

namespace {

using Project::CParamValue;

// Reports the refusal and returns the matching code, so that callers can leave with one statement.
int32_t OpenFailure(IImportProgress* sink, const wxString& path)
{
    RefuseAudioFile(sink, path, Project::kNotAudioReason, wxString::Format("Unable to open %s.", path),
                    "Unable to open audio file");
    return kImportFileAccess;
}

int32_t ResultOfStatus(int32_t status)
{
    // Translates the project's status after a failed CreateStroke; a status without a case of its
    // own becomes the unknown error.
    switch (status) {
    case 0:
        return kImportSuccess;
    case 2:
        return kImportInvalidZone;
    case 3:
        return kImportDuplicateZone;
    default:
        return kImportUnknownError;
    }
}

// What the strokes of one file have in common. CreateStrokes keeps one of these for its whole loop
// and changes nothing in it but the key.
struct SCreate {
    SStrokeKey m_key;
    bool m_loop;
    bool m_stayOnKey;
    bool m_down;
};

// Creates one stroke; the result code and, on success, the stroke's id.
int32_t CreateOne(Project::CProject& project, const SCreate& c, const SSampleSpan& span, const SSampleLoop& loop,
                  int32_t& strokeId)
{
    // A negative id means failure, and the reason is then taken from the project's last status
    // before any other project call is made.
    strokeId = project.CreateStroke(c.m_key.m_mediaId, double(loop.m_peak), c.m_key.m_key, c.m_key.m_strokeType,
                                    span.m_begin, span.m_end, span.m_start, span.m_stop, c.m_loop, loop.m_start,
                                    loop.m_length, c.m_stayOnKey, c.m_down ? Project::ESearch::kDown : Project::ESearch::kUp, c.m_key.m_fixed);
    const int32_t result = strokeId < 0 ? ResultOfStatus(project.GetLastStatus()) : kImportSuccess;
    // Digital silence has no logarithm: its strength is the parameter's lowest value.
    Project::CStroke* stroke = result == kImportSuccess ? project.GetStroke(strokeId) : nullptr;
    if (stroke && !(loop.m_peak > 0.0f))
        project.SetStrokeParam(*stroke, Project::kStrokeStrength, CParamValue::Int(double(INT32_MIN)),
                               Project::EStrokeSet::kPlain);
    return result;
}

// The media id of the path: the project's own, or a new one after the format check; -1 when
// the check fails.
int32_t MediaIdFor(const CImporterAudio& importer, const wxString& path, Project::CProject& project)
{
    // A file the project already knows skips the format check and is not added a second time.
    if (const Project::CMediaFile* media = project.FindMediaFile(path))
        return media->GetId();
    if (!importer.CheckFormat(path))
        return -1;
    const int id = project.AddMediaFile(Project::CMediaFile(path));
    if (id >= 0)
        return id;
    // A refused addition may mean that the project holds the file after all, so it is looked up
    // once more before giving up.
    const Project::CMediaFile* media = project.FindMediaFile(path);
    return media ? media->GetId() : -1;
}

}  // namespace

int32_t CImporterAudio::ImportFile(const wxString& path, Project::CProject& project)
{
    SStrokeKey key;
    // m_fixed is true only if the name itself gave the key; a start key filled in as a default
    // leaves it false.
    key.m_fixed = RootKeyFromName(path, key.m_key, key.m_strokeType);
    int32_t mediaId = m_settings.m_mediaFileId;
    // -1 means that no media file was chosen in the settings. With an id given, the format check
    // and the addition to the project are skipped.
    if (mediaId == -1) {
        mediaId = MediaIdFor(*this, path, project);
        if (mediaId < 0)
            return kImportFileAccess;
    }
    // In kAdd mode the work ends once the media file is in the project; the audio is not searched
    // for sounds.
    if (m_settings.m_mode == int32_t(EImportMode::kAdd))
        return kImportSuccess;
    CAudioFile file(path);
    if (!file.IsOk())
        return OpenFailure(m_progress, path);
    std::vector<SImportSegment> segments;
    FindSounds(file, m_settings.m_mode, segments);
    AddMargins(file, segments);
    if (segments.empty())
        return kImportParseError;
    if (m_settings.m_mode == int32_t(EImportMode::kSingle)) {
        // One stroke for the whole file: the first sound lends its m_start, while the other bounds
        // are widened to frame 0 and the end. The empty list was turned away above, so resize
        // cannot create a blank segment.
        segments.resize(1);
        segments[0].m_begin = 0.0;
        segments[0].m_stop = segments[0].m_end = double(file.GetFrameCount());
    }
    key.m_mediaId = mediaId;
    return CreateStrokes(key, segments, file, project);
}

int32_t CImporterAudio::CreateStrokes(const SStrokeKey& key, std::vector<SImportSegment>& segments, CAudioFile& file,
                                      Project::CProject& project) const
{
    // A negative key interval makes the project look downwards for a key, in the direction the
    // keys are stepping.
    SCreate c{key, m_settings.m_enableLoop, m_settings.m_stayOnKey, m_settings.m_keyInterval < 0};
    int32_t result = kImportSuccess;
    for (const SImportSegment& s : segments) {
        SSampleSpan span{s.m_begin, s.m_start, s.m_stop, s.m_end};
        SSampleLoop loop;
        const int32_t limited = LimitSample(file, span, false, loop);
        if (limited != kImportSuccess) {
            result = FirstFailure(result, limited);
            continue;  // a refused sample keeps its key for the next one
        }
        int32_t id = -1;
        result = FirstFailure(result, CreateOne(project, c, span, loop, id));
        // Steps on after a failed CreateStroke too, but not after a refused sample. From key 60
        // with interval 2, three sounds of which the second is refused get 60, none and 62.
        c.m_key.m_key += m_settings.m_keyInterval;
    }
    return result;
}

int32_t CImporterAudio::Analyse(const wxString& path, Project::CProject&, std::vector<SImportSegment>& segments)
{
    CAudioFile file(path);
    if (!file.IsOk())
        return OpenFailure(m_progress, path);
    if (!CheckFormat(path))
        return kImportUnknownFormat;
    // Collected apart from segments, which may already hold other sounds, so that the margins and
    // the split flag touch this file's sounds alone.
    std::vector<SImportSegment> found;
    const int32_t mode = m_settings.m_mode;
    if (mode == int32_t(EImportMode::kSelection)) {
        // A range is kept inside the file; what is left of an empty or reversed one is empty.
        const int32_t frames = file.GetFrameCount();
        // In a file of 500 frames a selection from -5 to 900 becomes 0 to 500; one from 600 to 900
        // becomes 500 to 500 and is refused as empty.
        const int32_t first = std::clamp(m_settings.m_selectionBegin, 0, frames);
        const int32_t last = std::clamp(m_settings.m_selectionEnd, 0, frames);
        if (last <= first)
            return kImportParseError;
        SImportSegment s;
        s.m_path = file.GetFileName();
        s.m_begin = s.m_start = double(first);
        s.m_stop = s.m_end = double(last);
        // The answer is not needed here: a failed estimate leaves the segment without a root and
        // with m_pitchFailed set, and AssignSegments then finds it a free key.
        EstimateRootKey(file, s, 0);
        found.push_back(s);
        AddMargins(file, found);
        segments.insert(segments.end(), found.begin(), found.end());
        return kImportSuccess;
    }
    int32_t key = -1, strokeType = 0;
    // Calls MatchNoteName itself because RootKeyFromName would fill in the start key; a file
    // without a note name has to go on to the split and pitch steps without a root.
    if (m_settings.m_rootFromName && MatchNoteName(path, key, strokeType)) {
        FindSounds(file, int32_t(EImportMode::kSingle), found);
        // A name that gives the key also settles that the file is one sample, so no split is
        // tried. Confidence 2 ranks it above any pitch estimate.
        if (!found.empty())
            found.front().SetRoot(key, 2.0f);
        AddMargins(file, found);
        segments.insert(segments.end(), found.begin(), found.end());
        return kImportSuccess;
    }
    // The order matters: SplitAccepted fills found and runs only in the two modes that allow a
    // split.
    const bool split = (mode == int32_t(EImportMode::kAuto) || mode == int32_t(EImportMode::kSplit)) &&
                       SplitAccepted(file, found);
    if (!split) {
        // A rejected split leaves its sounds in found, and they would otherwise be imported next
        // to the single one.
        found.clear();
        FindSounds(file, int32_t(EImportMode::kSingle), found);
    }
    if (m_settings.m_detectPitch)
        EstimateRootKeys(found, 10);
    for (SImportSegment& s : found)
        s.m_isSplit = split;
    AddMargins(file, found);
    segments.insert(segments.end(), found.begin(), found.end());
    return kImportSuccess;
}

bool CImporterAudio::SplitAccepted(CAudioFile& file, std::vector<SImportSegment>& found) const
{
    // Threshold 0 is automatic; the second pass runs at the noise floor the first one measured.
    float threshold = 0.0f;
    SplitByLevel(file, found, threshold);
    // Nothing found in the first pass ends the attempt; otherwise its sounds are thrown away, as
    // they served to measure the level.
    if (!found.empty()) {
        found.clear();
        SplitByLevel(file, found, threshold);
    }
    const bool two = m_settings.m_allowTwoSegments || m_settings.m_mode == int32_t(EImportMode::kSplit);
    // Two sounds are enough if the settings or split mode allow it, otherwise three; with fewer
    // the file is treated as one sample.
    return found.size() >= (two ? 2u : 3u);
}

void CImporterAudio::EstimateRootKeys(std::vector<SImportSegment>& segments, int retries) const
{
    // Integer division: 10 retries give 100 / 11 = 9, so after the first try with 0 the values are
    // 90, 81 and so on down to 9. With no retries the loop below does not run.
    const int step = retries > 0 ? 100 / (retries + 1) : 100;
    for (SImportSegment& s : segments) {
        CAudioFile file(s.m_path);
        // A file that can no longer be opened leaves its segment without a root; the other
        // segments are still tried.
        if (!file.IsOk())
            continue;
        if (EstimateRootKey(file, s, 0))
            continue;
        for (int k = retries; k >= 1; --k)
            if (EstimateRootKey(file, s, unsigned(k * step)))
                break;
    }
}

bool CImporterAudio::EstimateRootKey(CAudioFile& file, SImportSegment& segment, unsigned divisor)
{
    const PitchEstimate e =
        GetPitchEstimator().EstimatePitchOfFile(file, int(segment.m_start), int(segment.m_stop), divisor);
    const double f = e.GetFrequency();
    // The same formula as RootKeyFromPitch, but 0 stands for no usable frequency, which keeps zero
    // and infinity out of the logarithm and the cast.
    const double key = f > 0.0 && std::isfinite(f) ? std::round(12.0 * std::log2(f / 440.0) + 69.0) : 0.0;
    const CLimits& limits = CLimits::GetOrDefault();
    const bool ok = e.GetConfidence() >= 0.85f && key >= limits.GetLowKey() && key <= limits.GetHighKey();
    if (ok)
        segment.SetRoot(int32_t(key), e.GetConfidence());
    // Written on each try, so a retry that succeeds clears the mark of the earlier ones and the
    // last try decides.
    segment.m_pitchFailed = !ok;
    return ok;
}

int32_t CImporterAudio::ImportSegment(SImportSegment& segment, Project::CProject& project)
{
    CAudioFile file(segment.m_path);
    // The file may have gone since the analysis read it.
    if (!file.IsOk())
        return OpenFailure(m_progress, segment.m_path);
    SSampleSpan span{segment.m_begin, segment.m_start, segment.m_stop, segment.m_end};
    // A sample that was not split off plays from frame 0 to the end of the file and keeps its
    // m_start. Selection mode is exempt, because there the range is what the user asked for.
    if (!segment.m_isSplit && m_settings.m_mode != int32_t(EImportMode::kSelection)) {
        span.m_begin = 0.0;
        span.m_stop = span.m_end = double(file.GetFrameCount());
    }
    SSampleLoop loop;
    // Comes before the media file is looked up, so that a refused sample adds no file to the
    // project.
    const int32_t limited = LimitSample(file, span, true, loop);
    if (limited != kImportSuccess)
        return limited;
    const int32_t mediaId = MediaIdFor(*this, segment.m_path, project);
    if (mediaId < 0)
        return kImportFileAccess;
    // Without a root the start key is used and marked as not fixed, as in ImportFile for a name
    // that gives no key.
    const SStrokeKey key{mediaId, segment.m_hasRootKey ? segment.m_rootKey : m_settings.m_startKey,
                         m_settings.m_defaultStrokeType, segment.m_hasRootKey};
    const SCreate c{key, m_settings.m_enableLoop, m_settings.m_stayOnKey, m_settings.m_keyInterval < 0};
    int32_t id = -1;
    const int32_t result = CreateOne(project, c, span, loop, id);
    if (result != kImportSuccess)
        return result;
    // A stroke carries one warning, and a failed pitch estimate outranks a duplicate: a segment
    // with both marks gets 1.
    const int warn = segment.m_pitchFailed ? 1 : segment.m_isDuplicate ? 2 : 0;
    if (warn != 0)
        if (Project::CStroke* stroke = project.GetStroke(id))
            project.SetStrokeParam(*stroke, Project::kStrokeStrokeWarnInfo, CParamValue::Int(warn),
                                   Project::EStrokeSet::kPlain);
    return kImportSuccess;
}
