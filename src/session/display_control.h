#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <map>

namespace zarvo {

class Controller;

// The desktop controls a session needs beyond capture and input: virtual displays, the monitor list,
// the privacy screen and the desktop's visual effects. Each is one native call; native errors are
// printed and swallowed, time-outs reach the caller.
class DisplayControl {
public:
    explicit DisplayControl(Controller &store) : m_store(store) {}

    QCoro::Task<int> createDisplay();  // the new id, or -1
    QCoro::Task<> removeDisplay(int displayId);
    QCoro::Task<> handleInitParsecVdd();
    QCoro::Task<> getAllScreenResolutions();
    QCoro::Task<> updateMonitors();
    QCoro::Task<> phoneDisplayMetrics();
    QCoro::Task<> changePrivacyScreen(int mode, QString txt, QString img);
    // Unless `immediately`, skipped when the last change was less than 500 ms ago.
    QCoro::Task<> disableVisualEffects(bool disable, bool immediately = false);

    // Monitors by screen id, as the native side last reported them.
    const std::map<int, QVariantMap> &screenResolutions() const { return m_screenResolutions; }
    bool parsecVddReady() const { return m_parsecVddReady; }
    QList<int> &virtualDisplayIds() { return m_virtualDisplayIds; }

private:
    Controller &m_store;
    std::map<int, QVariantMap> m_screenResolutions;
    bool m_parsecVddReady = false;
    QList<int> m_virtualDisplayIds;
};

}  // namespace zarvo
