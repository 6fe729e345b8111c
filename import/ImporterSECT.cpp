/*
 * Turns the section chunks of a WAV file into strokes, all on the one key taken from the file
 * name. The file is read twice, as a RIFF tree for the chunks and as a wave file for the rate and
 * frame count that the entries are converted and checked with. Valid entries are first gathered as
 * strokes in a local list; the project's strokes change only after the last chunk has been read.
 * Strokes refer to the file by its media id, so the file must be in the project before they are
 * filled.
 */
#include "import/ImporterSECT.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "import/AudioFileCheck.h"
#include "import/SectBlock.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/riff/Chunk.h"
#include "kivo/riff/File.h"
#include "kivo/riff/WaveFile.h"
#include "project/AudioFileProbe.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/StrokeEdit.h"
#include "project/StrokeLoop.h"
#include "project/SyncScope.h"

namespace {

using Project::CParamValue;

const Kivo::RIFF::FourCC kIdSect = Kivo::RIFF::MakeFourCC("sect");

void ShowOpenFailure(IImportProgress* sink, const wxString& path)
{
    RefuseAudioFile(sink, path, Project::kNotAudioReason, wxString::Format("Unable to open %s.", path),
                    "Unable to open audio file");
}

// log10(level / reference) x 20000; a level or reference of 0 or below has no logarithm and
// gives the parameter's lowest value.
int32_t StrengthOf(int32_t level, int32_t reference)
{
    if (level <= 0 || reference <= 0)
        return INT32_MIN;
    // The result is in thousandths of a decibel: a level at half the reference gives -6020.
    return int32_t(std::log10(double(level) / double(reference)) * 20000.0);
}

// What all strokes of one file share. ImportFile must set the rate before FillStroke, which
// multiplies and divides by it.
struct SSectFile {
    double m_rate = 0.0;
    int32_t m_mediaId = -1;
    int32_t m_strokeType = 0;
};

void FillStroke(Project::CStroke& stroke, const SSectFile& f, const SSectBlock& block, const SSectEntry& e)
{
    using namespace Project;
    CStrokeEdit edit(stroke);
    edit.SetParam(kStrokeIsEnabled, CParamValue::Flag(true));
    edit.SetParam(kStrokeFileID, CParamValue::Int(f.m_mediaId));
    edit.SetParam(kStrokeStrokeType, CParamValue::Int(f.m_strokeType));
    // A pre-roll of 50 ms, 2205 frames at 44100 Hz, cut short at the start of the file. There is
    // no matching tail: the end equals the stop.
    edit.SetParam(kStrokeBegin, CParamValue::Real(std::max(double(e.m_start) - f.m_rate * 0.05, 0.0)));
    edit.SetParam(kStrokeStart, CParamValue::Real(e.m_start));
    edit.SetParam(kStrokeStop, CParamValue::Real(e.m_stop));
    edit.SetParam(kStrokeEnd, CParamValue::Real(e.m_stop));
    edit.SetParam(kStrokeLoopEnabled, CParamValue::Flag(e.m_loop));
    if (e.m_loop) {
        edit.SetParam(kStrokeLoopStart, CParamValue::Real(e.m_loopStart));
        edit.SetParam(kStrokeLoopLengthLong, CParamValue::Real(double(e.m_loopEnd) - double(e.m_loopStart)));
        // Reads the length back from the stroke rather than from the entry, so the crossfade
        // follows the value the stroke holds and is 0 without a loop.
        const bool looped = edit.GetParam(kStrokeLoopLengthLong).GetNumber() > 0.0;
        // The crossfade runs up to the loop end: a loop from 10000 to 30000 with its fade from
        // 28000 has length 20000 and crossfade 2000.
        edit.SetParam(kStrokeLoopXFadeLengthLong,
                      CParamValue::Real(looped ? double(e.m_loopEnd) - double(e.m_crossFadeStart) : 0.0));
        // The mean of the two decay values divided by the rate: 44100 and 22050 at 44100 Hz give
        // 0.75.
        edit.SetParam(kStrokeLoopDecay,
                      CParamValue::Real((double(block.m_decayA) + double(block.m_decayB)) * 0.5 / f.m_rate));
    } else if (edit.GetParam(kStrokeLoopStart).GetNumber() < e.m_start) {
        // The default loop start lies before the start, and the stroke's marker order would
        // pull the start back to it: the unused loop becomes the last quarter of the sample,
        // as for a created stroke.
        const double quarter = std::max(1.0, (double(e.m_stop) - double(e.m_start)) * 0.25);
        edit.SetParam(kStrokeLoopStart, CParamValue::Real(double(e.m_stop) - quarter));
        edit.SetParam(kStrokeLoopLengthLong, CParamValue::Real(quarter));
        edit.SetParam(kStrokeLoopXFadeLengthLong, CParamValue::Real(quarter * kNewLoopCrossFadeShare));
    }
    edit.SetParam(kStrokeStrength, CParamValue::Int(StrengthOf(e.m_level, block.m_referenceLevel)));
}

}  // namespace

