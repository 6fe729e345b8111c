// Files vask-tool writes over existing targets: on a full disk the target stays as it
// was, and a run killed at any point leaves either the old file or the complete new one.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "project/FileResult.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using ToolTest::Quote;
using ToolTest::SRun;
using ToolTest::Tool;

std::string Sox(const fs::path& wav, double seconds)
{
    return "sox -n -b 16 -c 1 -r 44100 -t wavpcm " + Quote(wav.string()) + " synth " + std::to_string(seconds) +
           " sine 330 vol 0.6 2>&1";
}

// A project with one stroke at key 60 on media.wav in folder.
fs::path MakeProject(const fs::path& folder)
{
    const fs::path wav = folder / "media.wav";
    EXPECT_EQ(std::system(Sox(wav, 0.3).c_str()), 0);
    Project::CProject project;
    const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
    EXPECT_GE(project.CreateStroke(media, 0.5, 60, 0, 0.0, 13230.0, -1.0, -1.0, false, -1.0, -1.0, true,
                                   Project::ESearch::kUp, true),
              0);
    const fs::path path = folder / "Song.vsmpproj";
    // Media paths are kept relative to the project's folder.
    const wxString cwd = wxGetCwd();
    wxSetWorkingDirectory(wxString::FromUTF8(folder.string()));
    EXPECT_EQ(Project::WriteProjectFile(wxString::FromUTF8(path.string()), project), Project::kFileOk);
    wxSetWorkingDirectory(cwd);
    return path;
}

TEST(WriteSafety, AFullDiskLeavesEveryExistingTargetAsItWas)
{
    VaskTest::CScratchDir dir;
    const fs::path in = dir / "in";
    fs::create_directories(in);
    ASSERT_EQ(std::system(Sox(in / "tone.wav", 0.5).c_str()), 0);
    const fs::path project = MakeProject(in);
    const fs::path encoded = in / "tone.vsmp";
    ASSERT_EQ(Tool("codec encode --format 3 " + Quote((in / "tone.wav").string()) + " " + Quote(encoded.string()))
                  .exitCode,
              0);

    const fs::path full = dir / "full";
    VaskTest::CFullDisk disk(full);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    struct SCase {
        const char* target;  // in the full folder
        std::string args;    // the target is appended
    };
    const SCase cases[] = {
        {"encoded.vsmp", "codec encode --format 3 " + Quote((in / "tone.wav").string())},
        {"wrapped.bin", "file wrap --tag vsmp " + Quote((in / "tone.wav").string())},
        {"decoded.wav", "codec decode " + Quote(encoded.string())},
        {"rendered.wav", "render " + Quote(project.string()) + " 60"},
        {"element.wav", "audio render-element " + Quote(project.string()) + " 60 --rate 44100"},
        {"saved.vsmpproj", "project roundtrip " + Quote(project.string())},
    };
    const std::vector<unsigned char> old(3000, 0x5a);
    for (const SCase& c : cases)
        VaskTest::WriteBytes(full / c.target, old);
    fs::create_directories(full / "gen");
    VaskTest::WriteBytes(full / "gen" / "Song.vsmp", old);
    const std::string cache = "fm cache --folder " + Quote((full / "cache").string());
    ASSERT_EQ(Tool(cache + " list").exitCode, 0);
    disk.Fill();

    const SRun add = Tool(cache + " add " + Quote(encoded.string()));
    EXPECT_NE(add.exitCode, 0) << add.output;
    EXPECT_NE(add.output.find("No space left on device"), std::string::npos) << add.output;

    for (const SCase& c : cases) {
        SCOPED_TRACE(c.args);
        const SRun run = Tool(c.args + " " + Quote((full / c.target).string()));
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("No space left on device"), std::string::npos) << run.output;
        EXPECT_EQ(VaskTest::ReadBytes(full / c.target), old);
    }
    const SRun gen = Tool("codec generate " + Quote(project.string()) + " --version-index 0 --out " +
                          Quote((full / "gen").string()));
    EXPECT_NE(gen.exitCode, 0) << gen.output;
    EXPECT_EQ(VaskTest::ReadBytes(full / "gen" / "Song.vsmp"), old);
    EXPECT_EQ(VaskTest::ListNames(full / "gen"), std::vector<std::string>{"Song.vsmp"});

    std::vector<std::string> targets;
    for (const SCase& c : cases)
        targets.push_back(c.target);
    targets.push_back("gen");
    targets.push_back("cache");
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(VaskTest::ListNames(full), targets) << "no temporary file is left";
}

