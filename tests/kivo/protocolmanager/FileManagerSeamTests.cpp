// The file-manager factory seam: nothing without an installed factory, the factory's
// objects with one.
#include <gtest/gtest.h>

#include "kivo/app/Services.h"
#include "tests/support/FakeFileManager.h"
#include "tests/support/SimTestUtil.h"

using namespace Kivo::ProtocolManager;

namespace {

// Keeps the folder and limit it was made with, so the test can read back what the factory was
// given.
class CFakeCache : public IFileCache {
public:
    CFakeCache(wxString folder, int32_t limit) : m_folder(std::move(folder)), m_limit(limit) {}
    wxString GetFolder() const override { return m_folder; }
    int32_t GetCurrentSize() const override { return 0; }
    int32_t GetLimit() const override { return m_limit; }

private:
    wxString m_folder;
    int32_t m_limit;
};

// Notes the addresses it receives. They are for comparison only: the factory owns none of the
// three objects.
class CFactory : public IFileManagerFactory {
public:
    std::unique_ptr<IFileCache> CreateFileCache(const wxString& folder, int32_t limit) override
    {
        return std::make_unique<CFakeCache>(folder, limit);
    }
    std::unique_ptr<IFileManager> CreateFileManager(Tumo::Port::CPortUSBBase& port, const SFileManagerConfig* config,
                                                    IFileCache& cache) override
    {
        m_port = &port;
        m_config = config;
        m_cache = &cache;
        return std::make_unique<PMTest::CFakeFileManager>();
    }
    Tumo::Port::CPortUSBBase* m_port = nullptr;
    const SFileManagerConfig* m_config = nullptr;
    IFileCache* m_cache = nullptr;
};

// Supplies m_port, the port that the file manager is made for.
class FileManagerSeam : public SimTest::CSimTest {};

}  // namespace

TEST_F(FileManagerSeam, TheInstalledFactoryMakesCacheAndFileManagers)
{
    SFileManagerConfig config;
    config.m_cacheLimit = 1024;
    // No factory is installed yet, so the answer is null, which callers have to expect.
    EXPECT_EQ(nullptr, CreateFileCache("", config.m_cacheLimit));

    CFactory factory;
    // Declared after the factory, so the installation ends before the factory is destroyed.
    Kivo::TScopedService<IFileManagerFactory> guard(factory);
    std::unique_ptr<IFileCache> cache = CreateFileCache("/cache", config.m_cacheLimit);
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ("/cache", cache->GetFolder());
    EXPECT_EQ(1024, cache->GetLimit());
    // The file manager refers to the cache by reference; declared later, it is destroyed first.
    std::unique_ptr<IFileManager> fm = CreateFileManager(m_port, &config, *cache);
    ASSERT_NE(nullptr, fm);
    // Compares addresses and not contents: port, config and cache must arrive as the same objects.
    EXPECT_EQ(&m_port, factory.m_port);
    EXPECT_EQ(&config, factory.m_config);
    EXPECT_EQ(cache.get(), factory.m_cache);
}
