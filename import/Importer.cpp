/*
 * Chooses the importer for a kind or a file and derives root keys from file names and pitch
 * estimates. RootKeyFromName is the entry for names: the name rule sends it to
 * ParseNoteNumberFromName or MatchNoteName, and if these find nothing it falls back to the start
 * key. MatchNoteName collects the note texts of the name, normalises the one nearest the end and
 * looks up its number. Kind 3 has to go through DetectImporterKind before Create, which has no
 * importer for it.
 */
#include "import/Importer.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/regex.h>

#include <cmath>
#include <string>

#include "import/AudioFile.h"
#include "import/AudioFileCheck.h"
#include "import/ImporterAudio.h"
#include "import/ImporterSECT.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/riff/Chunk.h"
#include "kivo/riff/File.h"
#include "project/AudioFileProbe.h"
#include "src/framework/Limits.h"
#include "src/framework/NoteNames.h"

namespace {

// Anchored at the end, unlike the settings' default.
const char kBuiltInNotePattern[] = "[-| |_][A-Ha-h][b#]?[0-8][UDR]?$";

wxString BaseName(const wxString& path)
{
    // Without folder and extension, so a note name in a folder's name does not count.
    return wxFileName(path).GetName();
}

bool OnKeyboard(int key)
{
    const CLimits& limits = CLimits::GetOrDefault();
    return key >= limits.GetLowKey() && key <= limits.GetHighKey();
}

// The note names matched in ever longer suffixes of the name, without their separator; the
// first is the one nearest to the end. A text equal to an entry ignoring case replaces it.
std::vector<wxString> NoteCandidates(const wxString& name, wxRegEx& pattern)
{
    std::vector<wxString> list;
    // Walks from the last character to the first. In "Pad_A2_C4" the suffix "_C4" gives C4 first,
    // and "_A2_C4" adds A2 behind it.
    for (size_t k = name.length(); k-- > 0;) {
        const wxString suffix = name.Mid(k);
        size_t start = 0, length = 0;
        // An empty match, possible with a user's pattern, would make length - 1 wrap around below.
        if (!pattern.Matches(suffix) || !pattern.GetMatch(&start, &length, 0) || length == 0)
            continue;
        // The first matched character is taken to be the separator and is skipped, so a pattern
        // without one would lose its note letter.
        const wxString text = suffix.Mid(start + 1, length - 1);
        bool listed = false;
        for (wxString& entry : list) {
            if (entry == text) {
                listed = true;
                break;
            }
            if (entry.IsSameAs(text, false)) {
                entry = text;
                listed = true;
                break;
            }
        }
        if (!listed)
            list.push_back(text);
    }
    return list;
}

// German names (H is B), upper case with the flat sign kept, and a trailing U, D or R after
// the octave digit dropped: "eb4" -> "Eb4", "h3" -> "B3", "C4U" -> "C4".
wxString NormaliseNoteText(wxString text)
{
    if (!text.empty() && (text.Last() == '_' || text.Last() == ' ' || text.Last() == '-'))
        text.RemoveLast();
    text.Replace("H", "B");
    text.Replace("h", "b");
    text.MakeUpper();
    // After the upper-casing a B in second place is the flat sign: "hb3" became "BB3" and now
    // turns into "Bb3".
    if (text.length() > 1 && text[1] == 'B')
        text[1] = 'b';
    // The digit before the last letter is required, so that a text without an octave keeps its
    // last letter.
    if (text.length() > 1 && wxString("UDR").Find(text.Last()) != wxNOT_FOUND &&
        text[text.length() - 2] >= '0' && text[text.length() - 2] <= '9')
        text.RemoveLast();
    return text;
}

}  // namespace

std::unique_ptr<CImporter> CImporter::Create(int32_t kind)
{
    switch (kind) {
    case 0:
    case 1:
        return std::make_unique<CImporterAudio>();
    case 2:
        return std::make_unique<CImporterSECT>();
    default:
        return nullptr;
    }
}

void CImporter::Init(const SImportSettings& settings)
{
    // The sink is cleared in the copy so that m_progress of the importer, set by SetProgress, is
    // the single one in use.
    m_settings.Assign(settings, nullptr);
}

bool CImporter::ReportProgress(int32_t percent)
{
    return m_progress ? m_progress->OnImportProgress(percent) : true;
}

void CImporter::ReportMessage(const wxString& text)
{
    if (m_progress)
        m_progress->OnImportMessage(text);
}