// Runs vask-tool with args and kills it after delay; true when it was killed before it ended.
bool RunAndKill(const std::vector<std::string>& args, std::chrono::microseconds delay)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string tool = VASK_TOOL;
        argv.push_back(tool.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0:handle_sigill=1", 1);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + delay;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return false;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

TEST(WriteSafety, AKilledOverwriteLeavesTheOldFileOrTheCompleteNewOne)
{
    VaskTest::CScratchDir dir;
    const fs::path wav = dir / "tone.wav";
    ASSERT_EQ(std::system(Sox(wav, 2.0).c_str()), 0);
    fs::create_directories(dir / "song");
    const fs::path project = MakeProject(dir / "song");
    struct SCase {
        const char* name;
        std::vector<std::string> args;  // the target is appended
    };
    const SCase cases[] = {
        {"codec encode", {"codec", "encode", "--format", "3", wav.string()}},
        {"file wrap", {"file", "wrap", "--tag", "vsmp", wav.string()}},
        {"audio render-element",
         {"audio", "render-element", project.string(), "60", "--rate", "48000", "--seconds", "4"}},
    };
    std::mt19937 random(12345);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir / "target";
        const fs::path fresh = dir / "fresh";
        std::vector<std::string> args = c.args;
        args.push_back(fresh.string());
        // How long a whole run takes bounds the random kill points.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_FALSE(RunAndKill(args, std::chrono::seconds(60)));
        const auto whole =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        const std::vector<unsigned char> complete = VaskTest::ReadBytes(fresh);
        ASSERT_FALSE(complete.empty());
        const std::vector<unsigned char> old(5000, 0x11);
        args.back() = target.string();
        int killed = 0;
        for (int i = 0; i < 50; ++i) {
            VaskTest::WriteBytes(target, old);
            std::uniform_int_distribution<int64_t> at(0, whole.count());
            killed += RunAndKill(args, std::chrono::microseconds(at(random))) ? 1 : 0;
            const std::vector<unsigned char> now = VaskTest::ReadBytes(target);
            ASSERT_TRUE(now == old || now == complete) << "run " << i << ": " << now.size() << " bytes";
        }
        EXPECT_GT(killed, 0);
        fs::remove(target);
        fs::remove(fresh);
    }
}

}  // namespace

namespace {

TEST(WriteSafety, AFailedTranscodeLeavesNothingInTheTemporaryFolder)
{
    VaskTest::CScratchDir dir;
    const fs::path temp = dir / "tmp";
    fs::create_directories(temp);
    VaskTest::WriteBytes(dir / "broken.vsmp", std::vector<unsigned char>(600, 0x42));
    SRun run;
    {
        ToolTest::CToolEnv tmp("TMPDIR", temp.string());
        run = Tool("codec transcode --target 4 " + Quote((dir / "broken.vsmp").string()));
    }
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_EQ(VaskTest::ListNames(temp), std::vector<std::string>{}) << run.output;
}

}  // namespace

