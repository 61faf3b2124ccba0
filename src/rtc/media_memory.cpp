#include "media_memory.h"

#include <malloc.h>

namespace zarvo::rtc {

namespace {

// glibc's own starting threshold; setting it also turns off the raising.
constexpr int kLargeBlockBytes = 128 * 1024;

}  // namespace

void keepLargeBlocksMapped()
{
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

void returnFreeHeapPages()
{
    malloc_trim(0);
}

}  // namespace zarvo::rtc
