#include "args_parser.h"

namespace zarvo {

QMap<QString, QString> parseArgsToMap(const QStringList &arguments)
{
    QMap<QString, QString> parsed;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        const QStringList parts = argument.mid(2).split(QLatin1Char('='));
        if (parts.size() == 2)
            parsed.insert(parts[0], parts[1]);
    }
    return parsed;
}

}  // namespace zarvo
