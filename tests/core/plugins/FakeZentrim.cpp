// A stand-in electronic-calibrator library for the binding tests. The test opens the same file
// itself to set whether a calibrator is attached and to read how often it was initialised and
// closed.
#include <cstdint>

namespace {
int32_t MountedAnswer = 0;
int32_t InitCalls = 0;
int32_t CloseCalls = 0;
}  // namespace

extern "C" {

int32_t _Init() { return ++InitCalls; }
void _Close() { ++CloseCalls; }
#ifndef FAKE_ZENTRIM_WITHOUT_MOUNTED
int32_t _Mounted() { return MountedAnswer; }
#endif

void FakeZentrimSetMounted(int32_t answer) { MountedAnswer = answer; }
int32_t FakeZentrimInitCalls() { return InitCalls; }
int32_t FakeZentrimCloseCalls() { return CloseCalls; }
}
