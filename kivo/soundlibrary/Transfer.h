#pragma once
// One HTTP(S) transfer into a file: libcurl's easy interface driven through a multi handle,
// so a cancel wakes the wait at once. The body is streamed into a temporary file beside the
// target (the file layer's safe writer), which takes the target's place only after a complete
// 2xx answer; on any failure it is removed and the target is left as it was. Runs on the calling thread; one transfer per context.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <mutex>
#include <string>

#include <wx/string.h>

namespace Kivo::FileSystem {
class COutputFile;
class CSafeWrite;
}

namespace Kivo::SoundLibrary {

// libcurl's process-wide set-up, counted: the first holder initialises, the last cleans up.
class CCurlGlobal {
public:
    CCurlGlobal();
    ~CCurlGlobal();
    CCurlGlobal(const CCurlGlobal&) = delete;
    CCurlGlobal& operator=(const CCurlGlobal&) = delete;

private:
    // The holders in the whole process, as libcurl's set-up is process-wide.
    struct SHolders;
    static SHolders& Holders();
};

// Keeps the connections of finished transfers open, so the next transfer to the same server
// reuses one instead of connecting again. Transfers on several threads may share it.
class CConnectionCache {
public:
    CConnectionCache();
    ~CConnectionCache();
    CConnectionCache(const CConnectionCache&) = delete;
    CConnectionCache& operator=(const CConnectionCache&) = delete;

