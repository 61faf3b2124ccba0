#pragma once

#include <QMap>
#include <QStringList>

namespace zarvo {

// "--name=value" elements become name -> value; anything else is skipped. A later duplicate wins.
QMap<QString, QString> parseArgsToMap(const QStringList &arguments);

}  // namespace zarvo
