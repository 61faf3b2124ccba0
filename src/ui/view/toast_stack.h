#pragma once

#include "core/clock.h"

#include <QAbstractListModel>

#include <map>

namespace zarvo {

// The toasts on screen, oldest first: each is its own layer, so a new one lies on top of the others and
// each goes after its own duration. Timers run on the Clock.
class ToastStack : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TextRole };

    using QAbstractListModel::QAbstractListModel;

    // Shows `text`; a duration of 0 or less keeps it until remove() is called. Answers its id.
    Q_INVOKABLE int show(const QString &text, int durationMs = 3000);
    Q_INVOKABLE void remove(int id);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList texts() const;

private:
    struct Toast {
        int id;
        QString text;
    };
    QList<Toast> m_toasts;
    std::map<int, Timer> m_timers;
    int m_nextId = 1;
};

}  // namespace zarvo
