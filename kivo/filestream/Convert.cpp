#include "kivo/filestream/Convert.h"

#include <atomic>

namespace Kivo::FileStream {

namespace {

class CNoConvert final : public IConvert {
public:
    int32_t Convert(const CTag&, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) override
    {
        return 1;
    }
};

std::atomic<TCurrentConverterProvider> g_provider{nullptr};

}  // namespace

IConvert* IConvert::GetDefault()
{
    static CNoConvert instance;
    return &instance;
}

void SetCurrentConverterProvider(TCurrentConverterProvider provider)
{
    g_provider.store(provider);
}

TCurrentConverterProvider GetCurrentConverterProvider()
{
    return g_provider.load();
}

IConvert* GetCurrentConverter()
{
    if (const TCurrentConverterProvider provider = g_provider.load()) {
        if (IConvert* conv = provider())
            return conv;
    }
    return IConvert::GetDefault();
}

}  // namespace Kivo::FileStream
