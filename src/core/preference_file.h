#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace zarvo {

// The preference file: a JSON object of texts. Reading a missing or damaged file gives an empty map.
QMap<QString, QString> readPreferenceFile(const QString &path);
// The texts of a preference file's contents; an empty map for damaged or too deeply nested contents.
QMap<QString, QString> preferenceValues(const QByteArray &contents);

// Sets (or, without a value, removes) one key under an inter-process lock, re-reading the file first so
// that other processes' keys survive, and replaces the file atomically (mode 0600). Answers an error
// text, empty on success.
QString updatePreferenceFile(const QString &path, const QString &key, const std::optional<QString> &value);

}  // namespace zarvo
