#pragma once

#include "connect/account_dialogs.h"
#include "connect/connect_actions.h"
#include "first_screen.h"
#include "home_requests.h"
#include "settings/setting_state.h"
#include "start_dialogs.h"
#include "tray/exit_flow.h"
#include "view/back_press.h"
#include "view/dialog_layer.h"
#include "view/toast_stack.h"
#include "view/url_opener.h"

#include "core/observable.h"

#include <QObject>

#include <memory>
#include <vector>

namespace zarvo {

class Controller;
class Tray;

// What the window's QML reaches as `Shell`: the first screen, the toast and dialog layers, the opening
// of addresses, the click records, the home screen's start and the exit flow. The screens bind to the
// store (`Controller`) for everything else.
class AppShell : public QObject {
    Q_OBJECT
    Q_PROPERTY(int firstScreen READ firstScreen NOTIFY firstScreenChanged)
    Q_PROPERTY(QVariantMap fullScreenAd READ fullScreenAd NOTIFY firstScreenChanged)
    Q_PROPERTY(int adSeconds READ adSeconds NOTIFY firstScreenChanged)
    Q_PROPERTY(QVariantList carouselAds READ carouselAds NOTIFY carouselAdsChanged)
    Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY windowShownChanged)
    Q_PROPERTY(bool updateDismissable READ updateDismissable NOTIFY versionInfoChanged)
    Q_PROPERTY(QString website READ website CONSTANT)
    Q_PROPERTY(QVariantMap webPage READ webPage NOTIFY webPageChanged)
    Q_PROPERTY(ToastStack *toasts READ toasts CONSTANT)
    Q_PROPERTY(DialogLayer *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(ExitFlow *exitFlow READ exitFlow CONSTANT)
    Q_PROPERTY(BackPress *backPress READ backPress CONSTANT)
    Q_PROPERTY(AccountDialogs *account READ account CONSTANT)
    Q_PROPERTY(ConnectActions *connectActions READ connectActions CONSTANT)
    Q_PROPERTY(SettingState *settings READ settings CONSTANT)
public:
    enum Screen { HomeScreen = FirstScreen::Home, AdScreen = FirstScreen::Ad, LaunchScreen = FirstScreen::Launch };
    Q_ENUM(Screen)

    // `send` hands a bridge frame to the service process; `accountApi` serves the account dialogs.
    AppShell(Controller &store, std::function<void(const QString &)> send, AccountApi accountApi = AccountApi::server(),
             QObject *parent = nullptr);
    ~AppShell() override;

    int firstScreen() const { return m_first.kind; }
    QVariantMap fullScreenAd() const { return m_first.ad; }
    int adSeconds() const { return m_first.adSeconds; }
    QVariantList carouselAds() const;
    bool windowShown() const { return m_windowShown; }
    void setWindowShown(bool shown);
    bool updateDismissable() const;
    QString website() const;
    ToastStack *toasts() { return &m_toasts; }
    DialogLayer *dialogs() { return &m_dialogs; }
    ExitFlow *exitFlow() { return &m_exitFlow; }
    BackPress *backPress() { return &m_backPress; }
    AccountDialogs *account() { return &m_account; }
    ConnectActions *connectActions() { return &m_connectActions; }
    SettingState *settings() { return &m_settings; }
    StartDialogs *startDialogs() { return &m_startDialogs; }
    Tray *tray() const { return m_tray.get(); }

    // The UI process's own start: the advertisement configuration and the settings sent to the service.
    void start();

    Q_INVOKABLE int showCustomToast(const QString &text, int durationMs = 3000);
    Q_INVOKABLE int showCustomDialog(const QString &kind, const QVariantMap &props = {});
    Q_INVOKABLE void handleOpenUrl(const QString &address);
    // The home screen started: the tray (a launched UI process), the version check, the messages.
    Q_INVOKABLE void startHome();
    // A click on an advertisement, full screen or in the carousel.
    Q_INVOKABLE void openAd(const QVariantMap &ad, bool fullScreen);
    Q_INVOKABLE void recordNotificationClick(const QVariantMap &entry);
    Q_INVOKABLE void removeNotification(int index);
    Q_INVOKABLE QString updateAddress() const;
    Q_INVOKABLE QString downloadPage() const;
    // The in-app web page over the home screen; its web engine exists only while it is open.
    Q_INVOKABLE void openWebView(const QString &url, const QString &title);
    Q_INVOKABLE void closeWebView();
    QVariantMap webPage() const { return m_webPage; }

signals:
    void firstScreenChanged();
    void carouselAdsChanged();
    void windowShownChanged();
    void versionInfoChanged();
    void webPageChanged();
    // The tray, the exit flow or a second launch wants the window shown, hidden or minimised.
    void showWindowRequested();
    void hideWindowRequested();
    void minimiseWindowRequested();
    // An account dialog's "refresh": the session logic records the login.
    void loginRecordRequested();

private:
    void chooseFirstScreen();
    void followExitDialog();
    bool launchedByService() const;

    Controller &m_store;
    ToastStack m_toasts;
    DialogLayer m_dialogs;
    UrlOpener m_urls;
    BackPress m_backPress;
    ExitFlow m_exitFlow;
    AccountDialogs m_account;
    ConnectActions m_connectActions;
    SettingState m_settings;
    HomeRequests m_requests;
    StartDialogs m_startDialogs;
    std::unique_ptr<Tray> m_tray;
    FirstScreen m_first;
    bool m_windowShown = false;
    bool m_homeStarted = false;
    int m_exitDialog = 0;
    QVariantMap m_webPage;
    std::vector<Subscription> m_watchers;
};

}  // namespace zarvo
