/*
 * Fetches one address into a target file through libcurl, whose functions are looked up at run
 * time. RunTransfer makes a temporary file through the safe writer, hands one SRunState to
 * libcurl's callbacks, and performs the request hop by hop until an answer that is no followed
 * redirect arrives. The callbacks write the body and note why they stopped it; CheckAnswer then
 * turns those notes, libcurl's code and the HTTP status into a single number, 0 meaning success.
 * The target is committed only after the output closed well, no cancel was seen and the caller's
 * check accepted the temporary file. The waker and the connection cache are optional helpers that
 * may serve several transfers.
 */
#include "kivo/soundlibrary/Transfer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <type_traits>

#include <dlfcn.h>

#include <curl/curl.h>

#include "kivo/app/Clock.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/OutputFile.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::SoundLibrary {

namespace {

// libcurl, loaded on first use rather than linked: its chain of libraries (TLS, Kerberos,
// LDAP, ...) would otherwise be loaded at the start of every command, network or not.
struct SCurl {
    // True only when every entry below was found; a single missing symbol makes the whole library
    // count as absent.
    bool loaded = false;
// The pointer types come from curl's own header, so signatures cannot drift. This list and the one
// in the constructor must name the same entries: one declared here but not taken there would stay
// null while loaded is true.
#define VASK_CURL_ENTRY(name) decltype(&::curl_##name) name = nullptr;
    VASK_CURL_ENTRY(easy_cleanup)
    VASK_CURL_ENTRY(easy_getinfo)
    VASK_CURL_ENTRY(easy_init)
    VASK_CURL_ENTRY(easy_setopt)
    VASK_CURL_ENTRY(easy_strerror)
    VASK_CURL_ENTRY(free)
    VASK_CURL_ENTRY(global_cleanup)
    VASK_CURL_ENTRY(global_init)
    VASK_CURL_ENTRY(multi_add_handle)
    VASK_CURL_ENTRY(multi_cleanup)
    VASK_CURL_ENTRY(multi_info_read)
    VASK_CURL_ENTRY(multi_init)
    VASK_CURL_ENTRY(multi_perform)
    VASK_CURL_ENTRY(multi_poll)
    VASK_CURL_ENTRY(multi_remove_handle)
    VASK_CURL_ENTRY(multi_wakeup)
    VASK_CURL_ENTRY(share_cleanup)
    VASK_CURL_ENTRY(share_init)
    VASK_CURL_ENTRY(share_setopt)
    VASK_CURL_ENTRY(url_cleanup)
    VASK_CURL_ENTRY(url_get)
    VASK_CURL_ENTRY(url_set)
    VASK_CURL_ENTRY(url)
#undef VASK_CURL_ENTRY

