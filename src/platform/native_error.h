#pragma once

#include <QString>

#include <stdexcept>

namespace zarvo {

// An error reported by the native side. Callers catch exactly this kind, print
// "<operation>-错误: '<message>'" and carry on; anything else goes on to their caller.
class NativeError : public std::runtime_error {
public:
    explicit NativeError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The console line callers print for a caught native error.
QString nativeErrorLine(const QString &operation, const NativeError &error);

}  // namespace zarvo
