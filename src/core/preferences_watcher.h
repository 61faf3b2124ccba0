#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace zarvo {

class Preferences;

// Tells when another process changed the preference file (zarvodeskctl run by the same user), after
// taking the change into `preferences`. The file is replaced by a rename, so its folder is watched; a
// burst of changes is taken in once, 100 ms after the last.
class PreferencesWatcher : public QObject {
    Q_OBJECT
public:
    explicit PreferencesWatcher(Preferences &preferences, QObject *parent = nullptr);

signals:
    void changed(const QStringList &names);

private:
    void takeIn();

    Preferences &m_preferences;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

}  // namespace zarvo
