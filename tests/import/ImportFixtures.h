#pragma once
// Generated audio for the importer tests: tone bursts and takes of constant-level notes, WAV
// files with "sect" chunks (broken ones included), and recording fakes of the prompt, the
// shell, the progress sink and the pitch estimator. Nothing is kept as a binary file.

#include <cstdint>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "import/ImportPrompt.h"
#include "import/ImportSettings.h"
#include "import/PitchSeam.h"
#include "tests/support/TestAudio.h"

namespace VaskTest {

// A burst of `amplitude` over frames [first, last): frames alternate +a and -a in every channel.
struct SBurst {
    int32_t m_first;
    int32_t m_last;
    int32_t m_amplitude;
};

inline std::vector<int32_t> MakeBursts(int32_t frames, int channels, const std::vector<SBurst>& bursts)
{
    std::vector<int32_t> samples(size_t(frames) * size_t(channels), 0);
    for (const SBurst& b : bursts)
        for (int32_t f = std::max(0, b.m_first); f < std::min(frames, b.m_last); ++f)
            for (int c = 0; c < channels; ++c)
                samples[size_t(f) * size_t(channels) + size_t(c)] = f % 2 == 0 ? b.m_amplitude : -b.m_amplitude;
    return samples;
}

inline std::string WriteBursts(const CScratchDir& dir, const std::string& name, int32_t frames,
                               const std::vector<SBurst>& bursts, int channels = 1, int bits = 16,
                               uint32_t rate = 44100)
{
    const std::filesystem::path path = dir / name;
    WriteWav(path, MakeBursts(frames, channels, bursts), channels, bits, rate);
    return path.string();
}

// One entry of a "sect" table, in its file layout.
struct SSectSpec {
    int32_t m_start = 0, m_loopStart = 0, m_crossFadeStart = 0, m_loopEnd = 0, m_stop = 0, m_level = 0;
    uint8_t m_loop = 0;
};

struct SSectChunkSpec {
    int32_t m_reference = 1000;
    int32_t m_decayA = 0, m_decayB = 0;
    static constexpr int32_t kEntryCount = INT32_MIN;
    int32_t m_count = kEntryCount;  // the stored count; kEntryCount stores the number of entries
    std::vector<SSectSpec> m_entries;
    int64_t m_dataSize = -1;  // bytes of chunk data; -1 the header and the entries
};

inline std::vector<unsigned char> MakeSectChunk(const SSectChunkSpec& spec)
{
    std::vector<unsigned char> block(300 + 44 * spec.m_entries.size(), 0);
    auto put = [&block](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            if (at + size_t(i) < block.size())
                block[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(2, uint32_t(spec.m_reference), 4);
    put(148, uint32_t(spec.m_decayA), 4);
    put(152, uint32_t(spec.m_decayB), 4);
    put(298, uint32_t(spec.m_count == SSectChunkSpec::kEntryCount ? int32_t(spec.m_entries.size()) : spec.m_count), 2);
    for (size_t i = 0; i < spec.m_entries.size(); ++i) {
        const SSectSpec& e = spec.m_entries[i];
        const size_t at = 300 + 44 * i;
        put(at + 0, uint32_t(e.m_start), 4);
        put(at + 4, uint32_t(e.m_loopStart), 4);
        put(at + 8, uint32_t(e.m_crossFadeStart), 4);
        put(at + 12, uint32_t(e.m_loopEnd), 4);
        put(at + 16, uint32_t(e.m_stop), 4);
        put(at + 32, uint32_t(e.m_level), 4);
        put(at + 40, e.m_loop, 1);
    }
    if (spec.m_dataSize >= 0)
        block.resize(size_t(spec.m_dataSize), 0);
    return block;
}

// A PCM WAV file with the given "sect" chunks after its data chunk.
inline std::vector<unsigned char> MakeSectWav(const std::vector<int32_t>& samples, int channels, int bits,
                                              uint32_t rate, const std::vector<SSectChunkSpec>& chunks)
{
    std::vector<unsigned char> out = MakeWav(samples, channels, bits, rate);
    if (out.size() % 2)
        out.push_back(0);  // the data chunk's pad byte
    for (const SSectChunkSpec& spec : chunks) {
        const std::vector<unsigned char> data = MakeSectChunk(spec);
        const char id[] = "sect";
        out.insert(out.end(), id, id + 4);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(uint32_t(data.size()) >> (8 * i)));
        out.insert(out.end(), data.begin(), data.end());
        if (data.size() % 2)
            out.push_back(0);
    }
    const uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + size_t(i)] = static_cast<unsigned char>(riff >> (8 * i));
    return out;
}

class CRecordingPrompt : public Project::IUserPrompt {
public:
    struct SBox {
        wxString text, title;
        long style;
    };
    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        boxes.push_back({text, title, style});
        return wxOK;
    }
    bool ChooseFile(const Project::SFileRequest&, Project::SFileAnswer&) override { return false; }
    std::vector<SBox> boxes;
};

