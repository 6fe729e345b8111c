#pragma once
// The program's identity, shared by the program and the diagnostic tool.

#include <cstdint>

namespace VaskApp {

inline constexpr const char* kAppName = "Vask Sample Editor";
inline constexpr uint32_t kVersion = 436;  // 4.36
inline constexpr int32_t kBuild = 1616;
inline constexpr int32_t kTagNumber = 0;

}  // namespace VaskApp
