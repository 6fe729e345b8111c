/*
 * Lets conversion tests drive a transcode helper without a real codec. The model object installs a
 * current product and a global peek, writes small files into a scratch folder and sets which
 * extensions the sample partition accepts. The job maker's factory goes to the helper, which then
 * receives fake jobs that record their settings and sources and make up output paths. A test calls
 * Finish on a job to send a result code to its listener, then reads a separate flag to learn
 * whether the helper deleted that job.
 */
#pragma once
// The conversion tests' instrument: a model whose sample partition takes version 4 only and
// converts version 2 and 3 files it can peek, a scripted prompt, and transcode jobs the test
// finishes by hand.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptedPrompt.h"
#include "kivo/app/AppIdentity.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/util/TranscodeHelper.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/Services.h"
#include "tests/support/TestSupport.h"

namespace FmUtilTest {

// Every file reads as a sample file of the version its extension names.
class CExtensionPeek : public Kivo::Product::ISampleFilePeek {
public:
    bool Peek(const wxString& path, Kivo::Product::SSampleFilePeek& out) override
    {
        // A name with neither ending counts as version 2, so "Brass.vsmp" gives 2, and so does a
        // name with no extension. No file is opened, and none is refused.
        out.m_format = path.EndsWith(".vsmp4") ? 4 : path.EndsWith(".vsmp3") ? 3 : 2;
        return true;
    }
};

// A job that starts with a set code and finishes when the test says so.
class CFakeTranscodeJob : public Kivo::FileManager::Util::ITranscodeJob {
public:
    int32_t Start() override { return m_startCode; }
    std::vector<wxString> GetOutputFiles() const override { return m_outputs; }
    wxString StatusText(int32_t code) const override { return wxString::Format("status %d", code); }
    // The listener is called directly, and the helper may delete this job during that call, so
    // nothing here may touch a member afterwards.
    void Finish(int32_t code) { m_listener->OnTranscodeFinished(code, {}); }

    Kivo::Transcode::ITranscode* m_listener = nullptr;
    Kivo::Transcode::STranscodeSettings m_settings;
    std::vector<wxString> m_sources;
    std::vector<wxString> m_outputs;
    int32_t m_startCode = 0;
    bool* m_destroyed = nullptr;
    ~CFakeTranscodeJob() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
};

// Made jobs stay reachable through m_jobs until the helper deletes them; m_alive tells which.
class CFakeJobs {
public:
    Kivo::FileManager::Util::TTranscodeJobFactory Factory()
    {
        // The lambda captures this, so the CFakeJobs object must outlive every helper that holds
        // the factory.
        return [this](Kivo::Transcode::ITranscode* listener, const Kivo::Transcode::STranscodeSettings& settings,
                      const std::vector<wxString>& sources) -> std::unique_ptr<Kivo::FileManager::Util::ITranscodeJob> {
            auto job = std::make_unique<CFakeTranscodeJob>();
            job->m_listener = listener;
            job->m_settings = settings;
            job->m_sources = sources;
            // "/tmp/x/Strings.vsmp3" becomes "/converted/Strings.vsmp4". The path is only a name
            // for the test to compare; no file is written there.
            for (const wxString& source : sources)
                job->m_outputs.push_back("/converted/" + source.AfterLast('/').BeforeLast('.') + ".vsmp4");
            job->m_startCode = m_startCode;
            // Each flag has its own heap allocation, so the job's pointer to it stays valid when
            // the vector grows and after the job is gone.
            m_destroyed.push_back(std::make_unique<bool>(false));
            job->m_destroyed = m_destroyed.back().get();
            m_jobs.push_back(job.get());
            return job;
        };
    }
    bool Alive(size_t index) const { return !*m_destroyed.at(index); }
    // The pointer dangles once the helper has deleted the job; check Alive first if that may have
    // happened.
    CFakeTranscodeJob& At(size_t index) { return *m_jobs.at(index); }

    std::vector<CFakeTranscodeJob*> m_jobs;
    std::vector<std::unique_ptr<bool>> m_destroyed;
    int32_t m_startCode = 0;
};

class CConversionModel {
public:
    static constexpr int32_t kModelUlvar2 = 56;

    CConversionModel()
    {
        Kivo::Product::SCaps caps;
        caps.m_modelId = kModelUlvar2;
        caps.m_osVersion = Kivo::Product::kOpenVersion;
        caps.m_build = Kivo::Product::kOpenVersion;
        m_factory.SetCurrentProduct(caps);
        Kivo::Product::SetSampleFilePeek(&m_peek);
    }
    // Runs before the members are destroyed, so the global peek pointer is cleared while m_peek
    // still exists.
    ~CConversionModel() { Kivo::Product::SetSampleFilePeek(nullptr); }

    Kivo::Product::SPartition& SampLib() { return *Kivo::Product::GetCurrentProduct()->GetPartition("Samp Lib"); }
    // The sample partition takes exactly these extensions.
    void Accept(const std::vector<const Kivo::FileStream::SFileSpecLabel*>& labels)
    {
        // The old specs go first, so an empty list leaves the partition with no accepted extension
        // at all.
        SampLib().m_fileSpecs.Clear();
        for (const Kivo::FileStream::SFileSpecLabel* label : labels)
            SampLib().m_fileSpecs.Add(Kivo::Product::MakeFileSpec(*label));
    }

    wxString File(const std::string& name)
    {
        const std::filesystem::path path = m_dir / name;
        VaskTest::WriteText(path, "sample bytes");
        return wxString::FromUTF8(path.string());
    }
    Kivo::FileManager::CLocalFileCollection Files(std::initializer_list<std::string> names)
    {
        Kivo::FileManager::CLocalFileCollection files;
        for (const std::string& name : names)
            files.Add(File(name));
        return files;
    }

    VaskTest::CScratchDir m_dir;
    VaskTest::CScopedPrompt m_prompt;

private:
    Kivo::Product::CProductFactory m_factory;
    // Declared after m_factory so that it is destroyed first and the service never outlasts the
    // factory it refers to.
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_guard{m_factory};
    CExtensionPeek m_peek;
};

inline std::vector<wxString> PathsOf(const Kivo::FileManager::CLocalFileCollection& files)
{
    wxArrayString paths;
    files.GetPaths(paths);
    return std::vector<wxString>(paths.begin(), paths.end());
}

}  // namespace FmUtilTest