namespace {

using ToolTest::CWriteFault;

// The inputs of the writers in folder: tone.wav with a project on it (Song.vsmpproj, a
// stroke at key 60), programs m5.vm5p and p.vt4p, a bundle x.vm5pbundle holding a program
// and its sample, the sample tone.vsmp and a stored simulated instrument (sim) holding it
// at 2:0:3.
void MakeInputs(const fs::path& in)
{
    fs::create_directories(in / "bundle" / "Program");
    fs::create_directories(in / "bundle" / "Samp Lib");
    ASSERT_EQ(std::system(Sox(in / "tone.wav", 0.3).c_str()), 0);
    MakeProject(in);
    const std::string i = Quote(in.string());
    const auto setup = [](const std::string& args) {
        const SRun run = Tool(args);
        ASSERT_EQ(run.exitCode, 0) << args << ": " << run.output;
    };
    setup("program new merko5 " + i + "/m5.vm5p --version 1.01");
    setup("program new tovin4 " + i + "/p.vt4p");
    setup("program new merko5 " + i + "/bundle/Program/A.vm5p --version 1.01");
    VaskTest::WriteText(in / "bundle" / "Samp Lib" / "S.vsmp", "sample");
    VaskTest::WriteText(in / "bundle" / "meta.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bundle version=\"1\" product=\"45\" source=\"0\">"
                        "<file name=\"Program/A.vm5p\" depCnt=\"1\" dep0=\"Samp Lib/S.vsmp\"/></bundle>\n");
    setup("zip create " + i + "/x.vm5pbundle " + i + "/bundle " + i + "/bundle/meta.xml " + i +
          "/bundle/Program/A.vm5p " + Quote((in / "bundle" / "Samp Lib" / "S.vsmp").string()));
    setup("codec encode --format 3 " + i + "/tone.wav " + i + "/tone.vsmp");
    setup("codec encode --format 4 " + i + "/tone.wav " + i + "/tone.raw");
    setup("file wrap --tag vsmp --version 400 --name Tone " + i + "/tone.raw " + i + "/Tone.vsmp4");
    setup("device download " + i + "/tone.vsmp --partition 2 --bank 0 --location 3 " +
          Quote("--sim=" + (in / "sim").string()));
}

// Every writer of the tool, with a full disk at its first writes and closes: the run ends
// non-zero without an abort, names the system's reason, and leaves the earlier target byte
// for byte with nothing beside it.
TEST(WriteSafety, AFullDiskAtAnyWriteOrCloseLeavesTheTargetAndNamesTheReason)
{
    VaskTest::CScratchDir dir;
    const fs::path in = dir / "in";
    const fs::path out = dir / "out";
    fs::create_directories(out);
    ASSERT_NO_FATAL_FAILURE(MakeInputs(in));
    const fs::path project = in / "Song.vsmpproj";
    const std::string i = Quote(in.string());
    const std::string sim = Quote("--sim=" + (in / "sim").string());
    // A server with a file.
    VaskTest::CLocalHttpServer server;
    server.SetRoute("/f.bin", VaskTest::Answer(200, std::string(200000, 'f')));

    struct SCase {
        const char* target;  // in the output folder
        std::string args;    // %t stands for the target
    };
    const SCase cases[] = {
        {"encoded.vsmp", "codec encode --format 3 " + i + "/tone.wav %t"},
        {"decoded.wav", "codec decode " + i + "/tone.vsmp %t"},
        {"icon.png", "resources get icons/icon-02-48.png %t"},
        {"Song.vsmp", "codec generate " + Quote(project.string()) + " --version-index 0 --out " + Quote(out.string())},
        {"wrapped.bin", "file wrap --tag vsmp " + i + "/tone.wav %t"},
        {"saved.vsmpproj", "project roundtrip " + Quote(project.string()) + " %t"},
        {"take.wav", "audio record %t --backend null --in " + i + "/tone.wav --seconds 0.2"},
        {"element.wav", "audio render-element " + Quote(project.string()) + " 60 --rate 44100 %t"},
        {"packed.zip", "zip create %t " + i + " " + i + "/tone.wav"},
        {"upgraded.vm5p", "program upgrade " + i + "/m5.vm5p %t"},
        {"converted.vm6p", "program convert " + i + "/m5.vm5p %t"},
        {"set.vt4p", "program set " + i + "/p.vt4p MultiCom Edt_Com_kAudioRoutingBusOrg 1 %t"},
        {"page.html", "report html --title Rows %t < /dev/null"},
        {"x.vm6pbundle", "bundle convert --model 57 --out " + Quote(out.string()) + " " + i + "/x.vm5pbundle"},
        {"played.wav", "audio play " + Quote(project.string()) + " 60 --seconds 0.2 --backend null --out %t"},
        {"new.vm5p", "program new merko5 %t --version 1.01"},
        {"uploaded.vsmp", "device upload --partition 2 --bank 0 --location 3 %t " + sim},
        {"fetched.bin", "library get " + server.Url("/f.bin") + " %t"},
    };
    const std::vector<unsigned char> old(3000, 0x5a);
    for (const SCase& c : cases) {
        const fs::path target = out / c.target;
        std::string args = c.args;
        if (const size_t at = args.find("%t"); at != std::string::npos)
            args.replace(at, 2, Quote(target.string()));
        for (const char* kind : {"write", "close"}) {
            for (const int nth : {1, 2, 5}) {
                SCOPED_TRACE(std::string(kind) + ":" + std::to_string(nth) + " " + args);
                VaskTest::WriteBytes(target, old);
                SRun run;
                {
                    CWriteFault fault(kind, nth);
                    run = Tool(args);
                }
                EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
                EXPECT_EQ(run.output.find("double free"), std::string::npos) << run.output;
                ASSERT_NE(run.exitCode, -1) << run.output;  // killed by a signal
                ASSERT_NE(run.exitCode, 124) << run.output;
                EXPECT_EQ(VaskTest::ListNames(out), std::vector<std::string>{c.target}) << "nothing beside it";
                // A run with fewer writes than nth is not touched by the fault.
                if (run.exitCode == 0 && nth > 1) {
                    EXPECT_NE(VaskTest::ReadBytes(target), old) << run.output;
                    continue;
                }
                EXPECT_NE(run.exitCode, 0) << run.output;
                EXPECT_EQ(VaskTest::ReadBytes(target), old) << run.output;
                EXPECT_NE(run.output.find("No space left on device"), std::string::npos) << run.output;
            }
        }
        // Without a fault the same run writes the target.
        VaskTest::WriteBytes(target, old);
        const SRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 0) << args << ": " << run.output;
        EXPECT_NE(VaskTest::ReadBytes(target), old) << args;
        fs::remove(target);
    }
}

}  // namespace

