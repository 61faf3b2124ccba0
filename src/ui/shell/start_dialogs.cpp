#include "start_dialogs.h"

#include "view/dialog_layer.h"

#include <algorithm>

namespace zarvo {

namespace {

constexpr char kUpdate[] = "UpdateModal";
constexpr int kForcedUpdate = 0;

}  // namespace

StartDialogs::StartDialogs(DialogLayer &dialogs, std::function<bool()> updateForced, QObject *parent)
    : QObject(parent), m_dialogs(dialogs), m_updateForced(std::move(updateForced))
{
    // After the layer has finished removing: the next dialog is not inserted inside its removal.
    connect(&m_dialogs, &DialogLayer::rowsRemoved, this, &StartDialogs::showNext, Qt::QueuedConnection);
}

int StartDialogs::rank(const QString &kind) const
{
    if (kind == QLatin1String(kUpdate))
        return m_updateForced() ? kForcedUpdate : 1;
    return 2;
}

void StartDialogs::request(const QString &kind)
{
    const int ranked = rank(kind);
    const auto after = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [&](const QString &waiting) { return rank(waiting) > ranked; });
    m_waiting.insert(after, kind);
    showNext();
}

void StartDialogs::showNext()
{
    std::erase_if(m_shown, [this](const Shown &shown) { return !m_dialogs.isOpen(shown.id); });
    if (m_waiting.isEmpty())
        return;
    const int next = rank(m_waiting.first());
    const bool forcedOpen =
        std::any_of(m_shown.cbegin(), m_shown.cend(), [](const Shown &shown) { return shown.rank == kForcedUpdate; });
    if (!m_shown.empty() && (next != kForcedUpdate || forcedOpen))
        return;
    const QString kind = m_waiting.takeFirst();
    m_shown.push_back({m_dialogs.show(kind), next});
}

}  // namespace zarvo
