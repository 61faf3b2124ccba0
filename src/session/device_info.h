#pragma once

#include "core/json.h"

#include <QString>

namespace zarvo {

// The 23 device facts the service expects from a Windows machine, in their wire order, filled from
// their Linux equivalents (see docs/device-info.md).
Json readDeviceFacts();

// "11", "10", "8.1", "8", "7", "vista" or "" for a Windows build number.
QString windowsVersionName(qint64 buildNumber);

// {system, brand, name, model, version, json} built from the facts.
Json getDeviceInfo(const Json &facts);
Json getDeviceInfo();

}  // namespace zarvo