    SCurl()
    {
        // Never closed: libcurl stays loaded for the life of the process.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        // Leaves loaded false and every entry null, which CurlLoaded() reports to the callers.
        if (!library)
            return;
        bool all = true;
        // A missing symbol clears the flag but does not stop the lookups, so each entry is either
        // a valid address or null.
        const auto take = [&](auto& entry, const char* symbol) {
            void* address = dlsym(library, symbol);
            all = all && address;
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
        };
#define VASK_CURL_TAKE(name) take(name, "curl_" #name);
        VASK_CURL_TAKE(easy_cleanup)
        VASK_CURL_TAKE(easy_getinfo)
        VASK_CURL_TAKE(easy_init)
        VASK_CURL_TAKE(easy_setopt)
        VASK_CURL_TAKE(easy_strerror)
        VASK_CURL_TAKE(free)
        VASK_CURL_TAKE(global_cleanup)
        VASK_CURL_TAKE(global_init)
        VASK_CURL_TAKE(multi_add_handle)
        VASK_CURL_TAKE(multi_cleanup)
        VASK_CURL_TAKE(multi_info_read)
        VASK_CURL_TAKE(multi_init)
        VASK_CURL_TAKE(multi_perform)
        VASK_CURL_TAKE(multi_poll)
        VASK_CURL_TAKE(multi_remove_handle)
        VASK_CURL_TAKE(multi_wakeup)
        VASK_CURL_TAKE(share_cleanup)
        VASK_CURL_TAKE(share_init)
        VASK_CURL_TAKE(share_setopt)
        VASK_CURL_TAKE(url_cleanup)
        VASK_CURL_TAKE(url_get)
        VASK_CURL_TAKE(url_set)
        VASK_CURL_TAKE(url)
#undef VASK_CURL_TAKE
        loaded = all;
    }
};

// Every caller checks CurlLoaded() first (a transfer, the connection cache, an address parse);
// the entries are only called once it said yes.
const SCurl& Curl()
{
    // Built once, by whichever thread comes first, with the others waiting. A failed load is
    // therefore final for the process and not tried again.
    static const SCurl curl;
    return curl;
}

bool CurlLoaded()
{
    return Curl().loaded;
}

// What the callbacks share during one RunTransfer. It lives on that function's stack and spans all
// redirect hops, so the byte total and the stall window carry over from one hop to the next.
struct SRunState {
    STransferContext context;
    const STransferHooks* hooks = nullptr;
    const STransferOptions* options = nullptr;
    CURL* easy = nullptr;
    int64_t windowStart = -1;  // ms on the clock seam; -1 before the first look
    int64_t windowBytes = 0;   // total written when the window began
    bool stalled = false;
    std::string refusedRedirect;  // where a refused redirect pointed
};

// The most any answer may carry whatever it announces: the caller's bound, and the index's
// size with its rounding and margin, or without an index size the ceiling of unlisted bodies.
int64_t FixedBound(const STransferHooks& hooks)
{
    // The caller's bound can only lower the result: with a listed bound of 5000, a maxSize of 1000
    // gives 1000, while a maxSize of 0 or 9000 leaves 5000.
    const int64_t listed = hooks.indexSize > 0 ? hooks.indexSize + kSizeSlack + kSizeMargin : kMaxUnlistedBody;
    return hooks.maxSize > 0 ? std::min(hooks.maxSize, listed) : listed;
}

// True once a whole window passed with fewer bytes than the floor allows.
bool CheckStall(SRunState& state)
{
    const STransferOptions& o = *state.options;
    // A zero or negative window or floor switches the stall check off.
    if (o.stallWindowMs <= 0 || o.stallFloor <= 0)
        return false;
    const int64_t now = Kivo::GetClock().MonotonicMillis();
    // The first look only opens the window, since there is nothing to compare with yet.
    if (state.windowStart < 0) {
        state.windowStart = now;
        state.windowBytes = state.context.total;
        return false;
    }
    const int64_t elapsed = now - state.windowStart;
    if (elapsed < o.stallWindowMs)
        return false;
    const int64_t received = state.context.total - state.windowBytes;
    // Compares bytes per second without dividing. With a floor of 100 and 20000 ms elapsed the
    // right side is 2000000: 1999 bytes give 1999000 and stall, 2000 bytes just pass.
    if (received * 1000 < o.stallFloor * elapsed) {
        state.stalled = true;
        return true;
    }
    // Windows follow one another instead of sliding, so a fast start cannot excuse a later
    // standstill for longer than the window it fell in.
    state.windowStart = now;
    state.windowBytes = state.context.total;
    return false;
}

// Used both to drop a redirect's body and to decide on the next hop; the two must agree, or a
// redirect page would end up in the file.
bool IsRedirectStatus(long code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Called by libcurl for each piece of a body. Returning anything but the piece's size ends the
// transfer with libcurl's general write error, so the flags set here tell CheckAnswer the actual
// cause.
size_t WriteCallback(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<SRunState*>(user);
    STransferContext& ctx = state->context;
    const size_t n = size * count;
    if (state->hooks->cancelled && state->hooks->cancelled())
        return 0;
    long code = 0;
    Curl().easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &code);
    // The body of a redirect is not the file.
    if (IsRedirectStatus(code))
        return n;
    // Also catches bodies that announced no length, which the header check in ApplyOptions cannot
    // refuse. It runs before the write, so the file never grows past the bound; reaching it
    // exactly is allowed.
    if (ctx.total + int64_t(n) > FixedBound(*state->hooks)) {
        ctx.tooLarge = true;
        return 0;
    }
    // With a limit of 1000 and 900 bytes written, a piece of 100 still passes and one of 101
    // fails. A negative limit turns this off.
    if (ctx.failWritesAfter >= 0 && ctx.total + int64_t(n) > ctx.failWritesAfter) {
        ctx.writeFailed = true;
        return 0;
    }
    if (n != 0 && !ctx.file)
        ctx.file = &ctx.target->Output();
    if (n != 0 && !ctx.file->Write(data, n)) {
        ctx.writeFailed = true;
        return 0;  // a short write ends the transfer with a write error
    }
    // Counted only after the write succeeded; redirect bodies are not counted, so the total is the
    // size of the file alone.
    ctx.total += int64_t(n);
    if (ctx.progress)
        ctx.progress(ctx.total);
    return n;
}

// libcurl calls this even while no data arrives, which is why the stall check sits here and not in
// the write callback. A nonzero return aborts the transfer.
int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* state = static_cast<SRunState*>(user);
    if (state->hooks->cancelled && state->hooks->cancelled())
        return 1;
    return CheckStall(*state) ? 1 : 0;
}

