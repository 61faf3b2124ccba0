#pragma once

#include <QString>

namespace zarvo {

class SessionView;

// A toast pushed to the UI process over the bridge ("showCustomToast", unique ids so equal toasts
// still show) and shown in this process's own window as well.
void showToastEverywhere(SessionView &view, const QString &text, int durationMs);

}  // namespace zarvo
