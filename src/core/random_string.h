#pragma once

#include <QString>

namespace zarvo {

// n characters drawn uniformly from A-Z, a-z, 0-9 (an ordinary, not cryptographic, generator).
QString zarvoGetRandomString(int n);

}  // namespace zarvo
