// Timing program for generating an instrument, run by bench/codec_jobs/run.sh next to
// flac and sox:
//   codec_jobs_bench OUTDIR WORKERS IN.wav...
//   codec_jobs_bench --write-project PROJECT IN.wav...   (the same project, saved for
//   timing `vask-tool codec generate` from outside)
// builds a project with one stroke per WAV, renders it into encoder input (serial, as the
// GUI thread does) and runs the encode jobs in rounds that alternate the worker counts of
// WORKERS (a comma list, 0: every core). Checks that every run wrote the same bytes and
// that the file decodes to the encoder's input at 14 bits, then prints "render S",
// "jobs N MEDIAN MIN MAX" (start to report), "strokejobs N MEDIAN MIN MAX" (start to
// the last stroke's end, before the serial file write) and "tail N MEDIAN MIN MAX" (the
// last stroke's end to the report: the file's completion) in seconds. With PEERDIR set in
// the environment variable VASK_BENCH_PEER_DIR, writes the decoded strokes there as 16-bit
// WAVs: the PCM the peer is given. With VASK_BENCH_PROJECT set, only writes the project
// there (for `vask-tool codec generate`) and exits.
// Each stroke's input is wrapped so that the worker coding it notes, between taking and
// giving back its samples, its thread CPU time and wall time: "cpu N ..." is the workers'
// CPU time per stroke, "busy N ..." the wall time per stroke inside the coder and
// "critical N ..." the time from the last stroke's end on its worker to the report, "startup
// N ..." the time from the start to every worker having begun its first stroke (all in
// seconds, median, least and largest over the rounds); CPU time is what a loaded machine
// distorts least.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "audio/StrokeCache.h"
#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"
#include "codec/Project2Struct.h"
#include "kivo/codec/util/DecodeBundle.h"
#include "kivo/codec/util/EncodeBundle.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Stroke.h"

