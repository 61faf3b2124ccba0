#pragma once

#include "observable.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace zarvo {

using ObservableText = Observable<QString>;
using ObservableInt = Observable<int>;
using ObservableInt64 = Observable<qint64>;
using ObservableBool = Observable<bool>;
using ObservableVariantList = ObservableList<QVariantList>;
using ObservableTextList = ObservableList<QStringList>;

// Declares one store field: the observable holder for C++ and a read-only property with a change
// signal for QML.
#define ZARVO_STORE_FIELD(Holder, Type, name, initial)                                                                 \
    Q_PROPERTY(Type name READ name##Value NOTIFY name##Changed)                                                        \
public:                                                                                                                \
    Holder name{initial, [this] { emit name##Changed(); }};                                                            \
    Type name##Value() const                                                                                           \
    {                                                                                                                  \
        return (name).get();                                                                                           \
    }                                                                                                                  \
    Q_SIGNAL void name##Changed();

// The application store: every piece of state shared between the screens, the session handlers, the
// bridge and the log. One per process (instance()); tests may create their own.
class Controller : public QObject {
    Q_OBJECT

    ZARVO_STORE_FIELD(ObservableText, QString, breakRemoteRequest, QString())
    ZARVO_STORE_FIELD(ObservableText, QString, loginTrigger, QString())
    ZARVO_STORE_FIELD(ObservableText, QString, initWsTrigger, QString())
    ZARVO_STORE_FIELD(ObservableText, QString, exitTrigger, QString())
    ZARVO_STORE_FIELD(ObservableText, QString, toastText, QString())
    // The service's answer to a power-on change (UI process): {value, ok, id} as JSON text.
    ZARVO_STORE_FIELD(ObservableText, QString, powerBootResult, QString())
    ZARVO_STORE_FIELD(ObservableText, QString, socketId, QString())
    ZARVO_STORE_FIELD(ObservableText, QString, socketStatus, QString())
    ZARVO_STORE_FIELD(ObservableText, QString, deskUserUuid, QString())
    ZARVO_STORE_FIELD(ObservableText, QString, deskUserPassword, QString())
    // The user whose UI process handed over deskUserUuid and deskUserPassword (service process); -1: none.
    ZARVO_STORE_FIELD(ObservableInt64, qint64, accountHolderUid, -1)
    ZARVO_STORE_FIELD(ObservableText, QString, udpIp, QString())
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, turnServer, defaultTurnServer())
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, customTurnServer, defaultCustomTurnServer())
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, apiServer, defaultApiServer())
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, customApiServer, defaultCustomApiServer())
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, wssServer, defaultWssServer())
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, customWssServer, defaultCustomWssServer())
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, versionInfo, defaultVersionInfo())
    ZARVO_STORE_FIELD(ObservableVariantList, QVariantList, adList, QVariantList())
    ZARVO_STORE_FIELD(ObservableVariantList, QVariantList, globalMsgList, QVariantList())
    ZARVO_STORE_FIELD(ObservableVariantList, QVariantList, notificationList, QVariantList())
    ZARVO_STORE_FIELD(ObservableBool, bool, isSystemRun, false)
    ZARVO_STORE_FIELD(ObservableBool, bool, verifyAccountErr, false)
    ZARVO_STORE_FIELD(ObservableBool, bool, powerBoot, true)
    ZARVO_STORE_FIELD(ObservableBool, bool, useCustomTurn, false)
    ZARVO_STORE_FIELD(ObservableBool, bool, useCustomApi, false)
    ZARVO_STORE_FIELD(ObservableBool, bool, useCustomWss, false)
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, packageInfo, defaultPackageInfo())
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, showRtcMap, QVariantMap())
    ZARVO_STORE_FIELD(ObservableTextList, QStringList, logList, QStringList())
    ZARVO_STORE_FIELD(ObservableMap, QVariantMap, args, QVariantMap())
    ZARVO_STORE_FIELD(ObservableBool, bool, wsClientOk, false)
    ZARVO_STORE_FIELD(ObservableInt, int, screenWallQuality, 10)
    ZARVO_STORE_FIELD(ObservableInt, int, screenWallScale, 10)
    ZARVO_STORE_FIELD(ObservableInt, int, screenWallMaxkb, 100)
    ZARVO_STORE_FIELD(ObservableInt, int, screenWallDelay, 1000)
    ZARVO_STORE_FIELD(ObservableText, QString, screenWallSetimg, QStringLiteral("none"))

public:
    explicit Controller(QObject *parent = nullptr);

    // The process-wide store, created on first use.
    static Controller &instance();
    // Replaces the process-wide store with a fresh one (tests only).
    static void resetInstanceForTesting();

    static QVariantMap defaultTurnServer();
    static QVariantMap defaultCustomTurnServer();
    static QVariantMap defaultApiServer();
    static QVariantMap defaultCustomApiServer();
    static QVariantMap defaultWssServer();
    static QVariantMap defaultCustomWssServer();
    static QVariantMap defaultVersionInfo();
    static QVariantMap defaultPackageInfo();
};

#undef ZARVO_STORE_FIELD

}  // namespace zarvo
