// vask-tool as a user runs it, on folders, pipes, devices, sparse multi-gigabyte files, empty
// and cut files and a lying size field: every command that reads a file prints a clear error
// and fails at once, and writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/HostileFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

using namespace ToolTest;

std::vector<unsigned char> LyingWav()
{
    // RIFF and data sizes of 0xFFFFFFFF over 16 bytes of samples.
    const unsigned char head[] = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E',
                                  'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0,
                                  0x10, 0xB1, 2, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<unsigned char> b(sizeof head + 16, 0);
    std::copy(std::begin(head), std::end(head), b.begin());
    return b;
}

// Beside the shared hostile files: links to /dev/zero named like an instrument's sample and a
// WAV, an empty file and a WAV cut inside its header.
struct SInputs {
    VaskTest::CHostileFiles shared{{}, LyingWav(), ".wav"};
    VaskTest::CScratchDir dir;
    std::vector<VaskTest::SHostileFile> all;

    SInputs()
    {
        all = shared.All();
        std::filesystem::create_symlink("/dev/zero", dir / "Zero.vsmp4");
        all.push_back({"link to /dev/zero", dir / "Zero.vsmp4"});
        std::filesystem::create_symlink("/dev/zero", dir / "zero.wav");
        all.push_back({"link to /dev/zero", dir / "zero.wav"});
        VaskTest::WriteBytes(dir / "empty.wav", {});
        all.push_back({"empty", dir / "empty.wav"});
        std::vector<unsigned char> cut = LyingWav();
        cut.resize(20);
        VaskTest::WriteBytes(dir / "cut.wav", cut);
        all.push_back({"truncated", dir / "cut.wav"});
    }
};

struct SCommand {
    const char* command;     // %s: the hostile file, %o: a path in the output folder
    const char* notRegular;  // expected for a folder, a pipe or a device ('|' between choices); null: any error
    const char* tooLarge;    // for the sparse files; null: any error
    bool rawBytes = false;   // any bytes are content: a cut file is no error
    bool describes = false;  // tells what a file is, an empty one too
};

// Whether the output holds one of the texts separated by '|'.
bool SaysOneOf(const std::string& output, const std::string& texts)
{
    for (size_t from = 0;;) {
        const size_t bar = texts.find('|', from);
        if (output.find(texts.substr(from, bar - from)) != std::string::npos)
            return true;
        if (bar == std::string::npos)
            return false;
        from = bar + 1;
    }
}

// Every run answers at once with an error and a non-zero exit, tells no success, and writes
// nothing; a command that checks its input names what is wrong.
void ExpectRefused(const std::vector<SCommand>& commands)
{
    SInputs inputs;
    for (const auto& c : commands) {
        for (const auto& f : inputs.all) {
            if (f.name == "size field 0xFFFFFFFF")
                continue;  // a damaged but readable file; some commands read it
            if ((c.rawBytes && f.name == "truncated") || (c.describes && f.name == "empty"))
                continue;
            VaskTest::CScratchDir out;
            std::string args = c.command;
            for (size_t at; (at = args.find("%s")) != std::string::npos;)
                args.replace(at, 2, Quote(f.path.string()));
            for (size_t at; (at = args.find("%o")) != std::string::npos;)
                args.replace(at, 2, Quote((out / "out").string()));
            const auto begin = std::chrono::steady_clock::now();
            const SRun run = Tool(args);
            const auto took = std::chrono::steady_clock::now() - begin;
            const std::string what = std::string(c.command) + ", " + f.name + ": " + run.output;
            EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << what;
            EXPECT_NE(run.exitCode, 0) << what;
            EXPECT_NE(run.exitCode, 124) << what;  // the timeout's
            EXPECT_NE(run.exitCode, -1) << what;   // a signal
            EXPECT_LT(took, std::chrono::seconds(20)) << what;
            EXPECT_NE(run.output.find_first_not_of(" \n"), std::string::npos) << what;
            for (const char* success : {"text=Success", "result 0 ", "result=0\n", "downloaded "})
                EXPECT_EQ(run.output.find(success), std::string::npos) << what;
            EXPECT_FALSE(HasRegularFile(out.Path())) << what;
            const bool sparse = f.name.rfind("sparse", 0) == 0;
            const bool notRegular = f.name == "directory" || f.name == "fifo without writer" ||
                                    f.name == "link to /dev/zero";
            const char* says = sparse ? c.tooLarge : notRegular ? c.notRegular : nullptr;
            EXPECT_TRUE(!says || SaysOneOf(run.output, says)) << says << "\n" << what;
        }
    }
}