namespace {

using Clock = std::chrono::steady_clock;

using Bench::Seconds;

// Notes when the last stroke job has ended (100 percent), before the file is written.
class CListener : public Kivo::Codec::Util::INotifyEncode, public Kivo::Codec::Util::IProgress {
public:
    explicit CListener(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnEncodeFinished(int32_t result) override
    {
        m_result = result;
        m_loop.Exit(0);
    }
    void OnPercent(uint32_t percent) override
    {
        if (percent == 100)
            m_strokesDone = Clock::now();
    }
    void OnText(const std::string&) override {}
    void OnDetail(const std::string&) override {}
    int32_t m_result = -100;
    Clock::time_point m_strokesDone;

private:
    wxEventLoopBase& m_loop;
};

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One stroke's coding as its worker saw it.
struct SStrokeSpan {
    double cpu = 0;  // the worker's CPU seconds from taking the samples to giving them back
    Clock::time_point begin, end;
};

// A stroke's input as the coder sees it, noting when a worker takes and gives back its
// samples. Each stroke is coded by one worker at a time, so its span needs no lock.
class CTimedStream : public Kivo::Codec::CSmpStream {
public:
    CTimedStream(Kivo::Codec::CSmpStream& inner, SStrokeSpan& span) : m_inner(inner), m_span(span)
    {
        m_info = inner.Info();
    }
    int32_t GetPosition() const override { return m_inner.GetPosition(); }
    void SetPosition(int32_t position) override { m_inner.SetPosition(position); }
    int32_t* At(int32_t index) override { return m_inner.At(index); }
    void Push(int32_t value) override { m_inner.Push(value); }
    int32_t GetSize() const override { return m_inner.GetSize(); }
    int32_t Write(const int32_t* values, int32_t n) override { return m_inner.Write(values, n); }
    void WriteAt(int32_t position, const int32_t* values, int32_t n) override { m_inner.WriteAt(position, values, n); }
    int32_t ReadAt(int32_t* destination, int32_t n, int32_t position) const override
    {
        return m_inner.ReadAt(destination, n, position);
    }
    int32_t Read(int32_t* destination, int32_t n) override { return m_inner.Read(destination, n); }
    const int32_t* Data(int32_t index) const override { return m_inner.Data(index); }
    void Reserve(int32_t count) override { m_inner.Reserve(count); }
    void Acquire() override
    {
        m_span.begin = Clock::now();
        m_cpu = ThreadCpuSeconds();
        m_inner.Acquire();
        m_info = m_inner.Info();
    }
    void Release() override
    {
        m_inner.Release();
        m_span.cpu = ThreadCpuSeconds() - m_cpu;
        m_span.end = Clock::now();
    }

private:
    Kivo::Codec::CSmpStream& m_inner;
    SStrokeSpan& m_span;
    double m_cpu = 0;
};

struct STimes {
    double whole = 0;     // Start to the report
    double strokes = 0;   // Start to the last stroke job's end (as the GUI thread heard it)
    double cpu = 0;       // The workers' CPU seconds per stroke
    double busy = 0;      // Wall seconds per stroke inside the coder
    double critical = 0;  // The last stroke's end on its worker to the report
    double faults = 0;    // The process's minor page faults per stroke
    double startup = 0;   // Start to the moment every worker has begun its first stroke
};

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The encode jobs on `threads` workers; false when the encode failed.
bool RunJobs(const Codec::CodecVersion& version, const wxString& target, Kivo::Codec::VR1::SSmpFile& file,
             Kivo::Codec::Util::EncodeItemList& items, std::vector<SStrokeSpan>& spans, int threads, STimes& times)
{
    std::fill(spans.begin(), spans.end(), SStrokeSpan{});
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    CListener listener(*loop);
    Kivo::Codec::Util::CEncodeBundle bundle(version, target, &listener, &listener);
    bundle.SetMaxThreads(threads);
    const long faults = MinorFaults();
    const auto t0 = Clock::now();
    if (bundle.Start(file, items) != 0)
        return false;
    loop->Run();
    const auto reported = Clock::now();
    times.faults = double(MinorFaults() - faults) / double(spans.size());
    times.whole = std::chrono::duration<double>(reported - t0).count();
    times.strokes = std::chrono::duration<double>(listener.m_strokesDone - t0).count();
    Clock::time_point last = t0;
    double cpu = 0, busy = 0;
    for (const SStrokeSpan& s : spans) {
        cpu += s.cpu;
        busy += std::chrono::duration<double>(s.end - s.begin).count();
        last = std::max(last, s.end);
    }
    times.cpu = cpu / double(spans.size());
    times.busy = busy / double(spans.size());
    times.critical = std::chrono::duration<double>(reported - last).count();
    std::vector<Clock::time_point> begins;
    for (const SStrokeSpan& s : spans)
        begins.push_back(s.begin);
    std::sort(begins.begin(), begins.end());
    const int allowed = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const size_t workers = std::min(begins.size(), static_cast<size_t>(allowed));
    times.startup = workers == 0 ? 0 : std::chrono::duration<double>(begins[workers - 1] - t0).count();
    return listener.m_result == 0;
}

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CDecodeListener : public Kivo::Codec::Util::INotifyDecode {
public:
    explicit CDecodeListener(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnDecodeFinished(int32_t result) override
    {
        m_result = result;
        m_loop.Exit(0);
    }
    int32_t m_result = -100;

private:
    wxEventLoopBase& m_loop;
};

void PutLe(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A decoded stroke (14-bit values) as a 16-bit PCM WAV with the two low bits zero.
void WriteWav16(const std::string& path, const Kivo::Codec::CSmpStream& stream, int channels, int rate)
{
    const uint32_t bytes = static_cast<uint32_t>(stream.GetSize()) * 2;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    PutLe(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<uint32_t>(channels), 2);
    PutLe(out, static_cast<uint32_t>(rate), 4);
    PutLe(out, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLe(out, static_cast<uint32_t>(channels * 2), 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, bytes, 4);
    for (int32_t i = 0; i < stream.GetSize(); ++i)
        PutLe(out, static_cast<uint16_t>(*stream.Data(i) * 4), 2);
}

// Decodes the written file and compares every stroke with the encoder's input: each
// decoded 14-bit value, scaled back to the input's bits, lies within one 14-bit step of
// the input sample. Writes the decoded strokes for the peer when peerDir is set.
std::string DecodedMatchesInput(const wxString& path, Kivo::Codec::Util::EncodeItemList& inputs, const char* peerDir)
{
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    CDecodeListener listener(*loop);
    Kivo::Codec::VR1::SSmpFile record;
    Kivo::Codec::Util::EncodeItemList decoded;
    Kivo::Codec::Util::CDecodeBundle bundle(path, &listener);
    if (bundle.Decode(record, decoded) != 0)
        return "the file could not be decoded";
    loop->Run();
    if (listener.m_result != 0)
        return "decoding failed with " + std::to_string(listener.m_result);
    if (decoded.size() != inputs.size())
        return std::to_string(decoded.size()) + " strokes decoded of " + std::to_string(inputs.size());
    for (size_t s = 0; s < inputs.size(); ++s) {
        const Kivo::Codec::CSmpStream& in = *inputs[s]->m_input;
        const Kivo::Codec::CSmpStream& out = *decoded[s]->m_input;
        if (in.GetSize() != out.GetSize())
            return "stroke " + std::to_string(s) + ": " + std::to_string(out.GetSize()) + " values decoded of " +
                   std::to_string(in.GetSize());
        const int shift = in.Info().bits - 14;
        const double step = std::ldexp(1.0, std::max(shift, 0));
        for (int32_t i = 0; i < in.GetSize(); ++i) {
            const double back = std::ldexp(double(*out.Data(i)), shift);
            if (std::fabs(back - *in.Data(i)) >= step)
                return "stroke " + std::to_string(s) + " value " + std::to_string(i) + ": input " +
                       std::to_string(*in.Data(i)) + ", decoded " + std::to_string(*out.Data(i)) + " at 14 bits";
        }
        if (peerDir)
            WriteWav16(std::string(peerDir) + "/s" + std::to_string(s) + ".wav", out, in.Info().channels,
                       in.Info().sampleRate);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: codec_jobs_bench OUTDIR WORKERS[,WORKERS...] IN.wav...\n"
                             "       codec_jobs_bench --write-project PROJECT IN.wav...\n");
        return 2;
    }
    wxInitializer init(argc, argv);
    const wxString out = wxString::FromUTF8(argv[1]);
    const bool writeProject = std::string(argv[1]) == "--write-project";
    std::vector<int> workers;
    if (!writeProject) {
        std::stringstream list(argv[2]);
        std::string item;
        while (std::getline(list, item, ','))
            workers.push_back(std::atoi(item.c_str()));
    }
    Project::CProject project;
    int key = 30;
    for (int i = 3; i < argc; ++i) {
        const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(argv[i])));
        const double frames = 44100.0 * 5;
        if (project.CreateStroke(media, 0.5, key++, 0, 0.0, frames, -1.0, -1.0, false, -1.0, -1.0, true,
                                 Project::ESearch::kUp, true) < 0) {
            std::fprintf(stderr, "cannot add %s\n", argv[i]);
            return 1;
        }
    }
    if (writeProject)
        return Project::WriteProjectFile(wxString::FromUTF8(argv[2]), project) == 0 ? 0 : 1;
    if (const char* file = std::getenv("VASK_BENCH_PROJECT"))
        return Project::WriteProjectFile(wxString::FromUTF8(file), project) == 0 ? 0 : 1;
    const Codec::CodecVersion& version = Codec::GetCodecVersion(Codec::GetCodecVersionList(), 4);
    const Codec::EncodeOutputNames names(version, out + "/Bench_Inst_Jobs");
    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    Codec::CProject2Struct input(version, project, nullptr, &cache);
    auto t0 = Clock::now();
    if (input.Convert(names) != 0)
        return 1;
    const double render = Seconds(t0);
    // Rounds alternate the worker counts (reversed every other round): the machine may be shared.
    constexpr int kRounds = 5;
    // The runs code timed views of the inputs; the check below decodes against the inputs.
    std::vector<SStrokeSpan> spans(input.GetItems().size());
    std::vector<std::unique_ptr<CTimedStream>> timed;
    Kivo::Codec::Util::EncodeItemList items;
    for (size_t i = 0; i < input.GetItems().size(); ++i) {
        const auto& item = input.GetItems()[i];
        timed.push_back(std::make_unique<CTimedStream>(*item->m_input, spans[i]));
        items.push_back(std::make_unique<Kivo::Codec::Util::SEncodeItem>(item->m_settings, timed.back().get(), false));
    }
    std::map<int, std::vector<double>> whole, strokes, tails, cpus, busies, criticals, faults, startups;

    std::string reference;
    bool same = true;
    for (int round = -1; round < kRounds; ++round) {  // round -1 warms up
        for (size_t k = 0; k < workers.size(); ++k) {
            const int threads = workers[round % 2 ? workers.size() - 1 - k : k];
            STimes times;
            if (!RunJobs(version, names.GetFileName(), input.GetSmpFile(), items, spans, threads, times)) {
                std::fprintf(stderr, "FAILED: check failed: the encode on %d workers failed\n", threads);
                return 1;
            }
            const std::string bytes = ReadBytes(names.GetFileName());
            if (reference.empty())
                reference = bytes;
            same = same && !bytes.empty() && bytes == reference;
            if (round >= 0) {
                whole[threads].push_back(times.whole);
                strokes[threads].push_back(times.strokes);
                tails[threads].push_back(times.whole - times.strokes);
                cpus[threads].push_back(times.cpu);
                busies[threads].push_back(times.busy);
                criticals[threads].push_back(times.critical);
                faults[threads].push_back(times.faults);
                startups[threads].push_back(times.startup);
            }
        }
    }
    Bench::Check(same, "every run on every worker count wrote the same bytes");
    const std::string fault = DecodedMatchesInput(names.GetFileName(), input.GetItems(), std::getenv("VASK_BENCH_PEER_DIR"));
    Bench::Check(fault.empty(), "the file decodes to the encoder's input of every stroke at 14 bits" +
                                    (fault.empty() ? std::string() : " (" + fault + ")"));
    std::printf("render %.4f\n", render);
    for (int threads : workers) {
        const Bench::SStats w = Bench::Stats(whole[threads]), s = Bench::Stats(strokes[threads]),
                            t = Bench::Stats(tails[threads]);
        std::printf("jobs %d %.4f %.4f %.4f\nstrokejobs %d %.4f %.4f %.4f\ntail %d %.4f %.4f %.4f\n", threads, w.median,
                    w.min, w.max, threads, s.median, s.min, s.max, threads, t.median, t.min, t.max);
        for (const auto& [name, values] : {std::pair<const char*, std::vector<double>&>{"cpu", cpus[threads]},
                                           {"busy", busies[threads]},
                                           {"critical", criticals[threads]},
                                           {"faults", faults[threads]},
                                           {"startup", startups[threads]}}) {
            const Bench::SStats v = Bench::Stats(values);
            std::printf("%s %d %.6f %.6f %.6f\n", name, threads, v.median, v.min, v.max);
        }
    }
    std::printf("strokes %zu\n", input.GetItems().size());
    input.GetItems().clear();
    return 0;
}
