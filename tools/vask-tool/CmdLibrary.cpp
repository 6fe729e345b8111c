// "vask-tool library ...": the sound-library engine from outside: a forced index update from
// a given address, one transfer, and the identification of a sound by name or name hash.
// Each run works in a temporary user-data folder of its own.
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kivo/app/UserPrompt.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/soundlibrary/IndexReader.h"
#include "kivo/soundlibrary/IndexTree.h"
#include "kivo/soundlibrary/PostedTasks.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tools/vask-tool/Command.h"
#include "tumo/NameHash.h"

namespace {

using Kivo::SoundLibrary::CSoundLibrary;

// Collects the engine's message boxes instead of showing them.
class CCollectingPrompt : public Kivo::IUserPrompt {
public:
    // Answers wxOK at once, so nobody has to be there to close a box. Only the text is kept, in
    // order of arrival; the caption and style are dropped.
    int MessageBox(const wxString& text, const wxString&, long) override
    {
        texts.push_back(text);
        return wxOK;
    }
    // Both choosers return false and leave the answer object untouched.
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
    std::vector<wxString> texts;
};

// The tool's "GUI thread": tasks wait until RunPosted.
using CTaskList = Kivo::SoundLibrary::CPostedTasks;

// A user-data folder that goes with the object.
class CScratchUserData {
public:
    // mkdtemp creates the folder and writes its unique name over the six X's, which is why the
    // pattern is a writable string. If it fails, m_path stays empty; the destructor and
    // LibraryResolve both test for that.
    CScratchUserData()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vask-library-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CScratchUserData()
    {
        // The form of remove_all that takes an error code reports a failed removal there instead
        // of throwing, since an exception leaving a destructor would end the program. Links are
        // removed as links: the index that LibraryResolve links to stays where it is.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    wxString Path() const { return wxString::FromUTF8(m_path.string()); }
    std::filesystem::path m_path;
};

// Waits until every job queued so far has run.
void WaitIdle(CSoundLibrary& engine)
{
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    Kivo::SoundLibrary::SDownloadJob job;
    // The job refers to locals of this function, which must therefore not return before the job
    // has run. Notifying while the lock is held keeps the waiting thread from returning and
    // destroying the condition variable in the middle of the call.
    job.body = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ran = true;
        done.notify_all();
    };
    engine.Enqueue(job);
    std::unique_lock<std::mutex> lock(mutex);
    // Testing the flag covers a job that finished before the wait began, when the notification has
    // already gone by, and also wake-ups without a cause.
    done.wait(lock, [&] { return ran; });
}

// Nothing the tool does needs an index from the network unless asked.
constexpr const char* kNoEndpoint = "http://127.0.0.1:1/";

using VaskTool::Utf8;

// Lets the engine settle, forces one update, then prints the index, the collected messages and the
// result. Returns 1 when the update failed.
int LibraryIndex(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool library index URL\n");
        return 2;
    }
    // The engine is declared last and so destroyed first, while the folder, task list and prompt
    // it was given still exist. The other two commands keep the same order.
    CScratchUserData folder;
    CTaskList tasks;
    CCollectingPrompt prompt;
    CSoundLibrary engine(folder.Path(), wxString::FromUTF8(args[0]), tasks.Poster(), &prompt);
    // Work queued by the engine's construction is finished first and its messages are thrown away,
    // so the errors printed at the end belong to the forced update.
    WaitIdle(engine);
    tasks.RunPosted();
    prompt.texts.clear();
    engine.RequestIndexUpdate(true);
    WaitIdle(engine);
    // Tasks posted during the update run here, on this thread. The index is fetched only
    // afterwards, so that their effects are in.
    tasks.RunPosted();
    const Kivo::SoundLibrary::SIndexData index = engine.GetIndex();
    for (const auto& library : index.libraries) {
        std::printf("lib \"%s\" type \"%s\"\n", Utf8(library.name).c_str(), Utf8(library.type).c_str());
        for (const auto& bank : library.banks) {
            std::printf("  bank \"%s\" category 0x%08x\n", Utf8(bank.name).c_str(), uint32_t(bank.GetCategory()));
            for (const auto& instrument : bank.instruments)
                for (const auto& item : instrument.items) {
                    std::printf("    item \"%s\" version %s\n", Utf8(item.name).c_str(), Utf8(item.version).c_str());
                    for (const auto& file : item.files)
                        std::printf("      file %s size %lld\n", Utf8(file.url).c_str(), static_cast<long long>(file.size));
                }
        }
    }
    for (const wxString& text : prompt.texts)
        std::printf("error %s\n", Utf8(text).c_str());
    // Checked after the printing, so a failed update still shows the index the engine holds and
    // the messages it raised.
    if (const int32_t result = engine.GetLastIndexResult(); result != 0) {
        std::fprintf(stderr, "vask-tool library index: %s: %s\n", Utf8(engine.GetIndexUrl()).c_str(),
                     Utf8(engine.GetLastIndexReason()).c_str());
        return 1;
    }
    return 0;
}

