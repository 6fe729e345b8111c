/*
 * Converts between interval codes and list positions, and derives a start key and interval from
 * the root keys of imported pieces. AnalyseSingleFile runs an importer with fixed settings, then
 * passes its pieces to DetectKeySequence, which works directly on the result's preset start and
 * interval. Detection looks at the pieces alone, whatever the importer's result code is.
 */
#include "src/panel/logic/ImportKeys.h"

#include <memory>
#include <set>

#include "import/Importer.h"
#include "src/framework/NoteNames.h"

namespace ImportKeys {

// White keys occupy position 1, so a step of 1 moves to position 0 and lower codes shift with it.
// CodeOfPosition undoes this: -3 gives -4 and comes back as -3.
int PositionOfCode(int code)
{
    if (code == kWhiteKeys)
        return 1;
    if (code < 2)
        return code - 1;
    return code;
}

int CodeOfPosition(int position)
{
    if (position <= 0)
        return position + 1;
    if (position == 1)
        return kWhiteKeys;
    return position;
}

wxString EntryText(int position)
{
    if (position == 1)
        return "White Keys";
    return wxString::Format("%d semi", position == 0 ? 1 : position);
}

namespace {

// Each key after the first is next(previous key).
template <class Next>
bool Follows(const std::vector<SImportSegment>& pieces, Next next)
{
    for (size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].m_rootKey != next(pieces[i - 1].m_rootKey))
            return false;
    }
    return true;
}

}  // namespace

bool DetectKeySequence(const std::vector<SImportSegment>& pieces, int& start, int& interval)
{
    if (pieces.empty())
        return false;
    std::set<int> seen;
    for (const SImportSegment& piece : pieces) {
        // The insert fails on a repeated key, which also keeps a constant step of 0 from counting
        // as a run.
        if (!piece.m_hasRootKey || !seen.insert(piece.m_rootKey).second)
            return false;
    }
    // Starts from the caller's interval because a single piece has no step to measure.
    int code = interval;
    bool constant = true;
    if (pieces.size() > 1) {
        const int step = pieces[1].m_rootKey - pieces[0].m_rootKey;
        for (size_t i = 1; i < pieces.size() && constant; ++i)
            constant = pieces[i].m_rootKey - pieces[i - 1].m_rootKey == step;
        if (constant)
            code = step;
    }
    const int first = pieces.front().m_rootKey;
    // A constant step wins over the key colours: 60, 62, 64 gives 2, while 60, 62, 64, 65 has
    // uneven steps and gives the white-key code.
    if (!constant) {
        if (IsWhiteKey(first) && Follows(pieces, NextWhiteKey))
            code = kWhiteKeys;
        else if (!IsWhiteKey(first) && Follows(pieces, NextBlackKey))
            code = kBlackKeys;
        else
            return false;
    }
    // Both outputs are written only after the last check, so a failed detection leaves the
    // caller's presets intact.
    start = first;
    interval = code;
    return true;
}

SImportSettings SingleFileSettings()
{
    SImportSettings settings;
    settings.m_mode = int32_t(EImportMode::kSplit);
    settings.m_rootFromName = false;
    settings.m_detectPitch = true;
    settings.m_exactCut = 1;
    settings.m_keyFlag = true;
    settings.m_importerKind = 0;
    settings.m_enableLoop = false;
    return settings;
}

SSingleFile AnalyseSingleFile(const wxString& path, Project::CProject& project)
{
    SSingleFile analysis;
    std::unique_ptr<CImporter> importer = CImporter::Create(0);
    if (!importer)
        return analysis;
    importer->Init(SingleFileSettings());
    analysis.m_result = importer->Analyse(path, project, analysis.m_pieces);
    // The emptiness test must come before front(), which is undefined on an empty vector.
    analysis.m_multiSample = analysis.m_result == kImportSuccess && !analysis.m_pieces.empty() &&
                             analysis.m_pieces.front().m_isSplit;
    analysis.m_detected = DetectKeySequence(analysis.m_pieces, analysis.m_start, analysis.m_interval);
    return analysis;
}

}  // namespace ImportKeys
