#pragma once
// The change bracket of a project, its observers and its manager's report channel.

#include <cstdint>

#include "project/SyncInfo.h"

namespace Project {

class CProject;

class ISyncHandler {
public:
    virtual ~ISyncHandler() = default;
    virtual void BeginSync() = 0;
    virtual void AddSync(const CSyncItem& item) = 0;
    // Mode 1 asks for delivery before the outermost end returns; any other mode posts.
    virtual void EndSync(int32_t mode) = 0;
};

class IView {
public:
    virtual ~IView() = default;
    virtual void OnSync(CProject& project, const CSyncInfo& info) = 0;
    virtual void OnProjectOpen(CProject& project) = 0;
    virtual void OnProjectClose(CProject& project) = 0;
};

class IProjMan {
public:
    virtual ~IProjMan() = default;
    virtual void OnMediaAdded(int32_t mediaId) = 0;
    virtual void OnStrokeAdded(int32_t strokeId) = 0;
    virtual void OnStrokeRemoved(int32_t strokeId) = 0;
};

}  // namespace Project
