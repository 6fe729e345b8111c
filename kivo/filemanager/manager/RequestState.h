/*
 * Names the wait the file manager is in. A command that starts a run insists on kStateIdle, and
 * the reply handlers of the connection sequence drop a reply whose wait is not the current one.
 */
#pragma once
// What the file manager waits for. Only the file manager and its collaborators write it.

#include <cstdint>

namespace Kivo::FileManager {

// The fixed int32_t base lets a state be held and compared as a plain int32_t. The values 25 and
// 26 are not used.
enum ERequestState : int32_t {
    kStateIdle = 0,
    kStateBeginEndFailed = 1,
    kStateLinkDown = 2,
    kStateWaitReset = 3,
    kStateWaitContentVersion = 4,
    kStateWaitBegin = 5,
    kStateWaitEnd = 6,
    kStateWaitDelete = 7,
    kStateWaitConvert = 8,
    kStateWaitDownload = 9,
    kStateWaitUpload = 10,
    kStateCacheCopy = 11,
    kStateWaitSwap = 12,
    kStateWaitMove = 13,
    kStateWaitRename = 14,
    kStateWaitErase = 15,
    kStateWaitFormat = 16,
    kStateWaitPartitionList = 17,
    kStateWaitPartitionState = 18,
    kStateWaitStateAndList = 19,
    kStateStartBegin = 20,
    kStateStartEnd = 21,
    kStateWaitGetDependency = 22,
    kStateWaitSetDependency = 23,
    kStateWaitInvalidateEnable = 24,
    kStateWaitSetFocus = 27,
    kStateWaitGetFocus = 28,
    kStateWaitSetCategory = 29,
    kStateWaitFileInfo = 30,
    kStateWaitCopy = 31,
};

}  // namespace Kivo::FileManager
