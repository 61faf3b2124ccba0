// The desktop's animations through GNOME's setting, with a private settings file.
#include "platform/linux/linux_desktop_channel.h"
#include "test_environment.h"
#include "wait.h"

#include <QFile>
#include <QProcess>

namespace zarvo {
namespace {

class VisualEffectsTest : public test::AgentTest {
protected:
    QString animations()
    {
        QProcess gsettings;
        gsettings.start("gsettings", {"get", "org.gnome.desktop.interface", "enable-animations"});
        gsettings.waitForFinished(10000);
        return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
    }
    void setAnimations(const QString &value)
    {
        QProcess::execute("gsettings", {"set", "org.gnome.desktop.interface", "enable-animations", value});
    }
    // Where the private settings backend keeps what was set.
    QString settingsFile() const { return home() + "/config/glib-2.0/settings/keyfile"; }

    test::ScopedEnv backend{"GSETTINGS_BACKEND", "keyfile"};
    LinuxDesktopChannel channel;
};

TEST_F(VisualEffectsTest, SwitchedOffForTheSessionAndBackOnAfter)
{
    ASSERT_EQ(animations(), "true");
    test::run(channel.disableVisualEffects(true));
    EXPECT_EQ(animations(), "false");
    // In the private backend, not the machine's settings.
    QFile written(settingsFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("enable-animations=false"));
    test::run(channel.disableVisualEffects(true));
    test::run(channel.disableVisualEffects(false));
    EXPECT_EQ(animations(), "true");
}

TEST_F(VisualEffectsTest, AUsersOwnChoiceOfNoAnimationsStays)
{
    setAnimations("false");
    test::run(channel.disableVisualEffects(true));
    test::run(channel.disableVisualEffects(false));
    EXPECT_EQ(animations(), "false");
}

TEST_F(VisualEffectsTest, NothingHappensWhereTheDesktopHasNoSuchSetting)
{
    {
        test::ScopedEnv noSchemas("XDG_DATA_DIRS", home() + "/no-data");
        test::ScopedEnv noOwnSchemas("XDG_DATA_HOME", home() + "/no-data");
        EXPECT_NO_THROW(test::run(channel.disableVisualEffects(true)));
        EXPECT_NO_THROW(test::run(channel.disableVisualEffects(false)));
    }
    // Nothing was written, and a desktop that has the setting keeps its animations.
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_EQ(animations(), "true");
}

}  // namespace
}  // namespace zarvo