// Installed only when the hook is set, so it is called without a test. A negative descriptor tells
// libcurl that no socket could be had.
curl_socket_t OpenSocketCallback(void* user, curlsocktype, curl_sockaddr*)
{
    const int fd = static_cast<SRunState*>(user)->hooks->openSocket();
    return fd >= 0 ? curl_socket_t(fd) : CURL_SOCKET_BAD;
}

// Makes libcurl skip its own connect, so the openSocket hook must deliver a socket that is already
// connected.
int SocketOptionCallback(void*, curl_socket_t, curlsocktype)
{
    return CURL_SOCKOPT_ALREADY_CONNECTED;
}

void ApplyOptions(CURL* easy, const STransferOptions& o, SRunState& state)
{
    // The handle keeps the address of state, which must therefore stay in place until the handle
    // is cleaned up.
    if (state.hooks->openSocket) {
        Curl().easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OpenSocketCallback);
        Curl().easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &state);
        Curl().easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, SocketOptionCallback);
    }
    Curl().easy_setopt(easy, CURLOPT_URL, o.url.c_str());
    Curl().easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, o.caCacheTimeout);
    // PerformFollowing relies on libcurl reporting a redirect instead of following it. With
    // following switched on here, hops would bypass IsRedirectAllowed.
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, o.followLocation);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, o.maxRedirects);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, o.verifyPeer);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, o.verifyHost);
    // Without a bundle the option is left alone and libcurl uses its default trust store.
    if (!o.caInfo.empty())
        Curl().easy_setopt(easy, CURLOPT_CAINFO, o.caInfo.c_str());
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, o.connectTimeout);
    Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, o.lowSpeedLimit);
    Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, o.lowSpeedTime);
    if (o.maxRecvSpeed > 0)
        Curl().easy_setopt(easy, CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t(o.maxRecvSpeed));
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, o.protocols.c_str());
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, o.protocols.c_str());
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a process with
    // several threads.
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, o.bufferSize);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteCallback);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, &state);
    // An announced length past the bound is refused on the headers, before the body comes.
    Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(FixedBound(*state.hooks)));
}

bool IsCancelled(const STransferHooks& hooks)
{
    return hooks.cancelled && hooks.cancelled();
}

// One mutex per kind of shared data. The access mode is ignored, so readers exclude each other
// too; UnlockShare must pick the same mutex from the same kind.
void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user)
{
    static_cast<CConnectionCache*>(user)->LockFor(data).lock();
}

void UnlockShare(CURL*, curl_lock_data data, void* user)
{
    static_cast<CConnectionCache*>(user)->LockFor(data).unlock();
}

