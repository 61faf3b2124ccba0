#include "preferences_watcher.h"

#include "preferences.h"

#include <QDir>
#include <QFileInfo>

namespace zarvo {

PreferencesWatcher::PreferencesWatcher(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
    const QString folder = QFileInfo(preferences.filePath()).absolutePath();
    QDir().mkpath(folder);
    m_watcher.addPath(folder);
    m_settle.setSingleShot(true);
    m_settle.setInterval(100);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_settle, &QTimer::timeout, this, &PreferencesWatcher::takeIn);
}

void PreferencesWatcher::takeIn()
{
    const QStringList names = m_preferences.reload();
    if (!names.isEmpty())
        emit changed(names);
}

}  // namespace zarvo
