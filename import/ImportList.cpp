/*
 * Runs one import over a list of files. AddFiles cuts the list to its limit and hands it to a
 * branch chosen by the mode. ImportEach imports file by file with an importer made for each, while
 * the split, auto and manual branches first gather segments from an analysis, may rekey or cut
 * them, and then place them through AssignSegments. That step swaps the segment list for the
 * placed ones sorted by key, which is why these branches can focus the front one afterwards.
 * Result codes are merged with FirstFailure, so a later success does not hide an earlier failure.
 */
#include "import/ImportList.h"

#include <wx/filename.h>

#include <algorithm>
#include <cerrno>

#include "import/AudioFile.h"
#include "import/Importer.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/FileCollection.h"
#include "project/ManagerServices.h"
#include "project/Project.h"
#include "src/framework/Limits.h"
#include "src/framework/NoteNames.h"

namespace {
bool IsMode(const SImportSettings& s, EImportMode mode)
{
    // m_mode is a plain integer, so a value outside the enum matches no mode and ends up in
    // ImportEach.
    return s.m_mode == int32_t(mode);
}

}  // namespace

void RefuseFolder(IImportProgress* sink, const wxString& folder, int error)
{
    // Error 0 means there is no error number to explain, and the system's text is left out.
    const wxString reason = error ? "the folder cannot be read (" + Kivo::FileSystem::SystemErrorText(error) + ")"
                                  : wxString("the folder cannot be read");
    // A sink that answers true keeps the refusal for its own summary; a box as well would tell the
    // user twice.
    if (sink && sink->OnFileRefused(folder, reason))
        return;
    Kivo::GetUserPrompt().MessageBox(wxString::Format("Unable to read the folder %s: %s.", folder, reason),
                                     "Unable to read folder", wxOK | wxICON_ERROR);
}

bool ImportList::ReportProgress(int32_t percent) const
{
    return m_settings.m_progress ? m_settings.m_progress->OnImportProgress(percent) : true;
}

std::unique_ptr<CImporter> ImportList::MakeImporter(int32_t kind) const
{
    std::unique_ptr<CImporter> importer = CImporter::Create(kind);
    // Null for a kind without an importer. Kinds 0 to 2 give one, so callers that pass 0 do
    // without a null check.
    if (importer) {
        importer->Init(m_settings);
        // Init leaves the sink out of the copied settings, so without this call the importer would
        // have nowhere to report to.
        importer->SetProgress(m_settings.m_progress);
    }
    return importer;
}

int32_t ImportList::AddFiles(const wxArrayString& input, Project::CProject& project)
{
    ReportProgress(0);
    const size_t most = CLimits::kMaxStrokes;
    // A copy, because the cut below erases from the list and the caller's list must stay as it is.
    wxArrayString files = input;
    if (files.size() > most) {
        files.erase(files.begin() + std::ptrdiff_t(most), files.end());
        Kivo::GetUserPrompt().MessageBox(
            wxString::Format("Maximum number of input files is %d.\nThe exceeding files will be ignored.", int(most)),
            "Max number of input files", wxOK | wxICON_INFORMATION);
    }
    // Counted after the cut and added up, so several calls on one object give the sum of their
    // files.
    m_fileCount += files.size();
    int32_t result = kImportSuccess;
    if (IsMode(m_settings, EImportMode::kAuto))
        result = ImportAuto(files, project);
    else if (IsMode(m_settings, EImportMode::kSplit))
        result = ImportSplit(files, project);
    else if (IsMode(m_settings, EImportMode::kManual))
        result = ImportManual(files, project);
    else
        result = ImportEach(files, project);
    // A cancelled run returns before the focus is touched.
    if (result == kImportCancelled)
        return result;
    // After a failure there may be no new zone to show, so the focus moves only when it points at
    // no valid zone.
    if (result != kImportSuccess && !project.IsFocusValid())
        project.FocusLastZone();
    return result;
}

int32_t ImportList::ImportSplit(const wxArrayString& files, Project::CProject& project)
{
    // Split mode reads files[0] alone, so an empty list has to leave here.
    if (files.empty())
        return kImportSuccess;
    std::unique_ptr<CImporter> importer = MakeImporter(0);
    std::vector<SImportSegment> segments;
    const int32_t analysed = importer->Analyse(files[0], project, segments);
    if (analysed != kImportSuccess)
        return analysed;
    // Replaces the roots the analysis may have found by keys counted from the start key.
    AssignKeysByInterval(segments);
    LimitSegments(segments);
    const int32_t result = AssignSegments(project, *importer, segments);
    // AssignSegments has sorted the list by key, so the front is the lowest placed one; an empty
    // list means that nothing was placed.
    if (!segments.empty())
        project.FocusNote(segments.front().m_rootKey, false);
    return result;
}

