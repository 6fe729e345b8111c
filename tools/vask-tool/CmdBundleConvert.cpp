// bundle convert: a program bundle into the target model's bundle, from outside.
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <stdlib.h>

#include "kivo/app/AppExit.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/soundlibrary/PostedTasks.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "programs/convert/frontend/LibrarySoundIdentifier.h"
#include "programs/convert/ResultCodes.h"
#include "programs/convert/frontend/ProgramConverter.h"
#include "tools/vask-tool/Command.h"

namespace {

using Kivo::SoundLibrary::CSoundLibrary;

// Message boxes go to standard error.
class CQuietPrompt : public Kivo::IUserPrompt {
public:
    // Returns at once with wxOK, so a run without a user never blocks on a question.
    int MessageBox(const wxString& text, const wxString&, long) override
    {
        std::fprintf(stderr, "%s\n", text.utf8_string().c_str());
        return wxOK;
    }
    // Both choosers answer false and leave the result untouched, as if the user had cancelled.
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
};

// The library's user-data folder for this run only.
class CScratchFolder {
public:
    CScratchFolder()
    {
        // mkdtemp overwrites the X characters in place, which is why it gets the string's own
        // buffer. If it fails, m_path stays empty and the destructor removes nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "vask-bundle-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CScratchFolder()
    {
        // With an error code, a folder that cannot be removed does not make the destructor throw.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    std::filesystem::path m_path;
};

// Queues a marker job and blocks until it has run. This relies on the engine taking its jobs in
// order, so that everything queued earlier is done by then. The job captures locals by reference,
// which holds only because the function does not return before the job has set the flag.
void WaitForEngineIdle(CSoundLibrary& engine)
{
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    Kivo::SoundLibrary::SDownloadJob job;
    job.body = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ran = true;
        // Notified with the mutex held, so the waiter cannot return and destroy the condition
        // variable during the call.
        done.notify_all();
    };
    engine.Enqueue(job);
    std::unique_lock<std::mutex> lock(mutex);
    // The flag covers a job that ran before the wait began, as well as spurious wake-ups.
    done.wait(lock, [&] { return ran; });
}

// Copies source over target through the safe writer; error gets the reason on failure.
bool CopyFileSafely(const wxString& source, const wxString& target, wxString& error)
{
    std::FILE* in = std::fopen(source.fn_str(), "rb");
    if (!in) {
        error = "cannot read " + source + ": " + Kivo::FileSystem::SystemErrorText(errno);
        return false;
    }
    Kivo::FileSystem::CSafeWrite out(target);
    bool ok = out.IsOk();
    std::vector<char> buffer(1 << 16);
    while (ok) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n == 0)
            break;
        ok = out.Write(buffer.data(), n);
    }
    // fread returns 0 both at the end and on an error, so the stream is asked which it was, and
    // this must happen before it is closed.
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    // Returning without Commit keeps a partly read source from replacing the target. The message
    // uses the fixed EIO text, since errno may have changed since the read.
    if (ok && readFailed) {
        error = "cannot read " + source + ": " + Kivo::FileSystem::SystemErrorText(EIO);
        return false;
    }
    // Falling through means that opening, writing or committing the target failed, so the reason
    // comes from the writer.
    if (ok && out.Commit())
        return true;
    error = out.GetErrorText();
    return false;
}

int BundleConvertUsage()
{
    std::fprintf(stderr, "usage: vask-tool bundle convert --model ID [--library URL] [--out DIR] IN\n");
    return 2;
}

int BundleConvert(const VaskTool::Args& args)
{
    // -1 marks a missing option; model 0 is accepted.
    long model = -1;
    std::string library = "http://127.0.0.1:1/";  // no index unless asked
    std::string outDir;
    std::string input;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--model" && hasValue)
            model = std::strtol(args[++i].c_str(), nullptr, 10);
        else if (a == "--library" && hasValue)
            library = args[++i];
        else if (a == "--out" && hasValue)
            outDir = args[++i];
        else if (a.rfind("--", 0) == 0 || !input.empty())
            return BundleConvertUsage();
        else
            input = a;
    }
    if (model < 0 || input.empty())
        return BundleConvertUsage();

    // The declaration order counts: the engine is given the folder, the task poster and the
    // prompt, so it is declared after them and destroyed before them.
    CQuietPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard(prompt);
    CScratchFolder userData;
    Kivo::SoundLibrary::CPostedTasks tasks;
    CSoundLibrary engine(wxString::FromUTF8(userData.m_path.string()), wxString::FromUTF8(library), tasks.Poster(),
                         &prompt);
    // Two rounds: the first lets the jobs queued at construction finish, the second does the same
    // for the index update. After each wait, RunPosted carries out on this thread what was posted
    // meanwhile, which nothing else here would do. The library is installed as a service only
    // after both.
    WaitForEngineIdle(engine);
    tasks.RunPosted();
    engine.RequestIndexUpdate(true);
    WaitForEngineIdle(engine);
    tasks.RunPosted();
    Kivo::TScopedService<CSoundLibrary> libraryGuard(engine);
    Programs::programConverter::CLibrarySoundIdentifier identifier(&engine);
    // This registers a pointer to a local object, so it is cleared again right after the
    // conversion.
    Programs::SetSoundIdentifier(&identifier);

    Programs::programConverter::CProgramConverter::SetYieldHook([] {});
    Programs::programConverter::CProgramConverter converter;
    Kivo::FileManager::CLocalFileCollection outputs;
    const int code = converter.ConvertBundle(int(model), Kivo::FileManager::CLocalFile::Create(wxString::FromUTF8(input)),
                                             outputs);
    Programs::SetSoundIdentifier(nullptr);
    std::printf("code=%d\n", code);
    // Codes 0 and 1 count as success; 2 and above give exit status 1.
    int status = code <= 1 ? 0 : 1;
    if (status != 0) {
        // The step that failed names its reason; a program's failure is told by its code.
        const wxString step = converter.GetBundleFailure();
        std::fprintf(stderr, "bundle convert: %s: %s\n", input.c_str(),
                     step.empty() ? Programs::ConversionResultText(code).c_str() : step.utf8_string().c_str());
    }
    // Checked apart from the status, because a failed conversion may still have left an output.
    if (outputs.Size() > 0) {
        std::string path = outputs.At(0)->GetFullPath().utf8_string();
        // The new bundle's folder goes at exit; --out keeps a copy, which replaces an
        // earlier file of its name only when complete.
        if (!outDir.empty()) {
            const std::filesystem::path kept = std::filesystem::path(outDir) / std::filesystem::path(path).filename();
            wxString error;
            if (!CopyFileSafely(wxString::FromUTF8(path), wxString::FromUTF8(kept.string()), error)) {
                std::fprintf(stderr, "bundle convert: %s\n", error.utf8_str().data());
                status = 1;
            } else {
                path = kept.string();
            }
        }
        // With --out the line appears only if conversion and copy both succeeded. Without it, any
        // output is named, even when the status is 1.
        if (status == 0 || outDir.empty())
            std::printf("bundle=%s\n", path.c_str());
    }
    // Runs after the copy, and while the engine and the scratch folder still exist.
    Kivo::CAppExit::RunAll();
    return status;
}

const VaskTool::CRegister bundleConvert("bundle convert", "--model ID [--library URL] [--out DIR] IN",
                                          BundleConvert);

}  // namespace
