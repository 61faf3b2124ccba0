#include "process_role.h"

#include <QRegularExpression>

#include <stdexcept>

namespace zarvo {

ProcessRole decideRole(bool runningAsSystem, int hide)
{
    if (runningAsSystem)
        return ProcessRole::Service;
    return hide == 1 ? ProcessRole::Ui : ProcessRole::Registration;
}

bool startedHidden(const QVariantMap &args)
{
    const QString hide = args.value(QStringLiteral("hide"), QStringLiteral("-1")).toString();
    return parseArgumentInteger(QStringLiteral("hide"), hide) == 1;
}

int parseArgumentInteger(const QString &name, const QString &text)
{
    static const QRegularExpression integer(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
    bool ok = false;
    const int value = integer.match(text).hasMatch() ? text.trimmed().toInt(&ok) : 0;
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("FormatException: %1 is not an integer: \"%2\"").arg(name, text).toStdString());
    return value;
}

}  // namespace zarvo
