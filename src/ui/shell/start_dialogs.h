#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

namespace zarvo {

class DialogLayer;

// The dialogs the home screen opens by itself (the update dialog after the version check, the message
// centre after the global messages) come one at a time, whichever answer arrives first: the update
// first, then the message centre once it closes. A forced update does not wait: it opens at once, above
// a message centre already open (which waits, hidden, below it).
class StartDialogs : public QObject {
    Q_OBJECT
public:
    // `updateForced` tells whether the update dialog cannot be dismissed.
    StartDialogs(DialogLayer &dialogs, std::function<bool()> updateForced, QObject *parent = nullptr);

    // Opens the dialog `kind` ("UpdateModal" or "MsgCenter") now or after those before it.
    void request(const QString &kind);
    QStringList waiting() const { return m_waiting; }

private:
    int rank(const QString &kind) const;
    void showNext();

    DialogLayer &m_dialogs;
    std::function<bool()> m_updateForced;
    QStringList m_waiting;
    struct Shown {
        int id;
        int rank;
    };
    std::vector<Shown> m_shown;
};

}  // namespace zarvo