int32_t ImportList::ImportEach(const wxArrayString& files, Project::CProject& project)
{
    // The warning is about files competing for one key. In kAdd mode no strokes are made, so there
    // is nothing to compete for.
    if (!m_settings.m_stayOnKey && !IsMode(m_settings, EImportMode::kAdd))
        CheckDuplicates(files);
    int32_t result = kImportSuccess;
    for (size_t i = 0; i < files.size(); ++i) {
        int32_t kind = m_settings.m_importerKind;
        // Kind 3 is settled for each file anew, so one unreadable file does not decide for the
        // rest of the list.
        if (kind == 3)
            kind = DetectImporterKind(m_settings, files[i]);
        std::unique_ptr<CImporter> importer = MakeImporter(kind);
        // DetectImporterKind answers 4 for a file it refuses, and Create has no importer for that;
        // the loop goes on with the next file.
        if (!importer) {
            result = FirstFailure(result, kImportUnknownFormat);
            continue;
        }
        const int32_t code = importer->ImportFile(files[i], project);
        importer.reset();
        result = FirstFailure(result, code);
        // After the third of eight files this reports 37 (37.5 cut to an integer). A false answer
        // ends the run, and what was imported before is not undone here.
        if (code == kImportSuccess && !ReportProgress(int32_t(double(i + 1) / double(files.size()) * 100.0)))
            return kImportCancelled;
    }
    return result;
}

int32_t ImportList::AddFolder(const wxString& folder, Project::CProject& project)
{
    Kivo::FileSystem::CFileCollection collection;
    if (!collection.AddFolder(folder, 0)) {
        // errno is read at once, since any later call may change it.
        const int error = errno;
        RefuseFolder(m_settings.m_progress, folder, error);
        return kImportDirAccess;
    }
    wxArrayString all, files;
    collection.GetPaths(all);
    // In the collection's order, whatever the extension.
    for (const wxString& path : all)
        if (IsSupportedAudioExtension(wxFileName(path).GetExt()))
            files.Add(path);
    // A folder without audio files gives an empty list, for which every mode returns success.
    return AddFiles(files, project);
}

int32_t ImportList::AnalyseAll(CImporter& importer, const wxArrayString& files, Project::CProject& project,
                               std::vector<SImportSegment>& segments) const
{
    int32_t result = kImportSuccess;
    for (const wxString& path : files) {
        // Each file is analysed into its own list and then appended, so the segments stay in file
        // order and a failing file does not stop the ones after it.
        std::vector<SImportSegment> own;
        result = FirstFailure(result, importer.Analyse(path, project, own));
        segments.insert(segments.end(), own.begin(), own.end());
    }
    return result;
}

int32_t ImportList::ImportAuto(const wxArrayString& files, Project::CProject& project)
{
    std::unique_ptr<CImporter> importer = MakeImporter(0);
    std::vector<SImportSegment> segments;
    const int32_t analysed = AnalyseAll(*importer, files, project, segments);
    // The first segment's flag decides for the whole list; files taken as one sound each are not
    // cut here.
    if (!segments.empty() && segments.front().m_isSplit)
        LimitSegments(segments);
    const int32_t assigned = AssignSegments(project, *importer, segments);
    if (!segments.empty())
        project.FocusNote(segments.front().m_rootKey, false);
    // A failure of the analysis takes precedence over one of the placement.
    return FirstFailure(analysed, assigned);
}

int32_t ImportList::ImportManual(const wxArrayString& files, Project::CProject& project)
{
    std::unique_ptr<CImporter> importer = MakeImporter(0);
    std::vector<SImportSegment> segments;
    const int32_t analysed = AnalyseAll(*importer, files, project, segments);
    // Keys go out in file order from the start key and replace any root from a name or a pitch, so
    // the order of the list decides the result.
    AssignKeysByInterval(segments);
    const int32_t assigned = AssignSegments(project, *importer, segments);
    if (!segments.empty())
        project.FocusNote(segments.front().m_rootKey, false);
    return FirstFailure(analysed, assigned);
}

int32_t ImportList::AnalyseFile(const wxString& path, Project::CProject& project)
{
    std::unique_ptr<CImporter> importer = MakeImporter(0);
    std::vector<SImportSegment> segments;
    // The codes of both steps are dropped. A failed analysis leaves segments empty, and then there
    // is nothing to place.
    importer->Analyse(path, project, segments);
    AssignSegments(project, *importer, segments);
    return kImportSuccess;
}

void ImportList::AssignKeysByInterval(std::vector<SImportSegment>& segments) const
{
    const int low = CLimits::GetOrDefault().GetLowKey();
    int32_t key = m_settings.m_startKey;
    const int32_t step = m_settings.m_keyInterval;
    // The start key is first moved to the wanted colour; otherwise the first sample alone would
    // sit on a key of the other one.
    if (step == 23 && !IsWhiteKey(key))
        key = NextWhiteKey(key);
    else if (step == 24 && IsWhiteKey(key))
        key = NextBlackKey(key);
    for (SImportSegment& s : segments) {
        // Below the keyboard the sample waits for the second pass of the assignment.
        if (key >= low) {
            // Confidence 2 lies above every pitch estimate, so in the second pass of
            // AssignSegments these samples choose their free key first.
            s.SetRoot(key, 2.0f);
        } else {
            s.m_hasRootKey = false;
            s.m_rootKey = -1;
        }
        // The key moves on for samples left without a root too. With a lowest key of 21, a start
        // key of 22 and an interval of -1, the samples get 22, 21, none, none.
        key = step == 23 ? NextWhiteKey(key) : step == 24 ? NextBlackKey(key) : key + step;
    }
}