namespace {

// The decode jobs write a WAV file per stroke and a header text into one folder: a full
// disk at any of their writes or closes leaves every earlier file there as it was.
TEST(WriteSafety, AFullDiskLeavesEveryFileOfADecodeAsItWas)
{
    VaskTest::CScratchDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out);
    ASSERT_EQ(std::system(Sox(dir / "tone.wav", 0.3).c_str()), 0);
    const std::string d = Quote(dir.Path().string());
    ASSERT_EQ(Tool("codec encode --format 4 " + d + "/tone.wav " + d + "/tone.raw").exitCode, 0);
    ASSERT_EQ(Tool("file wrap --tag vsmp --version 400 --name Tone " + d + "/tone.raw " + d + "/Tone.vsmp4").exitCode,
              0);
    const std::string args = "codec decode-file " + d + "/Tone.vsmp4 " + Quote(out.string());
    const SRun first = Tool(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::vector<std::string> names = VaskTest::ListNames(out);
    ASSERT_GE(names.size(), 2u) << first.output;
    const std::vector<unsigned char> old(3000, 0x5a);
    for (const char* kind : {"write", "close"}) {
        for (const int nth : {1, 2}) {
            SCOPED_TRACE(std::string(kind) + ":" + std::to_string(nth));
            for (const std::string& name : names)
                VaskTest::WriteBytes(out / name, old);
            SRun run;
            {
                CWriteFault fault(kind, nth);
                run = Tool(args);
            }
            EXPECT_NE(run.exitCode, 0) << run.output;
            EXPECT_NE(run.output.find("No space left on device"), std::string::npos) << run.output;
            EXPECT_EQ(VaskTest::ListNames(out), names) << "nothing beside them";
            for (const std::string& name : names)
                EXPECT_EQ(VaskTest::ReadBytes(out / name), old) << name;
        }
    }
}

}  // namespace