class CRecordingShell : public Project::CNullAppShell {
public:
    void SetCursorIdle(bool idle) override
    {
        calls.push_back(idle);
        m_state = idle;
    }
    bool IsCursorIdle() const override { return m_state; }
    std::vector<bool> calls;
    bool m_state = true;
};

class CRecordingProgress : public IImportProgress {
public:
    bool OnImportProgress(int32_t percent) override
    {
        percents.push_back(percent);
        return !cancelAt || ++m_calls < cancelAt;
    }
    void OnImportMessage(const wxString& text) override { messages.push_back(text); }
    std::vector<int32_t> percents;
    std::vector<wxString> messages;
    int cancelAt = 0;  // answers "cancelled" at this call (counting from 1); 0 never

private:
    int m_calls = 0;
};

// Answers every estimate with a function of its arguments and records the calls.
class CScriptedEstimator : public IPitchEstimator {
public:
    struct SCall {
        int first, last;
        unsigned divisor;
    };
    using Script = std::function<PitchEstimate(const SCall&)>;
    explicit CScriptedEstimator(Script script) : m_script(std::move(script)) {}
    PitchEstimate EstimatePitchOfFile(CAudioFile&, int first, int last, unsigned divisor) override
    {
        calls.push_back({first, last, divisor});
        return m_script(calls.back());
    }
    std::vector<SCall> calls;

private:
    Script m_script;
};

// The frequency of a MIDI key.
inline double KeyHz(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// Installs the recording prompt and shell for one test and removes them after it.
struct SImportSeams {
    SImportSeams()
    {
        SetImportPrompt(&prompt);
        SetImportShell(&shell);
    }
    ~SImportSeams()
    {
        SetImportPrompt(nullptr);
        SetImportShell(nullptr);
        SetPitchEstimator(nullptr);
    }
    CRecordingPrompt prompt;
    CRecordingShell shell;
};

}  // namespace VaskTest

#include "project/ParamIds.h"
#include "project/Project.h"

namespace VaskTest {

// A stroke of the project as the importer tests read it.
struct SStrokeRow {
    int key;
    const Project::CStroke* stroke;
    double Get(int id) const { return stroke->GetNumber(id); }
    int32_t Int(int id) const { return stroke->GetInt(id); }
};

// Every stroke, by ascending key, then in zone order.
inline std::vector<SStrokeRow> Strokes(const Project::CProject& project)
{
    std::vector<SStrokeRow> rows;
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z)
        for (auto s = (**z).StrokeBegin(); s != (**z).StrokeEnd(); ++s)
            rows.push_back({(**z).GetInt(Project::kZoneRootKey), &**s});
    std::stable_sort(rows.begin(), rows.end(), [](const SStrokeRow& a, const SStrokeRow& b) { return a.key < b.key; });
    return rows;
}

inline std::vector<int> Keys(const Project::CProject& project)
{
    std::vector<int> keys;
    for (const SStrokeRow& r : Strokes(project))
        keys.push_back(r.key);
    return keys;
}

// The golden line of a stroke: key, begin, start, stop, end, loop start, loop length,
// cross-fade, second start, strength.
inline std::string MarkerLine(const std::string& name, const SStrokeRow& r)
{
    using namespace Project;
    return std::string(wxString::Format("%s %d %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %d", name, r.key,
                                        r.Get(kStrokeBegin), r.Get(kStrokeStart), r.Get(kStrokeStop),
                                        r.Get(kStrokeEnd), r.Get(kStrokeLoopStart), r.Get(kStrokeLoopLengthLong),
                                        r.Get(kStrokeLoopXFadeLengthLong), r.Get(kStrokeStartSecondary),
                                        r.Int(kStrokeStrength))
                           .utf8_str());
}

}  // namespace VaskTest