bool CImporter::RootKeyFromName(const wxString& path, int32_t& rootKey, int32_t& strokeType) const
{
    if (m_settings.m_rootFromName) {
        const bool matched = m_settings.m_nameRule == 1 ? ParseNoteNumberFromName(path, rootKey, strokeType)
                                                        : MatchNoteName(path, rootKey, strokeType);
        if (matched)
            return true;
    }
    // Both outputs are filled on this path too. The false answer tells the caller that the key is
    // a default and not one the name asked for.
    rootKey = m_settings.m_startKey;
    strokeType = m_settings.m_defaultStrokeType;
    return false;
}

bool CImporter::MatchNoteName(const wxString& path, int32_t& rootKey, int32_t& strokeType) const
{
    const wxString name = BaseName(path);
    wxRegEx pattern;
    {
        wxLogNull quiet;  // a pattern that does not compile gives no key, without a log box
        if (!pattern.Compile(m_settings.m_notePattern.empty() ? wxString(kBuiltInNotePattern)
                                                              : m_settings.m_notePattern,
                             wxRE_EXTENDED))
            return false;
    }
    if (!pattern.Matches(name))
        return false;
    const std::vector<wxString> candidates = NoteCandidates(name, pattern);
    if (candidates.empty())
        return false;
    // Only the candidate nearest the end is tried; if it is no key on the keyboard, the others are
    // not looked at.
    const int key = NoteNumberFromName(NormaliseNoteText(candidates.front()));
    if (key < 0 || !OnKeyboard(key))
        return false;
    rootKey = key;
    strokeType = 0;
    return true;
}

bool CImporter::ParseNoteNumberFromName(const wxString& path, int32_t& rootKey, int32_t& strokeType) const
{
    const wxString name = BaseName(path);
    size_t first = name.length();
    // Steps back over the digits at the end: in "Flute 60" it stops at index 6 and leaves "60".
    while (first > 0 && name[first - 1] >= '0' && name[first - 1] <= '9')
        --first;
    long number = 0;
    // Too large for an int, or no digits: no key.
    if (!name.Mid(first).ToLong(&number) || number < 1 || number > INT32_MAX - 60)
        return false;
    // Counts from the program's own number for C4, with 60 in the name meaning C4; 62 is thus two
    // keys above it. The bound above keeps the sum within an int32_t.
    rootKey = int32_t(NoteNumberFromName("C4") + number - 60);
    strokeType = 0;
    return true;
}

int32_t DetectImporterKind(const SImportSettings& settings, const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt().Lower();
    // A file of another type is turned down without a message, unlike one with an audio extension
    // that fails the check below.
    if (!IsSupportedAudioExtension(ext))
        return 4;
    Kivo::RIFF::TplFile<Kivo::RIFF::CForm> file(path, "rb");
    const Kivo::RIFF::CForm* root = file.IsOpened() ? file.CreateRoot(ext == "wav" ? 1 : 0) : nullptr;
    // Looks no further than the header: a complete form is enough to choose the audio importer.
    // root is null if the file could not be opened.
    if (root && root->IsHeaderComplete() && root->IsForm())
        return 0;
    RefuseAudioFile(settings.m_progress, path, Project::kNotAudioReason,
                    wxString::Format("Unable to open %s.", path), "Unable to open audio file");
    return 4;
}

wxString GetImportResultText(int32_t code)
{
    // In the order of EImportResult; a new code needs its text here and a higher bound below.
    static const char* const kTexts[] = {"Success",           "File not found",  "Unable to access dir",
                                         "Unable to access file", "Dir is empty", "Format is unknown",
                                         "Parse error",       "Duplicate zone",  "Invalid zone",
                                         "Unknown error",     "Cancelled",       "Sample too large"};
    if (code < 0 || code > 11)
        return "Unknown error";
    return kTexts[code];
}

int32_t RootKeyFromPitch(const PitchEstimate& estimate)
{
    const double f = estimate.GetFrequency();
    // Written as negated comparisons so that a NaN frequency or confidence is refused as well.
    if (!(f > 0.0) || !std::isfinite(f) || !(estimate.GetConfidence() >= 0.85f))
        return -1;
    // Twelve keys to the octave with 440 Hz at key 69: 261.63 Hz gives about -9 + 69 = 60.
    const double key = std::round(12.0 * std::log2(f / 440.0) + 69.0);
    return OnKeyboard(int(key)) ? int32_t(key) : -1;
}
