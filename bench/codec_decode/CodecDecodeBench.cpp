// Timing program for the decode jobs, the peek and the transcoder, run by
// bench/codec_decode/run.sh next to flac and zlib:
//   codec_decode_bench decode FILE              prints "decode S" (best of three)
//   codec_decode_bench peek FILE                prints "peek S" (best of three)
//   codec_decode_bench transcode FILE 3B|4      converts into a sub-folder beside FILE,
//                                               prints "transcode S" and "target PATH"
//   codec_decode_bench pad FILE MB OUT          writes OUT: FILE's payload followed by zeros
//                                               up to MB megabytes (for the peek)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "kivo/codec/util/DecodeBundle.h"
#include "kivo/codec/util/InputVaskFile.h"
#include "kivo/codec/util/OutputVaskFile.h"
#include "kivo/transcode/TranscodeMulti.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace Kivo::Codec;
using namespace Kivo::Codec::Util;

using Bench::Seconds;

// The caller owns the loop. It comes from the application object's traits, so main's wxInitializer
// must exist before this is called.
std::unique_ptr<wxEventLoopBase> MakeLoop()
{
    return std::unique_ptr<wxEventLoopBase>(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
}

// Carries the decode's result out of the event loop: it stores the result, then ends the loop so
// that Run returns to Decode. It holds only a reference, so the loop must outlive it; Decode
// declares the loop first for that reason.
class CDecodeListener : public INotifyDecode {
public:
    explicit CDecodeListener(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnDecodeFinished(int32_t result) override
    {
        m_result = result;
        m_loop.Exit(0);
    }
    // Starts nonzero so that a loop ending without a report counts as a failure.
    int32_t m_result = -100;

private:
    wxEventLoopBase& m_loop;
};

// Takes the least of three runs, each with its own loop, listener and bundle. One failed run
// returns 1 and nothing is printed.
int Decode(const wxString& path)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        std::unique_ptr<wxEventLoopBase> loop = MakeLoop();
        CDecodeListener listener(*loop);
        VR1::SSmpFile record;
        EncodeItemList items;
        // Started after the loop and listener are built, so their setup is not timed, while the
        // bundle's constructor is.
        const auto t0 = Clock::now();
        CDecodeBundle bundle(path, &listener);
        if (bundle.Decode(record, items) != 0)
            return 1;
        // Blocks until OnDecodeFinished exits the loop; m_result holds the decode's outcome only
        // after that.
        loop->Run();
        if (listener.m_result != 0)
            return 1;
        // Taken while the bundle is still alive, so its destruction at the end of the pass is not
        // counted.
        best = std::min(best, Seconds(t0));
    }
    std::printf("decode %.4f\n", best);
    return 0;
}

// Needs no event loop: the version is read straight after construction, and format 0 is taken as
// failure.
int Peek(const wxString& path)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        const CPeekBundle peek(path);
        if (peek.GetVersion().format == 0)
            return 1;
        best = std::min(best, Seconds(t0));
    }
    std::printf("peek %.4f\n", best);
    return 0;
}

// Only the final report ends the loop; progress and messages are ignored.
class CTranscodeListener : public Kivo::Transcode::ITranscode {
public:
    explicit CTranscodeListener(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnTranscodeFinished(int32_t result, const SEncodeStats&) override
    {
        m_result = result;
        m_loop.Exit(0);
    }
    void OnTranscodeProgress(uint32_t) override {}
    void OnTranscodeMessage(int32_t, const wxString&) override {}
    int32_t m_result = -100;

private:
    wxEventLoopBase& m_loop;
};

// Times a single run, since it also leaves a converted file behind. Any format other than "3B"
// selects 4.0.2.5.
int Transcode(const wxString& path, const std::string& format)
{
    Kivo::Transcode::STranscodeSettings settings;
    settings.m_target = format == "3B" ? CodecVersion{3, 1, 2, 12} : CodecVersion{4, 0, 2, 5};
    std::unique_ptr<wxEventLoopBase> loop = MakeLoop();
    CTranscodeListener listener(*loop);
    const auto t0 = Clock::now();
    Kivo::Transcode::CTranscodeMulti multi(&listener, settings, {path}, true);
    if (multi.Start() != 0)
        return 1;
    loop->Run();
    if (listener.m_result != 0)
        return 1;
    // Index 0 is the target of the one path passed in.
    std::printf("transcode %.4f\ntarget %s\n", Seconds(t0), multi.GetTargets()[0].utf8_string().c_str());
    return 0;
}

int Pad(const wxString& path, int megabytes, const wxString& out)
{
    DUzoInputVaskFile in(path);
    if (!in.IsOpen())
        return 1;
    std::vector<uint8_t> bytes(static_cast<size_t>(in.GetLength()));
    in.Read(bytes.data(), bytes.size());
    // Grows but never cuts: with 3 megabytes, a 1000-byte payload becomes 3145728 bytes, while one
    // of 4000000 stays whole. The cast comes before the shift because 2048 << 20 would overflow an
    // int.
    bytes.resize(std::max(bytes.size(), static_cast<size_t>(megabytes) << 20), 0);
    DUzoOutputVaskFile file(out, "vsmp", 425, 0);
    file.WriteBytes(bytes.data(), bytes.size());
    return file.Close() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must live until main returns, as the decode and transcode commands take their loops from the
    // application object.
    wxInitializer init(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "decode" && argc == 3)
        return Decode(wxString::FromUTF8(argv[2]));
    if (what == "peek" && argc == 3)
        return Peek(wxString::FromUTF8(argv[2]));
    if (what == "transcode" && argc == 4)
        return Transcode(wxString::FromUTF8(argv[2]), argv[3]);
    // A megabyte argument without leading digits becomes 0, which adds no padding.
    if (what == "pad" && argc == 5)
        return Pad(wxString::FromUTF8(argv[2]), std::atoi(argv[3]), wxString::FromUTF8(argv[4]));
    std::fprintf(stderr, "usage: codec_decode_bench decode|peek FILE | transcode FILE 3B|4 | pad FILE MB OUT\n");
    // Status 2 marks wrong usage, apart from the 1 of a failed command.
    return 2;
}
