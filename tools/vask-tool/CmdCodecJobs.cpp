// vask-tool codec decode-file / peek / transcode: the decode jobs, the header peek and the
// transcoder, run on a console event loop as the program runs them.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include "VaskVersion.h"
#include "kivo/codec/util/DecodeBundle.h"
#include "kivo/codec/util/DecodeResult.h"
#include "kivo/codec/util/InputVaskFile.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/thread/ThreadBase.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/transcode/TranscodeMulti.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/Wav16Writer.h"

namespace {

using namespace Kivo::Codec;
using namespace Kivo::Codec::Util;

// Runs codec work that ends in a callback as if it were a plain call. Decoding and transcoding
// check their input files, start a bundle and run an event loop until a listener stores the result
// and exits it; peeking reads the header with no loop. Decoding then takes the header text, writes
// the strokes on several threads to temporary targets, and commits those targets only if every one
// is complete. Results are key=value lines, and the exit status is 2 for wrong arguments, 1 for a
// failure and 0 for success.
std::unique_ptr<wxEventLoopBase> MakeLoop()
{
    return std::unique_ptr<wxEventLoopBase>(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
}

using VaskTool::Utf8;

std::string VersionText(const CodecVersion& v)
{
    return std::to_string(v.format) + "." + std::to_string(v.variant) + "." + std::to_string(v.profileSelector) + "." +
           std::to_string(v.revision);
}

// The decoded values are 14-bit; the WAV holds them at 16 (times 4).
bool WriteStrokeWav(Kivo::FileSystem::CSafeWrite& target, const CSmpStream& stream)
{
    const SSmpInfo& info = stream.Info();
    // A negative size is raised to 0 first; converted directly to size_t it would become a huge
    // count.
    const size_t count = static_cast<size_t>(std::max(stream.GetSize(), 0));
    // IsOk is tested first, so Output is not touched on a target that could not be opened. The
    // factor 4 moves a 14-bit value up by two bits: 8191 becomes 32764 and -8192 becomes -32768,
    // which still fits in 16 bits.
    return target.IsOk() &&
           VaskTool::WriteWav16(target.Output(), info.sampleRate, std::max(info.channels, 1), stream.Data(0), count, 4);
}

using TargetList = std::vector<std::unique_ptr<Kivo::FileSystem::CSafeWrite>>;

// Writes every decoded stroke beside its target, several files at once, as flac's parallel
// decoders would; the files do not depend on the order. Each stroke is released once
// written, so its memory goes back on the thread that wrote it. Which were written: one
// flag each.
std::vector<char> WriteStrokeWavs(TargetList& targets, EncodeItemList& items)
{
    // One char per stroke, not a vector of bool: that type packs its flags into shared words, and
    // threads setting neighbouring flags would then race.
    std::vector<char> written(items.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment gives each index to exactly one worker, so no lock is needed around
        // targets, items or flags. A worker stops at the first index past the end. Target i must
        // belong to item i, and there must be at least as many targets as items.
        for (size_t i = next++; i < items.size(); i = next++) {
            written[i] = WriteStrokeWav(*targets[i], *items[i]->m_input) ? 1 : 0;
            items[i].reset();
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1. With
    // no items the result is 0 workers, no thread is started, and the call to work below returns
    // at once.
    const size_t workers = std::min<size_t>(items.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread is itself one of the workers: 4 workers mean 3 new
    // threads.
    for (size_t t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must be joined before it
    // returns.
    for (std::thread& t : threads)
        t.join();
    return written;
}

std::string Narrow(const std::wstring& w)
{
    return Utf8(wxString(w));
}

// A text dump of the header records and the strokes' settings.
std::string HeaderText(const VR1::SSmpFile& f, const CodecVersion& version, const EncodeItemList& items)
{
    std::string t;
    // Appends one "key=value" line; records that repeat, such as zones and strokes, give several
    // lines with the same key.
    auto line = [&t](const std::string& key, const std::string& value) { t += key + "=" + value + "\n"; };
    line("version", VersionText(version));
    line("app_version", std::to_string(f.m_appVersion));
    line("app_build", std::to_string(f.m_appBuild));
    line("no_normalize", std::to_string(f.m_noNormalize));
    line("header_extra", std::to_string(f.m_headerExtra));
    line("revision", std::to_string(f.m_revision));
    line("flags", std::to_string(f.m_flags));
    line("main_name", Narrow(f.m_mainName));
    line("sub_name", Narrow(f.m_subName));
    line("aux_name", Narrow(f.m_auxName));
    // The category and meta records may be absent; their lines are then left out rather than
    // written with zeros.
    if (f.m_category)
        line("category", std::to_string(f.m_category->m_category) + " " + std::to_string(f.m_category->m_subCategory));
    if (f.m_meta)
        line("meta", std::to_string(f.m_meta->m_kind) + " " + std::to_string(f.m_meta->m_dataSize) + " " +
                         std::to_string(f.m_meta->m_padSize));
    line("map_gain", std::to_string(f.m_map.m_gain));
    line("map_detune", std::to_string(f.m_map.m_detune));
    for (const VR1::SMapZone& z : f.m_map.m_zones)
        line("zone", "root " + std::to_string(z.m_rootKey) + " notes " + std::to_string(z.m_btmNote) + ".." +
                         std::to_string(z.m_topNote) + " mode " + std::to_string(z.m_zoneMode) + " strokes " +
                         std::to_string(z.m_strokeCount));
    for (const VR1::SMapStroke& s : f.m_map.m_strokes)
        line("map_stroke", std::to_string(s.m_strokeId) + " gain " + std::to_string(s.m_gain) + " detune " +
                               std::to_string(s.m_detune) + " velocity " + std::to_string(s.m_velocityMin) + ".." +
                               std::to_string(s.m_velocityMax));
    // Reads through every item's settings and input, so no item may have been released yet;
    // WriteStrokeWavs resets them.
    for (const auto& item : items) {
        const VR1::SStrokeSettings& s = *item->m_settings;
        const SSmpInfo& i = item->m_input->Info();
        line("stroke", std::to_string(s.m_strokeId) + " root " + std::to_string(s.m_rootKey) + " gain " +
                           std::to_string(s.m_gain) + " loop " + (s.m_loopEnabled ? "on" : "off") + " rate " +
                           std::to_string(i.sampleRate) + " channels " + std::to_string(i.channels) + " start " +
                           std::to_string(i.start) + " loop_start " + std::to_string(i.loopStart) + " end " +
                           std::to_string(i.end) + " size " + std::to_string(item->m_input->GetSize()));
    }
    return t;
}

// False, with the reason on stderr, for a path that is no regular file of a possible size.
bool CheckInput(const char* command, const std::string& path)
{
    // The same size limit goes to the check and to the description below, so the reason printed
    // matches the test that failed.
    const auto check = Kivo::FileSystem::CheckInputFile(wxString::FromUTF8(path), DUzoInputVaskFile::kMaxFileBytes);
    if (check.result == Kivo::FileSystem::EInputFile::kOk)
        return true;
    std::fprintf(stderr, "codec %s: %s: %s\n", command, path.c_str(),
                 Utf8(Kivo::FileSystem::DescribeInputFile(check, DUzoInputVaskFile::kMaxFileBytes)).c_str());
    return false;
}

class CDecodeListener : public INotifyDecode {
public:
    explicit CDecodeListener(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnDecodeFinished(int32_t result) override
    {
        // Must be set before the loop is ended, as DecodeFileJobs picks it up right after Run.
        m_result = result;
        m_loop.Exit(0);
    }
    int32_t m_result = -100;

private:
    wxEventLoopBase& m_loop;
};

int DecodeFileJobs(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool codec decode-file FILE OUTDIR\n");
        return 2;
    }
    if (!CheckInput("decode-file", args[0]))
        return 1;
    std::unique_ptr<wxEventLoopBase> loop = MakeLoop();
    CDecodeListener listener(*loop);
    // The record and the item list are filled by the bundle and declared before it, so they
    // outlive it.
    VR1::SSmpFile record;
    EncodeItemList items;
    CDecodeBundle bundle(wxString::FromUTF8(args[0]), &listener);
    int32_t result = bundle.Decode(record, items);
    // Success here means only that decoding has started; the final result is the one the listener
    // receives, and it replaces this one. After any other value the loop is not entered.
    if (result == kDecodeSucceeded) {
        loop->Run();
        result = listener.m_result;
    }
    const std::string told = "result=" + std::to_string(result) + "\ntext=" + Utf8(DecodeResultText(result)) +
                             "\nversion=" + VersionText(bundle.GetVersion()) + "\n";
    if (result != kDecodeSucceeded) {
        std::fprintf(stderr, "%s", told.c_str());
        return 1;
    }
    // What was decoded is told only once everything is written.
    const wxString folder = wxString::FromUTF8(args[1]);
    std::error_code made;
    // The error_code overload reports a failure instead of throwing. Its outcome is not tested
    // directly: what counts is whether the folder exists afterwards, so a folder that was already
    // there is accepted.
    std::filesystem::create_directories(std::filesystem::path(args[1]), made);
    if (!wxFileName::DirExists(folder)) {
        std::fprintf(stderr, "codec decode-file: cannot create %s: %s\n", args[1].c_str(),
                     made ? made.message().c_str() : "not a folder");
        return 1;
    }
    // Going through DirName and GetPath evens out a trailing slash: "out" and "out/" both give
    // "out/".
    const std::string out = Utf8(wxFileName::DirName(folder).GetPath()) + "/";
    std::vector<std::string> wavs;
    // Named by stroke id, not by position: id 7 gives "out/stroke-7.wav". The list keeps the order
    // of the items, on which the pairing of targets and items depends.
    for (const auto& item : items)
        wavs.push_back(out + "stroke-" + std::to_string(item->m_settings->m_strokeId) + ".wav");
    // Taken before the strokes are written and released.
    const std::string headerText = HeaderText(record, bundle.GetVersion(), items);
    TargetList targets;
    for (const std::string& wav : wavs)
        targets.push_back(std::make_unique<Kivo::FileSystem::CSafeWrite>(wxString::FromUTF8(wav)));
    std::vector<char> complete = WriteStrokeWavs(targets, items);
    targets.push_back(std::make_unique<Kivo::FileSystem::CSafeWrite>(wxString::FromUTF8(out + "header.txt")));
    // The header takes the last place in both lists, so complete[i] goes on describing targets[i].
    // IsOk guards the write, as it does for the strokes.
    complete.push_back(targets.back()->IsOk() && targets.back()->Write(headerText.data(), headerText.size()));
    // None replaces its target unless every one is complete and closed beside it; the
    // commit of an incomplete one fails with the reason and drops its temporary file.
    for (size_t i = 0; i < targets.size(); ++i)
        if (complete[i] && !targets[i]->Output().Close())
            complete[i] = 0;
    // The index of the first incomplete target, or the number of targets when there is none.
    const size_t failed = size_t(std::find(complete.begin(), complete.end(), 0) - complete.begin());
    // Starts at the incomplete target if there is one, so its reason is reported before any other
    // target has been replaced. With the flags 1, 0, 1 the loop begins at index 1 and target 0 is
    // not committed; with 1, 1, 1 it begins at 0 and commits all three.
    for (size_t i = failed < targets.size() ? failed : 0; i < targets.size(); ++i) {
        if (!targets[i]->Commit()) {
            std::fprintf(stderr, "codec decode-file: %s\n", Utf8(targets[i]->GetErrorText()).c_str());
            return 1;
        }
    }
    std::string written;
    for (const std::string& wav : wavs)
        written += "wav=" + wav + "\n";
    std::printf("%s%sheader=%sheader.txt\n", told.c_str(), written.c_str(), out.c_str());
    return 0;
}

int DecodeFile(const VaskTool::Args& args)
{
    // The work is in a function of its own so that the thread wait below follows each of its
    // returns, after its bundle, listener and loop have been destroyed.
    const int rc = DecodeFileJobs(args);
    Kivo::Thread::CThreadBase::WaitUntilAllLeft(10000);
    return rc;
}

int Peek(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool codec peek FILE\n");
        return 2;
    }
    if (!CheckInput("peek", args[0]))
        return 1;
    const CPeekBundle peek(wxString::FromUTF8(args[0]));
    const CodecVersion& v = peek.GetVersion();
    std::printf("format=%d\nvariant=%d\nrevision=%d\nfactory_library=%s\n", v.format, v.variant, v.revision,
                peek.IsFactoryLibrary() ? "true" : "false");
    // The fields are printed in either case; a format of 0 is told apart by the exit status 1.
    return v.format != 0 ? 0 : 1;
}

class CTranscodeListener : public Kivo::Transcode::ITranscode {
public:
    explicit CTranscodeListener(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnTranscodeFinished(int32_t result, const SEncodeStats&) override
    {
        // Only this callback ends the loop; progress and messages are printed as they arrive and
        // the wait goes on.
        m_result = result;
        m_loop.Exit(0);
    }
    void OnTranscodeProgress(uint32_t percent) override { std::printf("progress=%u\n", percent); }
    void OnTranscodeMessage(int32_t code, const wxString& text) override
    {
        std::printf("message=%d %s\n", code, Utf8(text).c_str());
    }
    int32_t m_result = -100;

private:
    wxEventLoopBase& m_loop;
};

int Transcode(const VaskTool::Args& args)
{
    Kivo::Transcode::STranscodeSettings settings;
    settings.m_appCode = 1;
    settings.m_appBuild = VaskApp::kBuild;
    bool beside = false, target = false;
    std::vector<wxString> sources;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--target" && i + 1 < args.size()) {
            const std::string& t = args[++i];
            // Set only by a value that is known, and set again by each later --target, so the last
            // one decides. An unknown value leaves it false and leads to the usage message,
            // whatever version the next line stored.
            target = t == "3A" || t == "4";
            settings.m_target = t == "4" ? CodecVersion{4, 0, 2, 5} : CodecVersion{3, 0, 2, 12};
        } else if (args[i] == "--beside") {
            beside = true;
        } else if (args[i].rfind("--", 0) != 0) {
            sources.push_back(wxString::FromUTF8(args[i]));
        } else {
            // Clearing the flag sends an unknown option, or a --target with no value after it, to
            // the usage message even if a valid target came earlier.
            target = false;
            break;
        }
    }
    if (!target || sources.empty()) {
        std::fprintf(stderr, "usage: vask-tool codec transcode --target 3A|4 [--beside] FILES...\n");
        return 2;
    }
    // Every source is checked before the transcoder is made, so one bad path stops the command
    // before any file is converted.
    for (const wxString& source : sources)
        if (!CheckInput("transcode", Utf8(source)))
            return 1;
    std::unique_ptr<wxEventLoopBase> loop = MakeLoop();
    CTranscodeListener listener(*loop);
    Kivo::Transcode::CTranscodeMulti multi(&listener, settings, sources, beside);
    int32_t status = multi.Start();
    // A non-zero status from Start is final and is printed below like a result; the loop is run
    // only when there is a report to wait for.
    if (status == 0) {
        loop->Run();
        status = listener.m_result;
    }
    std::printf("status=%d\ntext=%s\n", status, Utf8(multi.StatusText(status)).c_str());
    // Printed whatever the status was, so a failed run also lists the targets that the transcoder
    // names.
    for (const wxString& t : multi.GetTargets()) {
        std::printf("target=%s\n", Utf8(t).c_str());
        // Files written into the transcoder's own folder outlive the run.
        if (!beside)
            Kivo::FileSystem::CExitHook::Get().Keep(wxFileName(t).GetPath());
    }
    Kivo::Thread::CThreadBase::WaitUntilAllLeft(10000);
    return status == 0 ? 0 : 1;
}

// The argument texts here are repeated in the usage messages of the three functions; keep them the
// same.
VaskTool::CRegister codecDecodeFile("codec decode-file", "FILE OUTDIR", DecodeFile);
VaskTool::CRegister codecPeek("codec peek", "FILE", Peek);
VaskTool::CRegister codecTranscode("codec transcode", "--target 3A|4 [--beside] FILES...", Transcode);

}  // namespace
