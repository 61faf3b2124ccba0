#include "toast_stack.h"

namespace zarvo {

int ToastStack::show(const QString &text, int durationMs)
{
    const int id = m_nextId++;
    beginInsertRows({}, int(m_toasts.size()), int(m_toasts.size()));
    m_toasts.append({id, text});
    endInsertRows();
    if (durationMs > 0)
        m_timers[id] = Clock::instance().callAfter(std::chrono::milliseconds(durationMs), [this, id] { remove(id); });
    return id;
}

void ToastStack::remove(int id)
{
    m_timers.erase(id);
    for (int row = 0; row < m_toasts.size(); ++row) {
        if (m_toasts[row].id != id)
            continue;
        beginRemoveRows({}, row, row);
        m_toasts.removeAt(row);
        endRemoveRows();
        return;
    }
}

int ToastStack::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_toasts.size());
}

QVariant ToastStack::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_toasts.size())
        return {};
    const Toast &toast = m_toasts[index.row()];
    return role == IdRole ? QVariant(toast.id) : role == TextRole ? QVariant(toast.text) : QVariant();
}

QHash<int, QByteArray> ToastStack::roleNames() const
{
    return {{IdRole, "toastId"}, {TextRole, "text"}};
}

QStringList ToastStack::texts() const
{
    QStringList texts;
    for (const Toast &toast : m_toasts)
        texts.append(toast.text);
    return texts;
}

}  // namespace zarvo