// Drives the easy handle to its end through a multi handle the waker can interrupt.
int32_t Perform(CURL* easy, const STransferHooks& hooks, CTransferWaker* waker)
{
    CURLM* multi = Curl().multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    // The waker learns of the multi handle before the first poll, so that a cancel from another
    // thread can cut the wait short.
    Curl().multi_add_handle(multi, easy);
    if (waker)
        waker->Attach(multi);
    int32_t result = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        if (Curl().multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        // Reads all waiting messages; the one marked done carries the transfer's own result, as
        // opposed to multi_perform's.
        while (CURLMsg* message = Curl().multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        // Asked after the messages, so a transfer that just finished keeps its result; RunTransfer
        // asks once more before it commits. A cancel noticed in a callback ends with libcurl's
        // error code instead of this one.
        if (IsCancelled(hooks)) {
            result = kResultAborted;
            break;
        }
        // Waits for traffic or a wake-up, at most one second. The limit also keeps multi_perform
        // running on a silent connection, and with it the progress callback and its stall check,
        // and bounds the delay of a cancel when there is no waker.
        Curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
        if (IsCancelled(hooks)) {
            result = kResultAborted;
            break;
        }
    }
    // Must come before the cleanup: once Detach returns, Wake can no longer reach the handle about
    // to be freed.
    if (waker)
        waker->Detach();
    Curl().multi_remove_handle(multi, easy);
    Curl().multi_cleanup(multi);
    return result;
}

// A complete 2xx answer, no shorter than its Content-Length when it sent one.
int32_t CheckAnswer(CURL* easy, int32_t result, const SRunState& state)
{
    // The notes of the callbacks come first, because libcurl's own code for these cases says only
    // that a callback stopped it.
    if (state.stalled)
        return kResultStalled;
    if (state.context.tooLarge)
        return kResultTooLarge;
    // Without an open file the failure came before the first write, so there is no system error to
    // pass on.
    if (state.context.writeFailed)
        return state.context.file ? WriteFailure(state.context.file->GetError()) : kResultWriteError;
    if (result != CURLE_OK)
        return result;
    long code = 0;
    Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    // No content, reset content and partial content carry no whole file either.
    if (code < 200 || code > 299 || code == 204 || code == 205 || code == 206)
        return code > 0 ? int32_t(code) : kResultRejected;
    // Stays negative when the server announced no length, and then no comparison is made. With
    // 1000 announced, 990 bytes received are a short body.
    curl_off_t announced = -1;
    Curl().easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0 && state.context.total < int64_t(announced))
        return kResultShortBody;
    return CURLE_OK;
}

// Performs the request and every redirect it is allowed to follow, at most maxRedirects.
int32_t PerformFollowing(CURL* easy, const STransferOptions& options, SRunState& state,
                         CTransferWaker* waker)
{
    std::string current = options.url;
    for (long hops = 0;; ++hops) {
        const int32_t result = Perform(easy, *state.hooks, waker);
        // The flags are tested besides the result so that no further request starts after a
        // failure; CheckAnswer translates them.
        if (result != CURLE_OK || state.context.tooLarge || state.context.writeFailed || state.stalled)
            return result;
        long code = 0;
        Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        char* location = nullptr;
        Curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        // A redirect without a usable location ends the loop too, and CheckAnswer then reports its
        // 3xx status as the failure.
        if (!IsRedirectStatus(code) || !location)
            return result;
        // With a maximum of 3, hops 0, 1 and 2 are followed and a fourth redirect fails; with 0
        // the first one does.
        if (hops >= options.maxRedirects)
            return kResultTooManyRedirects;
        // Copied because the text belongs to the easy handle, which is changed and used again
        // below.
        const std::string next = location;
        if (!IsRedirectAllowed(current, next)) {
            state.refusedRedirect = next;
            return kResultRedirectRefused;
        }
        current = next;
        Curl().easy_setopt(easy, CURLOPT_URL, current.c_str());
    }
}

struct SAddress {
    std::string scheme;
    std::string host;
    std::string port;  // the scheme's own when the address names none
};

// Splits an address into lower-case parts for comparison. False when libcurl is absent or a part
// cannot be had; address may then be partly filled and must not be used.
bool ParseAddress(const std::string& url, SAddress& address)
{
    if (!CurlLoaded())
        return false;
    CURLU* handle = Curl().url();
    if (!handle)
        return false;
    // No flags, so an address without a scheme is an error and no scheme is guessed.
    bool ok = Curl().url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    const auto part = [&](CURLUPart which, std::string& out) {
        char* text = nullptr;
        // The flag fills in the scheme's usual port, so an https address without a port compares
        // equal to one that names 443.
        if (Curl().url_get(handle, which, &text, CURLU_DEFAULT_PORT) != CURLUE_OK)
            return false;
        out = text;
        // The text was allocated by libcurl and has to be released by its own function.
        Curl().free(text);
        for (char& c : out)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return true;
    };
    ok = ok && part(CURLUPART_SCHEME, address.scheme) && part(CURLUPART_HOST, address.host) &&
         part(CURLUPART_PORT, address.port);
    Curl().url_cleanup(handle);
    return ok;
}

}  // namespace