void ImportList::LimitSegments(std::vector<SImportSegment>& segments) const
{
    const CLimits& limits = CLimits::GetOrDefault();
    // With keys 21 to 108 and 16 strokes per zone this is 87 x 16 = 1392 segments; later ones are
    // dropped from the end.
    const size_t most = size_t(limits.GetHighKey() - limits.GetLowKey()) * CLimits::kMaxStrokesPerZone;
    if (segments.size() > most)
        segments.resize(most);
    for (SImportSegment& s : segments)
        if (s.m_hasRootKey && s.m_rootKey < limits.GetLowKey())
            s.SetRoot(limits.GetLowKey(), 0.0f);
}

// Places the segments in two passes: first each one on its own root key, then those without a root
// or refused there on the nearest free key the project finds. On return the list holds the placed
// segments alone.
int32_t ImportList::AssignSegments(Project::CProject& project, CImporter& importer,
                                   std::vector<SImportSegment>& segments) const
{
    const CLimits& limits = CLimits::GetOrDefault();
    int32_t result = kImportSuccess;
    std::vector<SImportSegment> placed, waiting;
    for (SImportSegment& s : segments) {
        if (!s.m_hasRootKey) {
            waiting.push_back(s);
            continue;
        }
        const int32_t code = importer.ImportSegment(s, project);
        // A code from this pass stays in the result even if the second pass finds the segment a
        // place.
        result = FirstFailure(result, code);
        if (code == kImportSuccess) {
            placed.push_back(s);
            continue;
        }
        // Remembered so that the second ImportSegment can mark the stroke as one moved away from a
        // taken key.
        if (code == kImportDuplicateZone)
            s.m_isDuplicate = true;
        waiting.push_back(s);
    }
    // The surest samples pick first, for example 2, then 0.9, then 0; the stable sort keeps equal
    // ones in the order they were found.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const SImportSegment& a, const SImportSegment& b) { return a.m_confidence > b.m_confidence; });
    for (SImportSegment& s : waiting) {
        // A key off the keyboard searches from its nearest end: the project's search answers
        // a key outside the keyboard with itself when no zone is there.
        const int32_t key = std::clamp<int32_t>(s.m_hasRootKey ? s.m_rootKey : m_settings.m_startKey,
                                                limits.GetLowKey(), limits.GetHighKey());
        // Searches upwards first and turns downwards only if nothing is free above; a negative
        // answer means no key.
        int32_t free = project.FindFreeRootKey(key, Project::ESearch::kUp, true);
        if (free < 0)
            free = project.FindFreeRootKey(key, Project::ESearch::kDown, true);
        if (free < 0) {
            // With no free key in either direction the segment is left out of the placed list.
            result = FirstFailure(result, kImportInvalidZone);
            continue;
        }
        // The root is now the free key, so ImportSegment passes it on as a fixed one.
        s.SetRoot(free, 1.0f);
        const int32_t code = importer.ImportSegment(s, project);
        result = FirstFailure(result, code);
        if (code == kImportSuccess)
            placed.push_back(s);
    }
    // Callers focus the front element and rely on this order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const SImportSegment& a, const SImportSegment& b) { return a.m_rootKey < b.m_rootKey; });
    segments = std::move(placed);
    return result;
}

void ImportList::CheckDuplicates(const wxArrayString& files) const
{
    if (files.size() <= 1)
        return;
    // Made only for its name rules; nothing is imported through it.
    std::unique_ptr<CImporter> importer = MakeImporter(0);
    int counts[128] = {};
    for (const wxString& path : files) {
        int32_t key = -1, type = 0;
        // A false answer means that key was filled with the start key, so files without a key in
        // their name are not counted as sharing one. The range check guards the array, because a
        // number read from a name is not checked against the keyboard.
        if (importer->RootKeyFromName(path, key, type) && key >= 0 && key <= 127)
            ++counts[key];
    }
    wxString list;
    for (int key = 0; key < 128; ++key)
        if (counts[key] > 1)
            list += wxString::Format("%s%s (%d files)", list.empty() ? "" : ", ", NoteNameFromNumber(key), counts[key]);
    if (list.empty())
        return;
    Kivo::GetUserPrompt().MessageBox(
        wxString::Format("Input file duplicates was found for zone: %s.\n\nSamples will not be added from the duplicates.",
                         list),
        "Input file duplicates", wxOK | wxICON_INFORMATION);
    if (!Project::GetAppShell().IsCursorIdle())
        Project::GetAppShell().SetCursorIdle(false);
}