// Makes one transfer and waits for its result, which is printed to standard output even on
// failure; the reason goes to standard error.
int LibraryGet(const VaskTool::Args& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vask-tool library get URL TARGET\n");
        return 2;
    }
    CScratchUserData folder;
    CTaskList tasks;
    CCollectingPrompt prompt;
    CSoundLibrary engine(folder.Path(), kNoEndpoint, tasks.Poster(), &prompt);
    WaitIdle(engine);
    wxString reason;
    // Download takes the target first and the address second, the reverse of the command line.
    const int32_t result = engine.Download(wxString::FromUTF8(args[1]), wxString::FromUTF8(args[0]), &reason);
    std::printf("result %d\n", result);
    if (result != 0)
        std::fprintf(stderr, "library get: %s: %s\n", args[0].c_str(), Utf8(reason).c_str());
    return result == 0 ? 0 : 1;
}

// Checks the index file, links it into a scratch folder, starts an engine there and asks it for
// the sound. Returns 2 for a wrong argument count and 1 when the index can't be used.
int LibraryResolve(const VaskTool::Args& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: vask-tool library resolve INDEX DEVICE NAME|0xHASH\n");
        return 2;
    }
    // Checked where it is, then read through a link: a folder, pipe, device or oversized
    // file is refused without being opened or copied.
    const wxString index = wxString::FromUTF8(args[0]);
    const auto check = Kivo::FileSystem::CheckInputFile(index, uint64_t(Kivo::SoundLibrary::kMaxIndexBytes));
    if (check.result != Kivo::FileSystem::EInputFile::kOk) {
        std::fprintf(stderr, "cannot read %s: %s\n", args[0].c_str(),
                     Kivo::FileSystem::DescribeInputFile(check, uint64_t(Kivo::SoundLibrary::kMaxIndexBytes))
                         .utf8_string()
                         .c_str());
        return 1;
    }
    if (check.size == 0) {
        std::fprintf(stderr, "cannot read %s: File is empty\n", args[0].c_str());
        return 1;
    }
    // A cut or foreign document would resolve nothing and look like an answer.
    if (!Kivo::SoundLibrary::CIndexReader::IsIndexDocument(index)) {
        std::fprintf(stderr, "cannot read %s: not a complete sound library index (Bad XML format)\n",
                     args[0].c_str());
        return 1;
    }
    CScratchUserData folder;
    std::error_code error;
    // A relative link target is resolved against the folder that holds the link, here the scratch
    // folder, so the path is made absolute first.
    const std::filesystem::path source = std::filesystem::absolute(args[0], error);
    if (!error && !folder.m_path.empty())
        std::filesystem::create_symlink(source, folder.m_path / "ostrel.xml", error);
    // One test for three failures: no scratch folder, no absolute path, or no link. The link has
    // to be in place before the engine is built on the folder.
    if (folder.m_path.empty() || error) {
        std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
        return 1;
    }
    CTaskList tasks;
    CCollectingPrompt prompt;
    CSoundLibrary engine(folder.Path(), kNoEndpoint, tasks.Poster(), &prompt);
    WaitIdle(engine);
    // Text without a leading number gives device 0.
    const int32_t device = int32_t(std::strtol(args[1].c_str(), nullptr, 10));
    wxString name;
    int32_t code = 0;
    // Only a lower-case "0x" marks a hash; anything else is looked up as a name.
    if (args[2].rfind("0x", 0) == 0) {
        // Parsed as unsigned and then turned into the signed type the engine takes, so hashes with
        // the top bit set keep their bits: 0xFFFFFFFF becomes -1.
        const auto hash = int32_t(uint32_t(std::strtoul(args[2].c_str() + 2, nullptr, 16)));
        code = engine.ResolveSoundName(name, hash, device);
    } else {
        code = engine.IdentifySoundByName(name, wxString::FromUTF8(args[2]), device);
    }
    // The code is part of the output, not the exit status: the command returns 0 whichever code
    // comes back.
    std::printf("code %d name \"%s\"\n", code, Utf8(name).c_str());
    return 0;
}

VaskTool::CRegister libraryIndex("library index", "URL", LibraryIndex);
VaskTool::CRegister libraryGet("library get", "URL TARGET", LibraryGet);
VaskTool::CRegister libraryResolve("library resolve", "INDEX DEVICE NAME|0xHASH", LibraryResolve);

}  // namespace