    void* GetShare() const { return m_share; }
    // libcurl's lock for one kind of shared data.
    std::mutex& LockFor(int data) { return m_locks[static_cast<unsigned>(data) % kLocks]; }

private:
    static constexpr int kLocks = 16;  // above libcurl's lock data kinds
    std::mutex m_locks[kLocks];
    void* m_share = nullptr;
};

// Every option a transfer sets, so the set can be checked without a transfer.
struct STransferOptions {
    std::string url;
    long caCacheTimeout = 604800;  // seconds
    long followLocation = 0;  // redirects are followed by RunTransfer, which checks each one
    long maxRedirects = 5;
    long verifyPeer = 1;
    long verifyHost = 2;
    std::string caInfo;  // empty: the system's store
    long connectTimeout = 30;  // seconds
    long lowSpeedLimit = 1;  // bytes per second ...
    long lowSpeedTime = 60;  // ... for this many seconds aborts
    int64_t maxRecvSpeed = 0;  // bytes per second; 0 no cap
    std::string protocols = "http,https";
    long bufferSize = 256 * 1024;  // bytes received and written at a time, at most
    // Fewer than stallFloor bytes a second over a whole window of stallWindowMs (measured on
    // the clock seam) ends the transfer as stalled; a window of 0 never does.
    int64_t stallFloor = 1024;
    int64_t stallWindowMs = 30000;
};

// Blanks of the address become "%20".
wxString EscapeBlanks(const wxString& url);
// limitKb: the text of SOUND_LIBRARY_DOWNLOAD_LIMIT_KB or null; a whole decimal number n
// caps the receive rate at n x 1000 bytes per second, anything else sets no cap.
STransferOptions MakeTransferOptions(const wxString& url, const wxString& caInfo, const char* limitKb);

// The state of one transfer, filled by the write callback.
struct STransferContext {
    Kivo::FileSystem::CSafeWrite* target = nullptr;  // the temporary file beside the target
    Kivo::FileSystem::COutputFile* file = nullptr;  // opened at the body's first byte
    int64_t total = 0;  // bytes written
    std::function<void(int64_t)> progress;  // called with total after each chunk
    int64_t start = std::numeric_limits<int64_t>::min();  // wall-clock ms; unset at start
    bool writeFailed = false;
    bool tooLarge = false;  // the body grew past its bound
    int64_t failWritesAfter = -1;  // tests: writes past this many bytes fail
};

// Lets another thread wake the transfer's wait, so a cancel takes effect at once.
class CTransferWaker {
public:
    void Wake();
    void Attach(void* multi);
    void Detach();

private:
    std::mutex m_mutex;
    void* m_multi = nullptr;
};

struct STransferHooks {
    // After each written chunk: bytes so far and ms since the transfer started.
    std::function<void(int64_t total, int64_t elapsed)> onChunk;
    // Polled between chunks and while waiting; true ends the transfer as failed.
    std::function<bool()> cancelled;
    // The index's size of the file, 0 when unknown: a body, announced or not, may exceed it
    // by the index's rounding and a margin (kSizeSlack + kSizeMargin) at most, or without it
    // kMaxUnlistedBody; an announced one past that is refused before its first byte. Never a
    // lower bound.
    int64_t indexSize = 0;
    // Any body, announced or not, larger than this is refused; 0 for no bound of its own.
    int64_t maxSize = 0;
    // Checks the complete temporary file before it takes the target's place.
    std::function<bool(const wxString& temporary)> accept;
    int64_t failWritesAfter = -1;
    // Tests and the fuzzer: a connected socket for each connection in place of the network
    // (the address is then never dialled); -1 fails the connection.
    std::function<int()> openSocket;
};

// Results besides libcurl's codes and HTTP statuses.
inline constexpr int32_t kResultWriteError = 23;  // CURLE_WRITE_ERROR
inline constexpr int32_t kResultShortBody = 18;  // CURLE_PARTIAL_FILE
inline constexpr int32_t kResultAborted = 42;  // CURLE_ABORTED_BY_CALLBACK
inline constexpr int32_t kResultRejected = 8;  // CURLE_WEIRD_SERVER_REPLY
inline constexpr int32_t kResultBadName = 3;  // CURLE_URL_MALFORMAT
inline constexpr int32_t kResultTooLarge = 63;  // CURLE_FILESIZE_EXCEEDED
inline constexpr int32_t kResultTooManyRedirects = 47;  // CURLE_TOO_MANY_REDIRECTS
inline constexpr int32_t kResultRedirectRefused = 1;  // CURLE_UNSUPPORTED_PROTOCOL
inline constexpr int32_t kResultStalled = 1000;  // under the rate floor for a whole window
// The file could not be written for the system's reason errno: kResultWriteFailed + errno.
inline constexpr int32_t kResultWriteFailed = 2000;
inline constexpr int32_t WriteFailure(int error)
{
    return error > 0 && error < 1000 ? kResultWriteFailed + error : kResultWriteError;
}
inline constexpr bool IsWriteFailure(int32_t result)
{
    return result == kResultWriteError || (result > kResultWriteFailed && result < kResultWriteFailed + 1000);
}

// The index gives sizes in whole kilobytes, rounded.
inline constexpr int64_t kSizeSlack = 1024;
// Allowed beyond the rounding: a file may change a little before the index does.
inline constexpr int64_t kSizeMargin = 4096;
// A body the index gives no size for is refused past this, announced or not (on the headers
// when announced): a library file, or anything fetched by address alone.
inline constexpr int64_t kMaxUnlistedBody = int64_t(256) << 20;

// Whether a redirect from one absolute address to another may be followed: http or https
// only, and only to the scheme, host and port of the address it leaves (a port left out is
// the scheme's own).
bool IsRedirectAllowed(const std::string& from, const std::string& to);

// The reason behind a RunTransfer result, for a person ("The download stalled", "The server
// answered 404 Not Found", libcurl's own text); empty for 0.
wxString DescribeTransferResult(int32_t result);

// 0 when target now holds the complete body of a 2xx answer; otherwise libcurl's result
// code, or the HTTP status of an answer outside 2xx, or one of the codes above.
// connections: null for a connection of its own, closed at the end. reason: on failure, the
// reason for a person, naming the file that could not be written or the address a refused
// redirect pointed to ("cannot write X: No space left on device").
int32_t RunTransfer(const STransferOptions& options, const wxString& target, const STransferHooks& hooks,
                    CTransferWaker* waker, int64_t startMillis, CConnectionCache* connections = nullptr,
                    wxString* reason = nullptr);

}  // namespace Kivo::SoundLibrary
