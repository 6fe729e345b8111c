#pragma once
// Receive rate and the queued totals, from which the share of the remaining work that is
// downloading (rather than sending to the instrument) is estimated. Not locked itself: the
// engine guards it with its lock.

#include <cstdint>

namespace Kivo::SoundLibrary {

struct SDownloadStatistics {
    // Assumed rate of sending to the instrument, bytes per second.
    static constexpr int64_t kInstrumentRate = 300000;

    int64_t bytes = 0;  // received, summed over transfers
    int64_t milliseconds = 0;  // spent receiving, summed likewise
    int64_t byteBase = 0;  // current transfer's total at the previous chunk
    int64_t timeBase = 0;  // current transfer's elapsed ms at the previous chunk
    int64_t queuedBytes = 0;
    int64_t queuedInstrumentBytes = 0;
    double downloadShare = 0.0;

    void AddQueued(int64_t size, int32_t forInstrument)
    {
        if (size <= 0)
            return;
        queuedBytes += size;
        if (forInstrument == 1)
            queuedInstrumentBytes += size;
    }
    // Adds exactly the bytes and the time since the previous chunk of the same transfer.
    void Accumulate(int64_t total, int64_t elapsed)
    {
        bytes += total - byteBase;
        milliseconds += elapsed - timeBase;
        byteBase = total;
        timeBase = elapsed;
    }
    void StartTransfer() { byteBase = timeBase = 0; }
    // Bytes per second; 0 before any time was measured.
    int64_t GetRate() const { return milliseconds > 0 ? bytes * 1000 / milliseconds : 0; }
    // download seconds / (instrument seconds + download seconds); 0 (the stored share kept)
    // while nothing is queued or no rate is known.
    double ComputeDownloadShare()
    {
        const int64_t rate = GetRate();
        if (queuedBytes == 0 || rate == 0)
            return 0.0;
        const int64_t downloadSeconds = queuedBytes / rate;
        const int64_t instrumentSeconds = queuedInstrumentBytes / kInstrumentRate;
        if (downloadSeconds + instrumentSeconds == 0)
            return 0.0;
        downloadShare = double(downloadSeconds) / double(instrumentSeconds + downloadSeconds);
        return downloadShare;
    }
    double GetDownloadShare() const { return downloadShare; }
    void Reset()
    {
        queuedBytes = 0;
        queuedInstrumentBytes = 0;
        downloadShare = 0.0;
    }
};

}  // namespace Kivo::SoundLibrary
