#pragma once
// Split of a sample file's name into main, sub and aux names and a version. The file
// manager owns the rule; it installs its parser at start-up (a service of the registry,
// kivo/app/Services.h), and the built-in one below (used until then, and by tests) follows
// the same rule.

#include <cstdint>
#include <functional>
#include <string>

namespace Kivo::Codec {

using VersionedNameParser = std::function<bool(const std::wstring& name, std::wstring& main, std::wstring& sub,
                                               std::wstring& aux, int32_t& major, int32_t& minor)>;

void SetVersionedNameParser(VersionedNameParser parser);
bool ParseVersionedName(const std::wstring& name, std::wstring& main, std::wstring& sub, std::wstring& aux,
                        int32_t& major, int32_t& minor);
bool DefaultParseVersionedName(const std::wstring& name, std::wstring& main, std::wstring& sub,
                               std::wstring& aux, int32_t& major, int32_t& minor);

}  // namespace Kivo::Codec
