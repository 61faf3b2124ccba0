#include "preferences.h"

#include "preference_file.h"

#include <QCoroFuture>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <stdexcept>

namespace zarvo {

namespace {
std::unique_ptr<Preferences> &instanceHolder()
{
    static std::unique_ptr<Preferences> holder;
    return holder;
}
}  // namespace

Preferences::Preferences(QString directory)
    : m_filePath(directory + QStringLiteral("/preferences.json")),
      m_protector(directory + QStringLiteral("/preferences.key")), m_values(readPreferenceFile(m_filePath))
{
    m_writer.setMaxThreadCount(1);
}

Preferences &Preferences::instance()
{
    auto &holder = instanceHolder();
    if (!holder)
        holder = std::make_unique<Preferences>(defaultDirectory());
    return *holder;
}

void Preferences::resetInstanceForTesting()
{
    instanceHolder() = std::make_unique<Preferences>(defaultDirectory());
}

QString Preferences::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zarvodesk");
}

std::optional<QString> Preferences::read(CacheKey key) const
{
    const QString name = cacheKeyName(key);
    const auto stored = m_values.constFind(name);
    if (stored == m_values.cend())
        return std::nullopt;
    return clearText(name, *stored);
}

std::optional<QString> Preferences::clearText(const QString &name, const QString &stored) const
{
    if (!CredentialProtector::isProtected(stored))
        return stored;
    try {
        return m_protector.unprotect(stored, name);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool Preferences::sameValue(const QString &name, const QString &stored, const QString &other) const
{
    if (stored == other)
        return true;
    // Each write protects a credential under a fresh nonce, so the same password stored again by any
    // process is another text in the file: only the clear texts say whether it changed.
    if (!CredentialProtector::isProtected(stored) && !CredentialProtector::isProtected(other))
        return false;
    const std::optional<QString> clear = clearText(name, stored);
    return clear && clear == clearText(name, other);
}

QCoro::Task<> Preferences::write(CacheKey key, QString value)
{
    const QString name = cacheKeyName(key);
    co_await store(name, isProtectedKey(key) ? m_protector.protect(value, name) : value);
}

QCoro::Task<> Preferences::remove(CacheKey key)
{
    co_await store(cacheKeyName(key), std::nullopt);
}

QCoro::Task<> Preferences::store(QString name, std::optional<QString> stored)
{
    if (stored)
        m_values.insert(name, *stored);
    else
        m_values.remove(name);
    ++m_writing[name];
    const QString error = co_await QtConcurrent::run(
        &m_writer, [path = m_filePath, name, stored] { return updatePreferenceFile(path, name, stored); });
    if (--m_writing[name] == 0)
        m_writing.remove(name);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

QStringList Preferences::reload()
{
    const QMap<QString, QString> onDisk = readPreferenceFile(m_filePath);
    // An empty read is a damaged or emptied file (it is replaced atomically, never half written): keeping
    // ours beats forgetting every setting at once.
    if (onDisk.isEmpty())
        return {};
    QStringList changed;
    QStringList names = onDisk.keys() + m_values.keys();
    names.removeDuplicates();
    for (const QString &name : std::as_const(names)) {
        if (m_writing.contains(name))
            continue;
        const auto disk = onDisk.constFind(name);
        const auto ours = m_values.constFind(name);
        if (disk == onDisk.cend()) {
            m_values.remove(name);
            changed.append(name);
            continue;
        }
        const bool same = ours != m_values.cend() && sameValue(name, *ours, *disk);
        m_values.insert(name, *disk);
        if (!same)
            changed.append(name);
    }
    return changed;
}

}  // namespace zarvo
