#include "preference_file.h"

#include "json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace zarvo {

QMap<QString, QString> readPreferenceFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return preferenceValues(file.readAll());
}

QMap<QString, QString> preferenceValues(const QByteArray &contents)
{
    QMap<QString, QString> values;
    const Json parsed = parseJsonOrDiscard(contents.toStdString());
    if (!parsed.is_object())
        return values;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (it.value().is_string())
            values.insert(QString::fromStdString(it.key()), toQString(it.value()));
    }
    return values;
}

QString updatePreferenceFile(const QString &path, const QString &key, const std::optional<QString> &value)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder of ") + path;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000))
        return QStringLiteral("the preference file is locked by another process: ") + path;

    QMap<QString, QString> values = readPreferenceFile(path);
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);

    Json object = Json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QByteArray::fromStdString(object.dump(2)));
    if (!file.commit())
        return QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
    return {};
}

}  // namespace zarvo
