#include "app_shell.h"

#include "ad_click.h"
#include "messages/update_choice.h"
#include "tray/tray.h"
#include "view/web_engine_start.h"

#include "core/async.h"
#include "core/controller.h"
#include "core/deployment_settings.h"
#include "core/log.h"

namespace zarvo {

AppShell::AppShell(Controller &store, std::function<void(const QString &)> send, AccountApi accountApi, QObject *parent)
    : QObject(parent), m_store(store), m_exitFlow(store, send),
      m_account(store, m_dialogs, send, std::move(accountApi)), m_connectActions(store, send),
      m_settings(store, m_dialogs, send), m_requests(store),
      m_startDialogs(m_dialogs, [this] { return !updateDismissable(); })
{
    const auto toast = [this](const QString &text, int durationMs) { showCustomToast(text, durationMs); };
    connect(&m_backPress, &BackPress::toastRequested, this, toast);
    connect(&m_requests, &HomeRequests::toastRequested, this, toast);
    connect(&m_account, &AccountDialogs::toastRequested, this, toast);
    connect(&m_connectActions, &ConnectActions::toastRequested, this, toast);
    connect(&m_settings, &SettingState::toastRequested, this, toast);
    connect(&m_account, &AccountDialogs::refreshRequested, this, &AppShell::loginRecordRequested);
    // There is no platform navigation to leave: the second back press asks to close, as the window does.
    connect(&m_backPress, &BackPress::leaveRequested, &m_exitFlow, &ExitFlow::onWindowClose);
    connect(&m_urls, &UrlOpener::tipRequested, this, [this](const QString &message) {
        if (m_windowShown)
            showCustomDialog(QStringLiteral("Modal"), {{QStringLiteral("message"), message}});
    });
    connect(&m_requests, &HomeRequests::updateDialogRequested, this,
            [this] { m_startDialogs.request(QStringLiteral("UpdateModal")); });
    connect(&m_requests, &HomeRequests::messageCenterRequested, this,
            [this] { m_startDialogs.request(QStringLiteral("MsgCenter")); });
    connect(&m_exitFlow, &ExitFlow::hideWindowRequested, this, &AppShell::hideWindowRequested);
    connect(&m_exitFlow, &ExitFlow::minimiseWindowRequested, this, &AppShell::minimiseWindowRequested);
    connect(&m_exitFlow, &ExitFlow::dialogOpenChanged, this, &AppShell::followExitDialog);

    m_watchers.push_back(store.isSystemRun.watch([this](bool) { chooseFirstScreen(); }));
    m_watchers.push_back(store.adList.watch([this](const QVariantList &) {
        chooseFirstScreen();
        emit carouselAdsChanged();
    }));
    m_watchers.push_back(store.versionInfo.watch([this](const QVariantMap &) { emit versionInfoChanged(); }));
    chooseFirstScreen();
}

AppShell::~AppShell() = default;

void AppShell::chooseFirstScreen()
{
    const FirstScreen next = zarvo::chooseFirstScreen(m_store.isSystemRun.get(), m_store.adList.get());
    if (next.kind == m_first.kind && next.ad == m_first.ad && next.adSeconds == m_first.adSeconds)
        return;
    m_first = next;
    emit firstScreenChanged();
}

void AppShell::followExitDialog()
{
    if (m_exitFlow.dialogOpen()) {
        m_exitDialog = showCustomDialog(QStringLiteral("ExitModal"));
    } else {
        m_dialogs.remove(m_exitDialog);
        m_exitDialog = 0;
    }
}

QVariantList AppShell::carouselAds() const
{
    return zarvo::carouselAds(m_store.adList.get());
}

void AppShell::setWindowShown(bool shown)
{
    if (shown == m_windowShown)
        return;
    m_windowShown = shown;
    emit windowShownChanged();
}

bool AppShell::updateDismissable() const
{
    return zarvo::updateDismissable(m_store.versionInfo.get());
}

QString AppShell::website() const
{
    return DeploymentSettings::instance().website();
}

bool AppShell::launchedByService() const
{
    return m_store.args.get().value(QStringLiteral("hide"), QStringLiteral("-1")).toString().trimmed() ==
           QLatin1String("1");
}

void AppShell::start()
{
    if (m_store.isSystemRun.get())
        return;
    m_settings.init();
    detach(m_requests.fetchAdConfig());
}

int AppShell::showCustomToast(const QString &text, int durationMs)
{
    return m_toasts.show(text, durationMs);
}

int AppShell::showCustomDialog(const QString &kind, const QVariantMap &props)
{
    return m_dialogs.show(kind, props);
}

void AppShell::handleOpenUrl(const QString &address)
{
    m_urls.handleOpenUrl(address);
}

void AppShell::startHome()
{
    if (std::exchange(m_homeStarted, true) || m_store.isSystemRun.get())
        return;
    if (launchedByService()) {
        insertLog(QStringLiteral("[home] Tray().initialize"));
        m_tray = std::make_unique<Tray>();
        connect(m_tray.get(), &Tray::showWindowRequested, this, &AppShell::showWindowRequested);
        connect(m_tray.get(), &Tray::exitRequested, &m_exitFlow, &ExitFlow::exitApp);
        m_exitFlow.setTray(m_tray.get());
        m_tray->initialize();
    }
    detach(m_requests.checkVersion());
    detach(m_requests.fetchGlobalMessages());
}

void AppShell::openAd(const QVariantMap &ad, bool fullScreen)
{
    const AdClick click = adClick(ad, fullScreen);
    if (click.record) {
        detach(m_requests.recordClick(ad.value(QStringLiteral("id")), ad.value(QStringLiteral("field_b")),
                                      ad.value(QStringLiteral("field_e"))));
    }
    const QString link = ad.value(QStringLiteral("field_g")).toString();
    switch (click.open) {
    case AdClick::Browser: handleOpenUrl(link); break;
    case AdClick::WebView: openWebView(link, ad.value(QStringLiteral("field_e")).toString()); break;
    case AdClick::Nothing: break;
    }
}

void AppShell::recordNotificationClick(const QVariantMap &entry)
{
    detach(m_requests.recordClick(entry.value(QStringLiteral("id")), entry.value(QStringLiteral("type")),
                                  entry.value(QStringLiteral("title"))));
}

void AppShell::removeNotification(int index)
{
    if (index >= 0 && index < m_store.notificationList.get().size())
        m_store.notificationList.removeRange(index, index + 1);
}

QString AppShell::updateAddress() const
{
    return zarvo::updateAddress(m_store.versionInfo.get(), website());
}

QString AppShell::downloadPage() const
{
    return zarvo::downloadPage(website());
}
void AppShell::openWebView(const QString &url, const QString &title)
{
    // The page shows inside the window: only web addresses, the rest goes the way of handleOpenUrl.
    if (!UrlOpener::canOpen(url)) {
        handleOpenUrl(url);
        return;
    }
    prepareWebEngine();
    m_webPage = {{QStringLiteral("url"), url}, {QStringLiteral("title"), title}};
    emit webPageChanged();
}

void AppShell::closeWebView()
{
    m_webPage.clear();
    emit webPageChanged();
}

}  // namespace zarvo
