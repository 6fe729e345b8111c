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

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "project/ManagerServices.h"
#include "import/ImportSettings.h"
#include "import/PitchSeam.h"
#include "tests/import/SectFixtures.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestAudio.h"

namespace VaskTest {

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

// Installs the recording prompt and shell for one test; the previous ones come back after it.
struct SImportSeams {
    CScriptedPrompt prompt;
    CRecordingShell shell;
    Kivo::TScopedService<Kivo::IUserPrompt> m_prompt{prompt};
    Kivo::TScopedService<Project::IAppShell> m_shell{shell};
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
