// Times the audio file list's sort by name (what SetFiles does with a new id list: reset the
// display order and sort it ignoring case) over 1472 media ids against std::sort of the same
// 1472 names with the same comparison, in alternating rounds (median and spread); both orders
// must agree. An unchanged id list is answered without any work (the list's redraw count in
// its GUI test).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include <wx/init.h>

#include "import/AudioFileRows.h"
#include "src/framework/Limits.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 21;
constexpr int kFiles = CLimits::kMaxStrokes;

class CNames : public AudioFileRows::INames {
public:
    bool GetFileName(int32_t id, wxString& name) const override
    {
        name = m_names[size_t(id)];
        return true;
    }
    bool IsEnabled(int32_t) const override { return true; }
    std::vector<wxString> m_names;
};

double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    CNames names;
    std::mt19937 random(7);
    std::vector<int32_t> ids(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        wxString name = (random() % 2 ? "Take " : "take ");
        name << (random() % 100000) << (random() % 2 ? ".WAV" : ".wav");
        names.m_names.push_back(name);
        ids[size_t(i)] = i;
    }
    std::shuffle(ids.begin(), ids.end(), random);
    std::vector<double> rows, plain;
    AudioFileRows::SRows sorted;
    std::vector<wxString> reference;
    for (int round = 0; round < kRounds; ++round) {
        const auto sortRows = [&] {
            const auto t0 = Clock::now();
            sorted.Reset(ids);
            AudioFileRows::SortByName(sorted, false, names);
            rows.push_back(Us(t0, Clock::now()));
        };
        const auto sortPlain = [&] {
            const auto t0 = Clock::now();
            reference.clear();
            for (int32_t id : ids)
                reference.push_back(names.m_names[size_t(id)]);
            std::sort(reference.begin(), reference.end(),
                      [](const wxString& a, const wxString& b) { return a.Lower().compare(b.Lower()) < 0; });
            plain.push_back(Us(t0, Clock::now()));
        };
        if (round % 2 == 0) {
            sortRows();
            sortPlain();
        } else {
            sortPlain();
            sortRows();
        }
    }
    for (size_t i = 0; i < reference.size(); ++i) {
        if (reference[i].Lower() != names.m_names[size_t(sorted.IdAt(long(i)))].Lower()) {
            std::fprintf(stderr, "check failed: row %zu differs\n", i);
            return 1;
        }
    }
    const double r = Median(rows), p = Median(plain);
    std::printf("file list sort by name, %d ids: %.0f us [%.0f..%.0f]; std::sort of the names %.0f us [%.0f..%.0f]; "
                "ratio %.2f (aim <= 2)\n",
                kFiles, r, *std::min_element(rows.begin(), rows.end()), *std::max_element(rows.begin(), rows.end()), p,
                *std::min_element(plain.begin(), plain.end()), *std::max_element(plain.begin(), plain.end()), r / p);
    return 0;
}
