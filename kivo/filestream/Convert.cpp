/*
 * Picks the converter for bank and location numbers. The installed provider is asked on every
 * call; with no provider, or a null answer, one shared fallback object serves instead.
 */
#include "kivo/filestream/Convert.h"

#include "kivo/app/Services.h"

namespace Kivo::FileStream {

namespace {

class CNoConvert final : public IConvert {
public:
    int32_t Convert(const CTag&, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) override
    {
        // Nonzero tells the caller that nothing was converted; both outputs stay unwritten.
        return 1;
    }
};

}  // namespace

IConvert* IConvert::GetDefault()
{
    static CNoConvert instance;
    return &instance;
}

void SetCurrentConverterProvider(TCurrentConverterProvider provider)
{
    Kivo::TService<IConvert*()>::Install(provider);
}

TCurrentConverterProvider GetCurrentConverterProvider()
{
    return Kivo::TService<IConvert*()>::Get();
}

IConvert* GetCurrentConverter()
{
    if (const TCurrentConverterProvider provider = GetCurrentConverterProvider()) {
        if (IConvert* conv = provider())
            return conv;
    }
    return IConvert::GetDefault();
}

}  // namespace Kivo::FileStream
