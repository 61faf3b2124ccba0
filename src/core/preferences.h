#pragma once

#include "cache_key.h"
#include "credential_protector.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <optional>

namespace zarvo {

// The persistent per-account store of texts. Lives in the account's XDG config directory
// (zarvodesk/preferences.json); credential values are kept protected (see docs/preferences.md).
// Reads come from memory; writes update memory at once and complete when the file holds them.
class Preferences {
public:
    explicit Preferences(QString directory);

    static Preferences &instance();
    // Re-opens the process-wide store from the current environment (tests only).
    static void resetInstanceForTesting();
    static QString defaultDirectory();

    std::optional<QString> read(CacheKey key) const;
    // Throws std::runtime_error when the value cannot be stored.
    QCoro::Task<> write(CacheKey key, QString value);
    QCoro::Task<> remove(CacheKey key);

    // Takes in what another process (zarvodeskctl, say) changed in the file. A key this process is still
    // writing keeps its own value. Answers the names of the keys whose value changed: a value written
    // again unchanged (by this process or another of the same user) is none.
    QStringList reload();

    QString filePath() const { return m_filePath; }

private:
    QCoro::Task<> store(QString name, std::optional<QString> stored);
    // A stored text as the value it holds; nothing for a protected one that does not decrypt.
    std::optional<QString> clearText(const QString &name, const QString &stored) const;
    bool sameValue(const QString &name, const QString &stored, const QString &other) const;

    QString m_filePath;
    CredentialProtector m_protector;
    QMap<QString, QString> m_values;  // as stored: credentials protected
    QHash<QString, int> m_writing;    // keys with writes on their way to the file
    QThreadPool m_writer;             // one thread: writes reach the file in call order
};

}  // namespace zarvo
