/*
 * Routes received file-transfer frames through a table built at compile time, and turns ids and
 * status codes into text. Receive checks version and id, then calls the kDeliver entry at that id,
 * whose Deliver instance runs DeliverMessage for its class. That table relies on TAllMessages
 * being in id order; the name table does not, since it places each name by its class's own id.
 */
#include "tumo/protocol/FileTransfer.h"

#include <array>

namespace Tumo::Protocol::FileTransfer {
namespace {

using TDeliver = void (*)(CFileTransferBase&, CBitStreamI&);

template <class T>
void Deliver(CFileTransferBase& protocol, CBitStreamI& stream)
{
    // Naming T explicitly settles which overload of OnMessage is meant.
    DeliverMessage<T>(protocol, stream, &CFileTransferBase::OnMessage);
}

template <class... T>
constexpr std::array<TDeliver, sizeof...(T)> MakeTable(TMessageList<T...>)
{
    // The list is in id order: each class sits at its own id.
    constexpr int32_t ids[] = {T::kId...};
    // This runs while compiling kDeliver, where reaching the throw is an error, so a misplaced
    // class stops the build.
    for (int32_t i = 0; i < int32_t(sizeof...(T)); ++i)
        if (ids[i] != i)
            throw "message list out of id order";
    return {&Deliver<T>...};
}

constexpr auto kDeliver = MakeTable(TAllMessages{});
static_assert(kDeliver.size() == kMessageCount);

// Indexed by status code. The null entries are codes 34 to 37, for which GetStatusText falls back
// to its default text.
constexpr const char* kStatusTexts[] = {
    "Success", "Not found", "Partition error", "File error", "File exists", "File create error",
    "File open error", "File close error", "File read error", "File write error", "File delete error",
    "Erase error", "Copy error", "Move error", "Swap error", "Add error", "Remove error", "Iterate error",
    "Internal error", "Too many dependencies error", "Rename error", "Not supported", "FFSFail",
    "FFSInitiationFail", "FFSFileExists", "FFSNotEnoughSpace", "FFSFailedToWriteFile", "FFSFileDoesNotExist",
    "FFSFileIsNotOpen", "FFSFileIsAlreadyOpen", "FFSEraseInProgress", "FFSNotEnoughDeletedBlocks",
    "FFSEraseSectorFailed", "FFSChecksumError", nullptr, nullptr, nullptr, nullptr,
    "File close error (File incomplete)", "USB error", "USB CRC error", "USB size error", "USB unknown protocol",
    "USB unregistered protocol", "USB send error", "USB unknown message", "USB handle data error",
    "USB disconnected", "USB timeout", "USB overflow", "USB reset", "USB unknown error",
};
static_assert(std::size(kStatusTexts) == 52);

constexpr const char* kNames[] = {
#define VASK_FT_NAME(T) #T,
    VASK_FT_MESSAGES(VASK_FT_NAME)
#undef VASK_FT_NAME
};

}  // namespace

const char* GetMessageName(uint32_t msgId)
{
    // Built once, on the first call. Names and ids expand from the same macro list, so position
    // pairs them: the first name, CInvalidateFile, lands at index 44.
    static const auto table = [] {
        std::array<const char*, kMessageCount> out{};
        size_t at = 0;
        const int32_t ids[] = {
#define VASK_FT_ID(T) T::kId,
            VASK_FT_MESSAGES(VASK_FT_ID)
#undef VASK_FT_ID
        };
        for (const char* name : kNames)
            out[size_t(ids[at++])] = name;
        return out;
    }();
    return msgId < table.size() ? table[msgId] : nullptr;
}

bool IsVersionSupported(uint32_t version)
{
    // One unsigned comparison tests both ends: 10 gives 7 and passes, 11 gives 8 and fails, and 2
    // wraps to a huge value and fails.
    return version - uint32_t(kLowestVersion) <= uint32_t(kHighestVersion - kLowestVersion);
}

const char* GetStatusText(uint32_t code)
{
    if (code < std::size(kStatusTexts) && kStatusTexts[code])
        return kStatusTexts[code];
    return "Unknown error";
}

void CFileTransferBase::Receive(CBitStreamI& stream, const Port::SMsgHeader& header)
{
    if (!IsVersionSupported(static_cast<uint32_t>(header.version)))
        return;
    // A negative id becomes a large unsigned number and fails the same bound test.
    const auto id = static_cast<uint32_t>(header.msgId);
    if (id >= kDeliver.size())
        return;
    kDeliver[id](*this, stream);
}

}  // namespace Tumo::Protocol::FileTransfer
