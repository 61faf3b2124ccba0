#pragma once

#include <QPoint>
#include <QString>

namespace zarvo::test {

// Where the pointer is on `display`, as another client of it sees it; (-1, -1) when it cannot connect.
QPoint pointerPosition(const QString &display);

}  // namespace zarvo::test