struct CCurlGlobal::SHolders {
    std::mutex mutex;
    int count = 0;  // guarded by mutex
};

CCurlGlobal::SHolders& CCurlGlobal::Holders()
{
    // Made on first use, so even a CCurlGlobal built during static initialisation finds the
    // counter ready.
    static SHolders holders;
    return holders;
}

CCurlGlobal::CCurlGlobal()
{
    SHolders& holders = Holders();
    std::lock_guard<std::mutex> lock(holders.mutex);
    // Only the first holder initialises libcurl and only the last one cleans up. The count changes
    // whether or not the library loaded, and as that answer never changes, the two calls stay
    // paired.
    if (holders.count++ == 0 && CurlLoaded())
        Curl().global_init(CURL_GLOBAL_ALL);
}

CCurlGlobal::~CCurlGlobal()
{
    SHolders& holders = Holders();
    std::lock_guard<std::mutex> lock(holders.mutex);
    if (--holders.count == 0 && CurlLoaded())
        Curl().global_cleanup();
}

// On any failure m_share is left unset, and RunTransfer, which asks GetShare first, goes on
// without shared connections. Sharing matters because Perform makes a new multi handle per hop,
// whose own connections end with it.
CConnectionCache::CConnectionCache()
{
    if (!CurlLoaded())
        return;
    CURLSH* share = Curl().share_init();
    if (!share)
        return;
    Curl().share_setopt(share, CURLSHOPT_LOCKFUNC, &LockShare);
    Curl().share_setopt(share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
    // The lock callbacks get this object back through the pointer, so it must not move while the
    // share exists.
    Curl().share_setopt(share, CURLSHOPT_USERDATA, this);
    // libcurl may refuse to share connections; the share would then be of no use and is released
    // at once.
    if (Curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
        Curl().share_cleanup(share);
        return;
    }
    m_share = share;
}

CConnectionCache::~CConnectionCache()
{
    // libcurl does not free a share that an easy handle still uses, so the cache has to outlive
    // the transfers given to it.
    if (m_share)
        Curl().share_cleanup(static_cast<CURLSH*>(m_share));
}

// May be called from any thread. The mutex keeps the multi handle alive during the call. With no
// transfer attached the wake is not remembered, so whoever cancels must make the cancelled hook
// answer true before calling this.
void CTransferWaker::Wake()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_multi)
        Curl().multi_wakeup(static_cast<CURLM*>(m_multi));
}

void CTransferWaker::Attach(void* multi)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_multi = multi;
}

// Waits for a Wake in progress, after which the multi handle may be destroyed.
void CTransferWaker::Detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_multi = nullptr;
}