namespace {

// A write that fails names the file and the system's reason, whichever command runs and
// whatever text the failure has of its own: on a full disk, on one with a little room left
// (a wave file takes part of a write), and with the full-disk seam at a chosen write.
TEST(WriteSafety, AFailedWriteNamesTheFileAndTheSystemsReason)
{
    VaskTest::CScratchDir dir;
    const fs::path in = dir / "in";
    ASSERT_NO_FATAL_FAILURE(MakeInputs(in));
    const fs::path full = dir / "full";
    VaskTest::CFullDisk disk(full);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    const std::string i = Quote(in.string());
    const std::string project = Quote((in / "Song.vsmpproj").string());
    VaskTest::WriteText(in / "upload.txt", "upload 2:0:3 " + full.string() + "\n");
    const std::string upload = "fm run " + Quote("--sim=" + (in / "sim").string()) + " " + i + "/upload.txt";
    const std::string convert = "program convert-files --model 57 ";
    VaskTest::CLocalHttpServer server;
    server.SetRoute("/f.bin", VaskTest::Answer(200, std::string(200000, 'f')));

    struct SCase {
        std::string args;  // %t stands for a target in the full folder
        const char* file;  // named before the reason: the target when empty
        int nth = 1;       // the write the seam fails
        bool inTemp = false;  // the command writes into the temporary folder
        bool exits = true;    // the run fails as a whole
    };
    const std::vector<SCase> wave = {
        {"render " + project + " 60 %t", ""},
        {"audio record %t --backend null --in " + i + "/tone.wav --seconds 0.2", ""},
        {"audio play " + project + " 60 --seconds 0.2 --backend null --out %t", ""},
        {"audio render-element " + project + " 60 --rate 44100 %t", ""},
    };
    std::vector<SCase> all = wave;
    const std::vector<SCase> more = {
        {convert + i + "/m5.vm5p", "/m5.vm6p", 1, true},
        {convert + "--summary view-log --report %t " + i + "/m5.vm5p", "", 3},
        {"bundle convert --model 57 --out " + Quote(full.string()) + " " + i + "/x.vm5pbundle", "/x.vm6pbundle", 8},
        {upload, "/.entry_3.temp", 1, false, false},
        {"instrument normalize " + project + " --out %t", ""},
        {"loop-decay " + project + " --lo 0 --hi 1 --out %t", ""},
        {"apply-loop " + project + " --variation 1 --seed 1 --out %t", ""},
        {"meta backup new %t 1 2 3 4 5 6 7", ""},
        {"library get " + server.Url("/f.bin") + " %t", ""},
    };
    all.insert(all.end(), more.begin(), more.end());
    const std::string target = (full / "target").string();
    const auto run = [&](const SCase& c) {
        std::string args = c.args;
        if (const size_t at = args.find("%t"); at != std::string::npos)
            args.replace(at, 2, Quote(target));
        std::unique_ptr<ToolTest::CToolEnv> tmp;
        if (c.inTemp)
            tmp = std::make_unique<ToolTest::CToolEnv>("TMPDIR", full.string());
        const SRun r = Tool(args);
        const std::string named = (*c.file ? std::string(c.file) : target) + ": No space left on device";
        EXPECT_NE(r.output.find(named), std::string::npos) << args << "\n" << r.output;
        EXPECT_EQ(r.output.find("Unknown error"), std::string::npos) << args << "\n" << r.output;
        EXPECT_EQ(r.output.find("No error"), std::string::npos) << args << "\n" << r.output;
        EXPECT_TRUE(!c.exits || r.exitCode != 0) << args << "\n" << r.output;
        std::error_code ignored;
        fs::remove(target, ignored);
    };
    // The seam, with room on the disk: a program of a bundle, a sample converted beside its
    // source and a sample whose header is rewritten fail to be written too.
    const std::vector<SCase> seamOnly = {
        {"bundle convert --model 57 " + i + "/x.vm5pbundle", "/Program/A.vm6p", 4},
        {"codec transcode --target 4 --beside " + i + "/Tone.vsmp4", "/vsmp4/Tone.vsmp4"},
        {"fm set-location " + i + "/Tone.vsmp4 7 9", "/in/Tone.vsmp4"},
    };
    all.insert(all.end(), seamOnly.begin(), seamOnly.end());
    for (const SCase& c : all) {
        SCOPED_TRACE("write:" + std::to_string(c.nth));
        CWriteFault fault("write", c.nth);
        run(c);
    }
    // The folder a failed conversion made beside its source goes with it.
    EXPECT_FALSE(fs::exists(in / "vsmp4"));
    // A full disk.
    all.resize(all.size() - seamOnly.size());
    disk.Fill();
    for (const SCase& c : all) {
        SCOPED_TRACE("full");
        run(c);
    }
    // A disk with 16 KiB left takes the start of a wave file.
    disk.FillLeaving(16 * 1024);
    for (const SCase& c : wave) {
        SCOPED_TRACE("16 KiB left");
        run(c);
    }
}

// An archive that needs more room than the disk has is reported as such, naming the folder,
// not as a damaged archive; nothing is written.
TEST(WriteSafety, TooLittleRoomToUnpackSaysTheFolderLacksSpace)
{
    VaskTest::CScratchDir dir;
    const fs::path in = dir / "in";
    fs::create_directories(in / "src");
    VaskTest::WriteText(in / "src" / "big.bin", std::string(64 * 1024, 'b'));
    const fs::path archive = in / "two.zip";
    ASSERT_EQ(Tool("zip create " + Quote(archive.string()) + " " + Quote((in / "src").string()) + " " +
                   Quote((in / "src" / "big.bin").string()))
                  .exitCode,
              0);
    const fs::path full = dir / "full";
    VaskTest::CFullDisk disk(full);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    disk.FillLeaving(16 * 1024);
    const fs::path target = full / "d";
    const SRun run = Tool("zip extract " + Quote(archive.string()) + " " + Quote(target.string()));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string lacks = "zip extract: Not enough space in " + target.string() + " to unpack \"two.zip\": it needs 64.0 KiB, ";
    EXPECT_NE(run.output.find(lacks), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" KiB is free\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("damaged"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
