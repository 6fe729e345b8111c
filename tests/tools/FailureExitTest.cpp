// vask-tool runs that fail as a whole: they exit non-zero, never tell "Success" on the way,
// and leave nothing behind. Writes fail on a path under a regular file, which no user can
// create, so the checks hold when the tests run as root.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

using namespace ToolTest;
namespace fs = std::filesystem;

// A short mono 16-bit WAV tone.
std::vector<unsigned char> ToneWav()
{
    std::vector<unsigned char> b;
    // Appends the low n bytes of v, least significant first, as WAV stores its numbers: put(44100,
    // 4) adds 0x44, 0xAC, 0, 0. Bytes above the n-th are dropped, which the negative samples below
    // count on.
    auto put = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // At 44100 frames a second this is 0.2 seconds, and with two bytes to a mono frame 17640 bytes
    // of samples.
    const uint32_t frames = 8820;
    // This assignment replaces the whole vector, so it has to come before the first put; all later
    // steps append.
    b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own eight-byte chunk head: 36 bytes of remaining header and
    // 17640 of samples give 17676, for a file of 17684 bytes.
    put(36 + frames * 2, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk in order: its length 16, PCM, one channel, the sample rate, 88200 bytes a
    // second (44100 times 2), 2 bytes a frame, 16 bits a sample. The comma operator runs the calls
    // from left to right, so the fields keep that order.
    put(16, 4), put(1, 2), put(1, 2), put(44100, 4), put(88200, 4), put(2, 2), put(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(frames * 2, 4);
    // A sawtooth that repeats after 100 frames, thus 441 Hz, and climbs from -15000 to 14700 in
    // steps of 300. The unsigned subtraction wraps for the lower half, and the two low bytes are
    // then the two's complement sample: i = 0 gives -15000, written as 0x68, 0xC5.
    for (uint32_t i = 0; i < frames; ++i)
        put(uint32_t(int32_t((i % 100) * 300 - 15000)), 2);
    return b;
}

// Builds a folder of good, damaged and unusable inputs for the tests here, next to an output
// folder that starts empty. googletest makes a new fixture for each test, so a file written by one
// test is not seen by the next; the cases looped over inside one test do share both folders.
class FailureExit : public ::testing::Test {
protected:
    // The order matters: the tool encodes tone.wav to tone.raw, wraps that as Tone.vsmp4, and the
    // cut file is then taken from the wrapped one. All of it goes to m_in, since the tests require
    // m_out to hold no regular file.
    void SetUp() override
    {
        VaskTest::WriteBytes(In("tone.wav"), ToneWav());
        // A lookup of blocker/x stops at this regular file with ENOTDIR, which is where the "Not a
        // directory" texts in the cases come from.
        VaskTest::WriteBytes(In("blocker"), {'x'});
        // The name promises a WAV but the content is plain text without a RIFF head, so a command
        // gets past the extension and has to refuse the bytes themselves.
        VaskTest::WriteBytes(In("notes.wav"), {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
        // The bytes come from a formula rather than a random source, so a failure repeats exactly
        // on the next run. The first byte is 0 and the second 0xBB.
        std::vector<unsigned char> noise(5000);
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
        VaskTest::WriteBytes(In("noise.vsmp"), noise);
        // A folder whose files have sound extensions but two bytes of content each, for an import
        // that finds candidates and can use none. It is kept apart from m_in, where the good
        // tone.wav lies.
        fs::create_directory(m_in / "refused");
        VaskTest::WriteBytes(In("refused/a.wav"), {'n', 'o'});
        VaskTest::WriteBytes(In("refused/b.aif"), {'n', 'o'});
        Setup("codec encode --format 4 %i/tone.wav %i/tone.raw");
        Setup("file wrap --tag vsmp --version 400 --name Tone %i/tone.raw %i/Tone.vsmp4");
        Setup("import %i/p.vsmpproj --mode single --start-key 60 %i/tone.wav");
        Setup("program new tovin4 %i/p.vt4p");
        // The damaged copy is cut from a file the tool has just written, so its first 40 bytes are
        // genuine and only the rest is gone. The wrapped file must be at least 40 bytes long for
        // this range to be valid.
        const std::vector<unsigned char> whole = VaskTest::ReadBytes(In("Tone.vsmp4"));
        VaskTest::WriteBytes(In("cut.vsmp4"), std::vector<unsigned char>(whole.begin(), whole.begin() + 40));
        // The text ends in the middle of a tag with two elements still open, so it is not
        // well-formed XML and a parser cannot accept it.
        VaskTest::WriteText(In("cut.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel><libraries><libr");
        // A pipe that nobody writes to: a plain blocking open for reading would wait forever. A
        // command given this path therefore has to look at the file's type before it opens it, or
        // the run ends in the timeout.
        ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0600), 0);
    }

    // Only joins the path and creates nothing, so it serves for files still to be written and for
    // names with a folder, such as "refused/a.wav".
    std::string In(const std::string& name) const { return (m_in / name).string(); }

    // Fills in the folder marks of a command line or a script. The argument is taken by value, so
    // the tables of cases keep their marks and can be printed with them.
    std::string Expand(std::string args) const
    {
        const std::pair<const char*, std::string> marks[] = {{"%i", m_in.Path().string()},
                                                             {"%o", m_out.Path().string()}};
        // Each search starts again at the front and the loop ends when no mark is left, so "%i/a
        // %i/b" takes two rounds. This relies on the scratch paths not containing a mark
        // themselves. The length 2 in the replacement is that of both marks.
        for (const auto& [mark, path] : marks)
            for (size_t at; (at = args.find(mark)) != std::string::npos;)
                args.replace(at, 2, path);
        return args;
    }

    // Runs a tool command that has to succeed for the test to mean anything, and shows its output
    // if it does not.
    void Setup(const std::string& args)
    {
        const SRun run = Tool(Expand(args));
        // A failed ASSERT leaves only this function, and the caller runs on. When the caller is
        // SetUp, googletest sees the fatal failure afterwards and skips the test body.
        ASSERT_EQ(run.exitCode, 0) << args << ": " << run.output;
    }

    VaskTest::CScratchDir m_in;
    // Stays free of regular files until a command under test writes one, which is what makes the
    // "nothing written" checks possible. Inputs and prepared files belong in m_in.
    VaskTest::CScratchDir m_out;
};

TEST_F(FailureExit, NoSuccessBeforeAFailureAndNothingWritten)
{
    // Cases with %o could write and must not; cases with a path under %i/blocker fail at the write
    // itself, after their input was read. The expected texts are parts of the message, chosen to
    // show that the run failed for the intended reason and not for another one.
    struct {
        const char* args;
        const char* says;  // part of the error
    } cases[] = {
        // Imports that bring nothing in.
        {"import %o/p.vsmpproj --mode add --folder %i/none", "result 2 Unable to access dir"},
        {"import %o/p.vsmpproj --mode add --folder %i/refused", "result 5 Format is unknown"},
        {"import %o/p.vsmpproj --mode add %i/notes.wav", "result 5 Format is unknown"},
        {"import %o/p.vsmpproj --mode auto %i/notes.wav %i/refused/a.wav", "result 3 Unable to access file"},
        // Writes that cannot happen after a good read.
        {"import %i/blocker/p.vsmpproj --mode add %i/tone.wav", "Unable to open file"},
        {"codec decode-file %i/Tone.vsmp4 %i/blocker/x", "cannot create"},
        {"codec encode --format 4 %i/tone.wav %i/blocker/x", "cannot write"},
        {"codec decode %i/tone.raw %i/blocker/x.wav", "Not a directory"},
        {"file wrap %i/tone.raw %i/blocker/x", "cannot create"},
        {"program new tovin4 %i/blocker/x", "cannot write"},
        {"program set %i/p.vt4p MultiCom Edt_Com_kAudioRoutingBusOrg 1 %i/blocker/x", "cannot write"},
        {"project roundtrip %i/p.vsmpproj %i/blocker/x.vsmpproj", "Unable to open file"},
        {"render %i/p.vsmpproj 60 %i/blocker/x.wav", "cannot create"},
        {"audio record %i/blocker/x.wav --backend null --in %i/tone.wav", "aborted"},
        {"codec generate %i/p.vsmpproj --out %i/blocker/x", "Unable to open file"},
        {"resources get icons/icon-02-48.png %i/blocker/x.png", "blocker"},
        {"zip create %i/blocker/x.zip %i %i/tone.wav", "Not a directory"},
        {"zip create %o/x.zip %i %i/missing.wav", "No such file or directory"},
        // Inputs that cannot be used.
        {"zip extract %i/notes.wav %o/x", "damaged"},
        {"bundle convert --model 57 --out %o %i/notes.wav", "bundle convert: "},
        {"fm check --model 35 \"Samp Lib\" %i/cut.vsmp4", "cut.vsmp4: "},
        {"library resolve %i/cut.xml 35 Name", "Bad XML format"},
        {"fm folder %i/fifo", "Not a regular file or folder"},
        {"fm folder %i/none", "No such file or directory"},
    };
    // The checks are EXPECTs, so one failing case does not hide those after it; what carries the
    // command and its output because the line number is the same for all of them.
    for (const auto& c : cases) {
        const SRun run = Tool(Expand(c.args));
        const std::string what = std::string(c.args) + ": " + run.output;
        EXPECT_NE(run.exitCode, 0) << what;
        // 124 is the exit status of the timeout. It is non-zero too, so without this check a
        // command that hangs, on the pipe for example, would pass as one that failed properly.
        EXPECT_NE(run.exitCode, 124) << what;
        EXPECT_EQ(run.output.find("Success"), std::string::npos) << what;
        // A sanitizer report normally ends the process with a non-zero status as well, so a memory
        // error could otherwise look like the expected failure.
        EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << what;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << what;
        // m_out is not emptied between cases: a file left by one case makes the later ones fail
        // too, so the first failure reported is the one to look at.
        EXPECT_FALSE(HasRegularFile(m_out.Path())) << what;
    }
}

// The counterpart to the notes.wav case above: the same refused file with the same message, but
// with tone.wav beside it the exit status has to be 0. Together they keep the tool from failing on
// any refusal and from succeeding with nothing imported.
TEST_F(FailureExit, AnImportOfSomethingStillSucceeds)
{
    // One good file beside a refused one is imported and saved; the refusal is its answer.
    const SRun run = Tool(Expand("import %o/p.vsmpproj --mode add %i/notes.wav %i/tone.wav"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("result 5 Format is unknown"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(m_out / "p.vsmpproj")) << run.output;
}

// Every command that can fail does so with a non-zero exit and its reason on the error
// stream: a path that is not there, an input that is damaged, or a write that cannot happen.
TEST_F(FailureExit, EveryCommandTellsWhyItFailed)
{
    // The expected text is mostly the name of the offending file or argument, so a bare "failed"
    // is not enough. The library cases use port 1 of the loopback address, where normally nothing
    // listens, so the connection is refused without leaving the machine.
    const struct {
        const char* args;
        const char* says;  // part of the error stream
    } cases[] = {
        {"file info %i/missing.bin", "missing.bin"},
        {"file wrap %i/missing.raw %o/x", "missing.raw"},
        {"wav info %i/notes.wav", "notes.wav"},
        {"codec encode --format 4 %i/notes.wav %o/x", "notes.wav"},
        {"codec decode %i/notes.wav %o/x.wav", "notes.wav"},
        {"codec decode %i/tone.raw %i/blocker/x.wav", "Not a directory"},
        {"codec decode-file %i/cut.vsmp4 %o/x", "result="},
        {"codec decode-file %i/Tone.vsmp4 %i/blocker/x", "blocker"},
        {"codec peek %i/missing.vsmp", "missing.vsmp"},
        {"codec transcode --target 4 %i/missing.vsmp", "missing.vsmp"},
        {"codec generate %i/missing.vsmpproj --out %o", "missing.vsmpproj"},
        {"codec generate %i/p.vsmpproj --out %i/blocker/x", "blocker"},
        {"resources get icons/none.png %o/x.png", "icons/none.png"},
        {"resources get icons/icon-02-48.png %i/blocker/x.png", "Not a directory"},
        {"audio record %i/blocker/x.wav --backend null --in %i/tone.wav", "Not a directory"},
        {"audio record %o/x.wav --backend null --in %i/notes.wav", "notes.wav"},
        {"audio play %i/missing.vsmpproj 60 --backend null --out %o/x.wav", "missing.vsmpproj"},
        {"audio render-element %i/missing.vsmpproj 60 --rate 44100 %o/x.wav", "missing.vsmpproj"},
        {"bundle convert --model 57 --out %o %i/missing.vm5pbundle", "No such file"},
        {"render %i/missing.vsmpproj 60 %o/x.wav", "missing.vsmpproj"},
        {"project roundtrip %i/missing.vsmpproj %o/x.vsmpproj", "missing.vsmpproj"},
        {"project diff %i/missing.vsmpproj %i/p.vsmpproj", "missing.vsmpproj"},
        {"import detect-keys %i/notes.wav", "notes.wav"},
        {"pitch %i/notes.wav", "notes.wav"},
        {"split %i/notes.wav", "notes.wav"},
        {"graph curve %i/notes.wav --width 10 --height 10", "notes.wav"},
        {"instrument normalize %i/missing.vsmpproj --out %o/x.vsmpproj", "missing.vsmpproj"},
        {"keyboard %i/missing.vsmpproj", "missing.vsmpproj"},
        {"markers %i/missing.vsmpproj 1 --start 10", "missing.vsmpproj"},
        {"apply-loop %i/missing.vsmpproj --variation 1 --seed 1 --out %o/x.vsmpproj", "missing.vsmpproj"},
        {"loop-decay %i/missing.vsmpproj --lo 0 --hi 1 --out %o/x.vsmpproj", "missing.vsmpproj"},
        {"generate %i/missing.vsmpproj", "missing.vsmpproj"},
        {"import-run %i/new.vsmpproj --add %i/notes.wav", "notes.wav"},
        {"program dump %i/notes.wav", "notes.wav"},
        {"program version %i/missing.vt4p", "missing.vt4p"},
        {"program upgrade %i/notes.wav %o/x", "notes.wav"},
        {"program convert %i/notes.wav %o/x.vm6p", "notes.wav"},
        {"program convert-files --model 57 %i/missing.vm5p", "missing.vm5p"},
        {"program new tovin4 %i/blocker/x", "blocker"},
        {"fm set-location %i/missing.vsmp 0 1", "missing.vsmp"},
        {"fm check --model 33 \"Samp Lib\" %i/noise.vsmp", "noise.vsmp: Unknown file stream type: 0"},
        {"fm cache --folder %i/cache add %i/tone.raw", "tone.raw"},
        {"fm cache --folder %i/cache get Tone.vsmp 0 %o/x.vsmp", "Tone.vsmp"},
        {"fm dnd decode zz", "not a hex digit"},
        {"fm run --sim %i/missing.txt", "missing.txt"},
        {"feature run --sim --mask 2 %i/missing.txt", "missing.txt"},
        {"library index http://127.0.0.1:1/", "127.0.0.1"},
        {"library get http://127.0.0.1:1/x.vsmp %o/x.vsmp", "127.0.0.1"},
        {"library resolve %i/cut.xml 35 Name", "Bad XML format"},
        {"zip extract %i/notes.wav %o/x", "damaged"},
        {"zip create %o/x.zip %i %i/missing.wav", "No such file or directory"},
        {"frame decode zz", "hex digits"},
        {"device download %i/missing.vsmp --partition 2 --sim", "missing.vsmp"},
        {"device upload --partition 2 --bank 0 --location 99 %o/x --sim", "Not found"},
        {"device rm --partition 2 --bank 0 --location 99 --sim", "Not found"},
        {"settings show --config %i/fifo", "fifo"},
        // Inputs that are no file: the reason is still told.
        {"names lookup 1 0x1", "no name"},
        {"product 9999 100 1", "no model 9999"},
        {"fm name bogus X", "bogus"},
        {"device connect --sim --sim-protocols 12:x", "12:x"},
        {"device ls --partition 99 --sim", "99"},
        {"audio devices --backend bogus", "bogus"},
        {"keyboard %i/p.vsmpproj --width x", "--width"},
    };
    for (const auto& c : cases) {
        std::string errors;
        // Takes the error stream apart from the normal output, so a reason printed to the wrong
        // stream does not satisfy the search below.
        const SRun run = ToolApart(Expand(c.args), errors);
        const std::string what = std::string(c.args) + ": " + run.output + "\nerrors: " + errors;
        EXPECT_NE(run.exitCode, 0) << what;
        EXPECT_NE(run.exitCode, 124) << what;
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << what;
        // "Unknown error" is what the C library says for an error number it has no text for; a
        // message with it names no real cause.
        EXPECT_EQ(errors.find("Unknown error"), std::string::npos) << what;
        EXPECT_NE(errors.find(c.says), std::string::npos) << what;
        EXPECT_FALSE(HasRegularFile(m_out.Path())) << what;
    }
}

// A script run goes on past a line that fails and ends with exit status 1 when any line
// failed or was refused, naming those lines on the error stream; a run of good lines ends
// with 0. A feature missing from the mask is named with the bit the line needs.
TEST_F(FailureExit, AScriptRunWithAFailedLineEndsWithStatusOne)
{
    const struct {
        const char* name;
        const char* args;  // the script is %i/s.txt
        const char* script;
        int exitCode;
        const char* says;    // part of the output
        const char* errors;  // part of the error stream
    } cases[] = {
        {"backup of an empty instrument", "feature run --sim --mask 2 %i/s.txt", "backup %o/none\ninfo\n", 1,
         "status: Unable to start backup: Internal Error: Nothing to upload.", "failed lines: 1"},
        {"restore of an unknown extension", "feature run --sim --mask 2 %i/s.txt", "restore %i/notes.wav\n", 1,
         "box: Restore: ", "failed lines: 1"},
        {"feature not in the mask", "feature run --sim --mask 0 %i/s.txt", "info\nbackup %o/none\n", 1,
         "answer 18\nbackup: needs bit 2 of the mask (--mask 2)", "failed lines: 2"},
        {"damaged file", "feature run --sim --sim-model 46 --mask 0 %i/s.txt", "download 5 %i/flipped.vsmp4\ninfo\n",
         1, "download: answer 8 (File has invalid checksum): Unable to download flipped.vsmp4: Checksum error "
            "(File seems broken)", "failed lines: 1"},
        {"good lines", "feature run --sim --sim-model 46 --mask 0 %i/s.txt", "download 5 %i/Tone.vsmp4\n", 0,
         "\"Tone\"", ""},
        {"fm run: damaged file", "fm run --sim --sim-model 46 %i/s.txt",
         "info\ndownload 5 %i/flipped.vsmp4\ndownload 5 %i/cut.vsmp4\ninfo\n", 1,
         "Unable to download flipped.vsmp4: Checksum error (File seems broken)", "failed lines: 2, 3"},
        {"fm run: good lines", "fm run --sim --sim-model 46 %i/s.txt", "download 5 %i/Tone.vsmp4\n", 0, "\"Tone\"",
         ""},
    };
    std::vector<unsigned char> flipped = VaskTest::ReadBytes(In("Tone.vsmp4"));
    // XOR with a non-zero value changes the byte whatever it was, 0x00 to 0x5A for instance, and
    // leaves the length alone. The file thus differs from the good one in a single byte, which a
    // check of the size would not notice.
    flipped[flipped.size() / 2] ^= 0x5A;
    VaskTest::WriteBytes(In("flipped.vsmp4"), flipped);
    for (const auto& c : cases) {
        // The same script file is overwritten for each case. The script needs its own Expand
        // because the marks inside it are read by the tool from the file and not from the command
        // line.
        VaskTest::WriteText(In("s.txt"), Expand(c.script));
        std::string errors;
        const SRun run = ToolApart(Expand(c.args), errors);
        const std::string what = std::string(c.name) + ": " + run.output + "\nerrors: " + errors;
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << what;
        EXPECT_NE(errors.find(c.errors), std::string::npos) << what;
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << what;
        // The run went on to its end.
        EXPECT_NE(run.output.find("> final"), std::string::npos) << what;
        // Holds for the backup scripts too, which name a target in m_out: a backup that is refused
        // or has nothing to upload may not leave a started file there.
        EXPECT_FALSE(HasRegularFile(m_out.Path())) << what;
    }
}

// A redirect away from the library's address, of a file or of the index itself: both runs
// name where it pointed and why it was not followed, never libcurl's "Unsupported protocol".
TEST_F(FailureExit, ARefusedRedirectIsToldWithWhereItPointed)
{
    VaskTest::CLocalHttpServer server;
    // Uses the running server's own port, so the server has to be up before this line. The same
    // target is used for both routes and again in the expected message.
    const std::string away = "http://localhost:" + std::to_string(server.Port()) + "/0";
    server.SetRoute("/f.bin", VaskTest::Answer(302, "", {"Location: " + away}));
    server.SetRoute("/index.xml", VaskTest::Answer(302, "", {"Location: " + away}));
    // Includes the full target, so the message has to repeat the address from the Location header
    // and not the one that was asked for.
    const std::string says = "Redirect to " + away + " refused: it leaves the library's address";
    // The two ways into the library that can meet a redirect: fetching a file, which names an
    // output path, and reading the index, which does not.
    for (const std::string& args : {"library get " + server.Url("/f.bin") + " %o/f.bin",
                                   "library index " + server.Url("/index.xml")}) {
        std::string errors;
        const SRun run = ToolApart(Expand(args), errors);
        const std::string what = args + ": " + run.output + "\nerrors: " + errors;
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_NE(errors.find(says), std::string::npos) << what;
        EXPECT_EQ(errors.find("Unsupported protocol"), std::string::npos) << what;
        EXPECT_FALSE(HasRegularFile(m_out.Path())) << what;
    }
}

// "View Log" when the report cannot be written: a box says so with the file and the
// system's reason, and the run fails; so does a kept copy (--report) that cannot be written.
TEST_F(FailureExit, AReportThatCannotBeWrittenIsToldWithItsReason)
{
    // Done before any CWriteFault exists, so the writes of this preparation neither fail nor count
    // towards nth.
    Setup("program new merko5 %i/m5.vm5p --version 1.01");
    const std::string convert = "program convert-files --model 57 --summary view-log ";
    // The second write is the report whether or not a copy is asked for; the third exists only
    // with --report. The doubled backslashes in the first text match a literal \n in the output,
    // where the box's line breaks are printed escaped.
    const struct {
        int nth;           // the failing write: the program, the report, the kept copy
        std::string args;  // --report is left out when the copy is not asked for
        const char* says;
    } cases[] = {
        {2, convert + "%i/m5.vm5p",
         "caption=Program Converter\ntext=The conversion report could not be written.\\n\\ncannot write "},
        {2, convert + "--report %o/r.html %i/m5.vm5p", "no report written to "},
        {3, convert + "--report %o/r.html %i/m5.vm5p", "r.html: cannot write "},
    };
    for (const auto& c : cases) {
        SRun run;
        {
            // The block limits the fault to this one run, and it is gone before the checks. run is
            // declared outside so that its result outlives the block, and each case starts with a
            // new fault object.
            CWriteFault fault("write", c.nth);
            run = Tool(Expand(c.args));
        }
        const std::string what = c.args + ": " + run.output;
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << what;
        // The system's text for ENOSPC: the reason of the failed write has to reach the user, and
        // not just the news that something was not written.
        EXPECT_NE(run.output.find("No space left on device"), std::string::npos) << what;
        EXPECT_FALSE(HasRegularFile(m_out.Path())) << what;
    }
    // The report named by the box is the one that could not be written.
    SRun run;
    {
        CWriteFault fault("write", 2);
        run = Tool(Expand(convert + "%i/m5.vm5p"));
    }
    // Only the end of the path is compared, as the folder is not given on the command line. The
    // newline at the end makes sure that the reason closes its line.
    EXPECT_NE(run.output.find("/Conversion-Report.html: No space left on device\n"), std::string::npos)
        << run.output;
    // With no report written there is nothing to show, so the output may not tell of anything
    // being opened.
    EXPECT_EQ(run.output.find("opened="), std::string::npos) << run.output;
}

}  // namespace
