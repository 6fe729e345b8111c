// vask-tool pitch / split / notename: the importers' analysis of one file or name, as the
// editor would see it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/Pitch.h"
#include "import/AudioFile.h"
#include "import/Importer.h"
#include "import/ImporterAudio.h"
#include "src/framework/NoteNames.h"
#include "tools/vask-tool/Command.h"

namespace {

// Splits the options "--NAME VALUE" off the positional words; false on an unknown option.
bool TakeOptions(const VaskTool::Args& args, const std::vector<std::string>& names, VaskTool::Args& words,
                 std::vector<std::string>& values)
{
    // Each option has a value slot at the index of its name, and the slot stays empty if the
    // option is absent. A repeated option keeps its last value.
    values.assign(names.size(), std::string());
    for (size_t i = 0; i < args.size(); ++i) {
        // With position 0, rfind is a starts-with test. One dash does not match, so a negative
        // number such as -5 counts as a positional word.
        if (args[i].rfind("--", 0) != 0) {
            words.push_back(args[i]);
            continue;
        }
        size_t k = 0;
        while (k < names.size() && args[i] != "--" + names[k])
            ++k;
        if (k == names.size() || i + 1 == args.size())
            return false;
        // The next word is taken as it stands, even if it begins with two dashes itself, and the
        // increment keeps the loop from reading it again.
        values[k] = args[++i];
    }
    return true;
}

bool ToLong(const std::string& text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0';
}

// Only tests a file the caller has already constructed; the path serves the message alone.
bool OpenAudio(const std::string& path, CAudioFile& file)
{
    if (file.IsOk())
        return true;
    std::fprintf(stderr, "vask-tool: %s: not a readable WAV or AIFF file\n", path.c_str());
    return false;
}

int Pitch(const VaskTool::Args& args)
{
    VaskTool::Args words;
    std::vector<std::string> values;
    long first = 0, last = 0, divisor = 0;
    // The order of the tests matters: TakeOptions has to succeed before words and values are
    // indexed, and the word count is known before words[1] and words[2] are read. FIRST and LAST
    // come as a pair or not at all; without them both are passed on as 0, as is an absent divisor.
    if (!TakeOptions(args, {"divisor"}, words, values) || (words.size() != 1 && words.size() != 3) ||
        (words.size() == 3 && (!ToLong(words[1], first) || !ToLong(words[2], last))) ||
        (!values[0].empty() && (!ToLong(values[0], divisor) || divisor < 0))) {
        std::fprintf(stderr, "usage: vask-tool pitch FILE [FIRST LAST] [--divisor D]\n");
        return 2;
    }
    CAudioFile file(wxString::FromUTF8(words[0]));
    if (!OpenAudio(words[0], file))
        return 1;
    const PitchEstimate e = NAudio::EstimatePitchOfFile(file, int(first), int(last), unsigned(divisor));
    std::printf("frequency: %.4f\n", e.GetFrequency());
    std::printf("confidence: %.6f\n", double(e.GetConfidence()));
    // A negative key means that the estimate gave no root key. That is a regular answer, printed
    // as "none" with return code 0.
    const int key = RootKeyFromPitch(e);
    if (key < 0)
        std::printf("key: none\n");
    else
        std::printf("key: %d %s\n", key, NoteNameFromNumber(key).utf8_str().data());
    return 0;
}

int Split(const VaskTool::Args& args)
{
    VaskTool::Args words;
    std::vector<std::string> values;
    char* end = nullptr;
    float threshold = 0.0f;  // automatic
    if (!TakeOptions(args, {"threshold"}, words, values) || words.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool split FILE [--threshold DB]\n");
        return 2;
    }
    if (!values[0].empty()) {
        threshold = std::strtof(values[0].c_str(), &end);
        // The isfinite test is needed because strtof reads "inf" and "nan" as complete numbers,
        // which the end-of-text test alone would let pass.
        if (*end != '\0' || !std::isfinite(threshold)) {
            std::fprintf(stderr, "vask-tool: threshold %s is not a number\n", values[0].c_str());
            return 2;
        }
    }
    CAudioFile file(wxString::FromUTF8(words[0]));
    if (!OpenAudio(words[0], file))
        return 1;
    std::vector<SImportSegment> segments;
    CImporterAudio::SplitByLevel(file, segments, threshold);
    for (const SImportSegment& s : segments)
        std::printf("segment %d: start %.0f stop %.0f peak %d floor %d\n", s.m_index, s.m_start, s.m_stop,
                    s.m_peakLevel, s.m_floorLevel);
    std::printf("segments: %zu\n", segments.size());
    std::printf("threshold: %.4f\n", double(threshold));
    return 0;
}

// A name in which no key is found prints "none" and still returns 0; code 2 is kept for bad
// arguments.
int NoteName(const VaskTool::Args& args)
{
    VaskTool::Args words;
    std::vector<std::string> values;
    long rule = 2;
    if (!TakeOptions(args, {"rule", "pattern"}, words, values) || words.size() != 1 ||
        (!values[0].empty() && !ToLong(values[0], rule))) {
        std::fprintf(stderr, "usage: vask-tool notename NAME [--rule 1] [--pattern P]\n");
        return 2;
    }
    // The pattern keeps its default unless the loop below finds --pattern among the arguments. The
    // slot in values cannot decide this, since it is empty both for an absent option and for one
    // given as ''.
    SImportSettings settings;
    settings.m_rootFromName = true;
    settings.m_nameRule = int32_t(rule);
    // "--pattern ''" selects the built-in pattern anchored at the end.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--pattern")
            settings.m_notePattern = wxString::FromUTF8(values[1]);
    auto importer = CImporter::Create(0);
    // The rule and the pattern reach the importer only through these settings, so Init comes
    // before the name is looked at.
    importer->Init(settings);
    int32_t key = -1, type = 0;
    if (importer->RootKeyFromName(wxString::FromUTF8(words[0]), key, type))
        std::printf("%d %s\n", key, NoteNameFromNumber(key).utf8_str().data());
    else
        std::printf("none\n");
    return 0;
}

VaskTool::CRegister pitch("pitch", "FILE [FIRST LAST] [--divisor D]", Pitch);
VaskTool::CRegister split("split", "FILE [--threshold DB]", Split);
VaskTool::CRegister notename("notename", "NAME [--rule 1] [--pattern P]", NoteName);

}  // namespace
