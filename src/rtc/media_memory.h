#pragma once

namespace zarvo::rtc {

// glibc serves a large block from its own mapping only until the first such block is freed; then it
// raises its threshold to that block's size, and from then on frames and encoder pictures (megabytes
// each) come from the heaps of the streaming threads, where what an ended session freed mostly stays
// resident: about 4 MB more with every session, measured, and no leak. A fixed threshold keeps them in
// mappings of their own that go back to the system when freed. Called once, before the first media.
void keepLargeBlocksMapped();

// Hands the free pages of every heap back to the system: what an ended session's smaller blocks left.
void returnFreeHeapPages();

}  // namespace zarvo::rtc
