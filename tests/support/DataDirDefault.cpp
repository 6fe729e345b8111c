// Compiled into each test binary on its own, so every binary knows its fixture folder
// when it runs outside CTest.
namespace VaskTest {
const char* DefaultDataDir()
{
    return VASK_TEST_DATA_DIR;
}
}  // namespace VaskTest