TEST(HostileInput, SoundAndSampleFiles)
{
    ExpectRefused({
        {"wav info %s", "Could not open file: Not a regular file|unsupported file extension", "Format is not supported"},
        {"codec decode %s %o", "Not a regular file", "File too large"},
        {"codec encode --format 4 %s %o", "Not a regular file", "File too large"},
        {"codec decode-file %s %o", "Not a regular file", "File too large"},
        {"codec peek %s", "Not a regular file", "File too large"},
        {"codec transcode --target 4 %s", "Not a regular file", "File too large"},
        {"graph curve %s --width 10 --height 10", "not a readable audio file", "not a readable audio file"},
        {"pitch %s", "not a readable WAV or AIFF file", "not a readable WAV or AIFF file"},
        {"split %s", "not a readable WAV or AIFF file", "not a readable WAV or AIFF file"},
        {"audio record %o.wav --backend null --in %s", "cannot read", "cannot read"},
        {"import %o.vsmpproj --mode add %s", "result ", "result "},
    });
}

TEST(HostileInput, ProjectFiles)
{
    ExpectRefused({
        {"project roundtrip %s %o", "Not a regular file", "File too large"},
        {"project diff %s %s", "Not a regular file", "File too large"},
        {"render %s 60 %o", "Not a regular file", "File too large"},
        {"codec generate %s --out %o", nullptr, nullptr},
        {"remap %s 0 60 1", nullptr, nullptr},
        {"enable-by-interval %s 2", nullptr, nullptr},
        {"instrument normalize %s --out %o", nullptr, nullptr},
        {"loop %s 60", nullptr, nullptr},
        {"audio play %s 60 --backend null --out %o.wav", "cannot open", "cannot open"},
        {"audio render-element %s 60 --rate 44100 %o.wav", nullptr, nullptr},
    });
}

TEST(HostileInput, InstrumentFilesAndPrograms)
{
    ExpectRefused({
        {"file info %s", "Not a regular file", "text=File is too large", true, true},
        {"file wrap %s %o", "Not a regular file", "File too large", true},
        {"device download %s --partition 2 --sim", "Not a regular file", "File too large", true},
        {"fm run --sim %s", "Not a regular file", "File too large"},
        {"fm cache --folder %o add %s", "Not a regular file", "File too large", true},
        {"fm set-location %s 0 0", nullptr, nullptr},
        {"fm check --model 35 \"Samp Lib\" %s", "Not a regular file", "File too large", true, true},
        {"program dump %s", "Not a regular file", "File too large"},
        {"program set %s MultiCom Edt_Com_kAudioRoutingBusOrg 1 %o", "Not a regular file", "File too large"},
        {"program version %s", "Not a regular file", "File too large"},
        {"program upgrade %s %o", "Not a regular file", "File too large"},
        {"program convert %s %o.vm6p", "Not a regular file", "File too large"},
        // Files of no convertible type are skipped: an empty or cut one is no error.
        {"program convert-files --model 57 %s", "Not a regular file", "File too large", true, true},
        // A damaged index is read as one that lists nothing: the name is not found.
        {"library resolve %s 35 piano", "Not a regular file", "File too large", true},
    });
}

TEST(HostileInput, ArchivesAndMetaDocuments)
{
    ExpectRefused({
        {"zip list %s", "Not a regular file", "File too large|not a readable zip archive"},
        {"zip extract %s %o", "Not a regular file", "failed"},
        {"meta backup read %s", "Not a regular file", "loaded: no"},
        {"meta bundle read %s", "Not a regular file", "loaded: no"},
    });
}

TEST(HostileInput, LyingWavSizeIsReadAsTheFramesItHolds)
{
    VaskTest::CScratchDir dir;
    VaskTest::WriteBytes(dir / "lying.wav", LyingWav());
    const SRun run = Tool("wav info " + Quote((dir / "lying.wav").string()));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("frames: 4\n"), std::string::npos) << run.output;
}

}  // namespace
