#include "dialog_layer.h"

namespace zarvo {

int DialogLayer::show(const QString &kind, const QVariantMap &props)
{
    const int id = m_nextId++;
    beginInsertRows({}, int(m_dialogs.size()), int(m_dialogs.size()));
    m_dialogs.append({id, kind, props});
    endInsertRows();
    return id;
}

void DialogLayer::remove(int id)
{
    for (int row = 0; row < m_dialogs.size(); ++row) {
        if (m_dialogs[row].id != id)
            continue;
        beginRemoveRows({}, row, row);
        m_dialogs.removeAt(row);
        endRemoveRows();
        return;
    }
}

bool DialogLayer::isOpen(int id) const
{
    return std::any_of(m_dialogs.cbegin(), m_dialogs.cend(), [id](const Dialog &dialog) { return dialog.id == id; });
}

QRectF DialogLayer::area(QSizeF size)
{
    return {0, qreal(kTitleBarHeight), size.width(), qMax<qreal>(0, size.height() - kTitleBarHeight)};
}

int DialogLayer::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_dialogs.size());
}

QVariant DialogLayer::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_dialogs.size())
        return {};
    const Dialog &dialog = m_dialogs[index.row()];
    switch (role) {
    case IdRole: return dialog.id;
    case KindRole: return dialog.kind;
    case PropsRole: return dialog.props;
    default: return {};
    }
}

QHash<int, QByteArray> DialogLayer::roleNames() const
{
    return {{IdRole, "dialogId"}, {KindRole, "kind"}, {PropsRole, "props"}};
}

QStringList DialogLayer::kinds() const
{
    QStringList kinds;
    for (const Dialog &dialog : m_dialogs)
        kinds.append(dialog.kind);
    return kinds;
}

}  // namespace zarvo
