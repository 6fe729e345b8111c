// Feeds arbitrary bytes as the server's answers to a sound-library transfer: the status line,
// the headers, redirects and the body, read by libcurl and judged by our transfer (bounds,
// redirect rules, status checks, the safe write of the body). Each connection the transfer
// opens gets the next piece of the input (pieces are separated by "\0NXT"), through a
// socket pair in place of the network.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <wx/init.h>

#include "FuzzScratch.h"
#include "kivo/soundlibrary/Transfer.h"

namespace {

constexpr char kMarker[] = {'\0', 'N', 'X', 'T'};
// Below the socket's buffer, so an answer is written whole before the transfer starts.
constexpr size_t kMaxPiece = 64 * 1024;

std::vector<std::string> Pieces(const uint8_t* data, size_t size)
{
    std::vector<std::string> pieces;
    const std::string all(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (;;) {
        const size_t next = all.find(std::string(kMarker, sizeof kMarker), at);
        pieces.push_back(all.substr(at, std::min(next == std::string::npos ? all.size() - at : next - at, kMaxPiece)));
        if (next == std::string::npos)
            return pieces;
        at = next + sizeof kMarker;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static Kivo::SoundLibrary::CCurlGlobal curl;
    const std::vector<std::string> pieces = Pieces(data, size);
    std::vector<int> ours;  // the server's ends, open until the transfer is over
    size_t used = 0;
    Kivo::SoundLibrary::STransferHooks hooks;
    hooks.maxSize = 1 << 20;
    hooks.openSocket = [&]() -> int {
        int pair[2];
        if (used >= pieces.size() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return -1;
        const std::string& piece = pieces[used++];
        if (!piece.empty() && ::write(pair[0], piece.data(), piece.size()) != ssize_t(piece.size())) {
            ::close(pair[0]);
            ::close(pair[1]);
            return -1;
        }
        ::shutdown(pair[0], SHUT_WR);
        ours.push_back(pair[0]);
        return pair[1];
    };
    Kivo::SoundLibrary::STransferOptions options =
        Kivo::SoundLibrary::MakeTransferOptions("http://127.0.0.1:9/lib/File.vsmp", wxString(), nullptr);
    options.connectTimeout = 2;
    options.lowSpeedTime = 2;
    options.stallWindowMs = 0;
    const std::string target = FuzzScratch::Path("File.vsmp");
    wxString reason;
    const int32_t result =
        Kivo::SoundLibrary::RunTransfer(options, wxString::FromUTF8(target), hooks, nullptr, 0, nullptr, &reason);
    for (const int fd : ours)
        ::close(fd);
    // A failure always has a reason; a success always left the whole body in place.
    if (result != 0 && reason.empty())
        __builtin_trap();
    std::error_code ec;
    if (result == 0 && !std::filesystem::is_regular_file(target, ec))
        __builtin_trap();
    std::filesystem::remove(target, ec);
    return 0;
}
