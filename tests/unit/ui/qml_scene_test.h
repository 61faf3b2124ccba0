#pragma once

#include "core/controller.h"
#include "main_window.h"
#include "shell/app_shell.h"
#include "test_environment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace zarvo::test {

// A scene of the window's QML pieces in a real window, drawn in software as the window draws it.
class QmlSceneTest : public AgentTest {
protected:
    // Loads `qml` (a Window) against `shell` and waits until it shows.
    void loadScene(const char *qml, AppShell &shell)
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        registerUiTypes(Controller::instance(), shell);
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/ZarvoDesk/qml/TestScene.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Before the shell of the derived test goes: the scene refers to it.
    void TearDown() override
    {
        window.reset();
        engine.reset();
    }

    // Items of the scene by object name, depth first; delegates hang in it by their visual parents only.
    QList<QQuickItem *> items(const char *name) const
    {
        QList<QQuickItem *> found;
        collect(window->contentItem(), QString::fromUtf8(name), found);
        return found;
    }
    QQuickItem *item(const char *name) const { return items(name).value(0); }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

private:
    static void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> &found)
    {
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name)
                found.append(child);
            collect(child, name, found);
        }
    }
};

}  // namespace zarvo::test