// Only the path and query may change: scheme, host and port must match, so even a step from http
// to https is refused. An address that cannot be parsed is refused as well.
bool IsRedirectAllowed(const std::string& from, const std::string& to)
{
    SAddress a;
    SAddress b;
    if (!ParseAddress(from, a) || !ParseAddress(to, b))
        return false;
    if (b.scheme != "https" && b.scheme != "http")
        return false;
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

wxString DescribeTransferResult(int32_t result)
{
    // One number carries several ranges: this module's own codes are tried first, then write
    // failures, then HTTP statuses, and what remains is taken for a libcurl code.
    switch (result) {
    case 0: return wxString();
    case kResultStalled: return "The download stalled";
    case kResultTooLarge: return "The server's answer is larger than allowed";
    case kResultShortBody: return "The server sent less than it announced";
    case kResultRejected: return "The server's answer is not what was asked for";
    case kResultTooManyRedirects: return "The server redirected too many times";
    case kResultWriteError: return "The file could not be written";
    default: break;
    }
    // Subtracting the base gives back the system's error number: base plus 28 yields 28, which on
    // Linux means that no space is left.
    if (IsWriteFailure(result))
        return "The file could not be written: " + Kivo::FileSystem::SystemErrorText(result - kResultWriteFailed);
    if (result >= 100 && result <= 599)
        return wxString::Format("The server answered %d", result);
    if (CurlLoaded())
        return wxString::FromUTF8(Curl().easy_strerror(CURLcode(result)));
    return wxString::Format("Transfer error %d", result);
}

// Touches blanks only, so "a b" becomes "a%20b" and an address already escaped comes out
// unchanged.
wxString EscapeBlanks(const wxString& url)
{
    wxString address = url;
    address.Replace(" ", "%20");
    return address;
}

STransferOptions MakeTransferOptions(const wxString& url, const wxString& caInfo, const char* limitKb)
{
    STransferOptions options;
    options.url = std::string(url.mb_str());
    options.caInfo = std::string(caInfo.fn_str());
    // The text must be a whole positive decimal number: "250" gives 250000 bytes per second, while
    // "250k", "0" and "-5" leave the default. The upper bound keeps the multiplication by 1000
    // from overflowing.
    if (limitKb && *limitKb) {
        char* end = nullptr;
        const long long n = std::strtoll(limitKb, &end, 10);
        if (end && *end == '\0' && n > 0 && n <= std::numeric_limits<int64_t>::max() / 1000)
            options.maxRecvSpeed = int64_t(n) * 1000;
    }
    return options;
}

int32_t RunTransfer(const STransferOptions& options, const wxString& target, const STransferHooks& hooks,
                    CTransferWaker* waker, int64_t startMillis, CConnectionCache* connections, wxString* reason)
{
    // The temporary file is made now; it is opened for writing only when a body arrives.
    Kivo::FileSystem::CSafeWrite write(target);
    // Fails before any request is sent when the target's place cannot take a file.
    if (!write.IsOk()) {
        if (reason)
            *reason = write.GetErrorText();
        return kResultWriteError;
    }
    SRunState state;
    state.hooks = &hooks;
    state.options = &options;
    state.context.failWritesAfter = hooks.failWritesAfter;
    state.context.target = &write;
    state.context.start = startMillis;
    // Elapsed time is taken on the wall clock, so startMillis must come from that clock too and
    // not from the monotonic one used by the stall check.
    if (hooks.onChunk) {
        state.context.progress = [&state, &hooks](int64_t total) {
            hooks.onChunk(total, Kivo::GetClock().WallMillis() - state.context.start);
        };
    }

    // Stands as the result when libcurl is absent or gives no handle.
    int32_t result = CURLE_FAILED_INIT;
    if (CURL* easy = CurlLoaded() ? Curl().easy_init() : nullptr) {
        state.easy = easy;
        ApplyOptions(easy, options, state);
        if (connections && connections->GetShare())
            Curl().easy_setopt(easy, CURLOPT_SHARE, connections->GetShare());
        result = CheckAnswer(easy, PerformFollowing(easy, options, state, waker), state);
        Curl().easy_cleanup(easy);
    }
    Kivo::FileSystem::COutputFile* output = state.context.file;
    // Closing can bring up a write error that the writes did not show. It comes before the
    // acceptance check, so that the check reads a complete file, and it does not replace an
    // earlier failure.
    if (output && !output->Close() && result == 0)
        result = WriteFailure(output->GetError());
    if (result == 0 && IsCancelled(hooks))
        result = kResultAborted;
    // The caller judges the temporary file, so rejected content never takes the target's place.
    if (result == 0 && hooks.accept && !hooks.accept(write.GetTempPath()))
        result = kResultRejected;
    // errno is read straight after Commit, before another call can overwrite it.
    if (result == 0 && !write.Commit())
        result = WriteFailure(errno);  // the rename's or the flush's reason
    if (result != 0 && reason) {
        // The safe writer names the target (never its temporary file) and the system's reason.
        if (write.GetFailure().HasFailed())
            *reason = write.GetErrorText();
        else if (IsWriteFailure(result))
            *reason = "cannot write " + target + ": " + DescribeTransferResult(result);
        else if (result == kResultRedirectRefused && !state.refusedRedirect.empty())
            *reason = "Redirect to " + wxString::FromUTF8(state.refusedRedirect) +
                      " refused: it leaves the library's address";
        else
            *reason = DescribeTransferResult(result);
    }
    if (result != 0)
        write.Discard();
    return result;
}

}  // namespace Kivo::SoundLibrary
