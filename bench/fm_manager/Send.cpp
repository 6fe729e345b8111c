#include "bench/fm_manager/FmBench.h"
namespace FmBench {
void BenchSend(const std::filesystem::path&) {}
}