int32_t CImporterSECT::ImportFile(const wxString& path, Project::CProject& project)
{
    int32_t key = 0;
    SSectFile f;
    RootKeyFromName(path, key, f.m_strokeType);
    Kivo::RIFF::TplFile<Kivo::RIFF::CForm> riff(path, "rb");
    Kivo::RIFF::CForm* root = riff.IsOpened() ? riff.CreateRoot(1) : nullptr;
    if (!root || !root->IsHeaderComplete() || !root->IsForm()) {
        ShowOpenFailure(m_progress, path);
        return kImportParseError;
    }
    int32_t frames = 0;
    {
        Kivo::RIFF::CWaveFile wav(path, "rb");
        if (!wav.IsOk()) {
            ShowOpenFailure(m_progress, path);
            return kImportFileAccess;
        }
        f.m_rate = double(wav.GetSampleRate());
        frames = wav.GetFrameCount();
    }
    // A file already in the project keeps its id instead of being added twice. The pointer also
    // tells later whether there can be earlier strokes to remove.
    const Project::CMediaFile* existing = project.FindMediaFile(path);
    f.m_mediaId = existing ? existing->GetId() : project.AddMediaFile(Project::CMediaFile(path));
    // Add mode ends once the file is registered; a negative id ends here too, as no stroke could
    // refer to it.
    if (m_settings.m_mode == int32_t(EImportMode::kAdd) || f.m_mediaId < 0)
        return kImportSuccess;

    ReportProgress(0);
    std::vector<Project::CStroke> strokes;
    for (auto it = root->begin(); it != root->end(); ++it) {
        if ((*it)->GetId() != kIdSect)
            continue;
        const SSectBlock block = ReadSectBlock(**it);
        const size_t count = block.m_entries.size();
        for (size_t i = 0; i < count; ++i) {
            const SSectEntry& e = block.m_entries[i];
            // A bad entry costs only itself: it is reported and skipped, and the rest are still
            // imported.
            if (IsValidSectEntry(e, frames)) {
                strokes.emplace_back();
                FillStroke(strokes.back(), f, block, e);
            } else {
                ReportMessage("WARNING: SECT-data seems corrupt");
            }
            // The percentage restarts with each section chunk and stays below 100 in the loop: the
            // last of four entries reports 75.
            ReportProgress(int32_t(double(i) / double(count) * 100.0));
        }
    }
    // A new import replaces the file's earlier strokes, but only when it brings some.
    if (!strokes.empty()) {
        Project::CSyncScope scope(project, 0);
        if (existing)
            project.RemoveMediaFileStrokes(f.m_mediaId, Project::ERefocus::kKeep);
        for (const Project::CStroke& stroke : strokes)
            project.AddStroke(key, stroke, false);
        project.UpdateZones();
    }
    ReportProgress(100);
    return kImportSuccess;
}
