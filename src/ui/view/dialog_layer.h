#pragma once

#include <QAbstractListModel>
#include <QRectF>
#include <QVariantMap>

namespace zarvo {

// The in-window dialogs, newest on top. Each covers the window below the app's own title bar, which
// stays usable above it. A dialog names its panel (kind) and the panel's properties.
class DialogLayer : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int topInset READ topInset CONSTANT)
public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, PropsRole };
    static constexpr int kTitleBarHeight = 34;

    using QAbstractListModel::QAbstractListModel;

    // Answers the dialog's id, which remove() takes.
    Q_INVOKABLE int show(const QString &kind, const QVariantMap &props = {});
    Q_INVOKABLE void remove(int id);
    Q_INVOKABLE bool isOpen(int id) const;
    // The area a dialog covers in a window of `size`.
    static QRectF area(QSizeF size);
    int topInset() const { return kTitleBarHeight; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList kinds() const;

private:
    struct Dialog {
        int id;
        QString kind;
        QVariantMap props;
    };
    QList<Dialog> m_dialogs;
    int m_nextId = 1;
};

}  // namespace zarvo
