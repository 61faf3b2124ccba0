#pragma once

#include <QList>
#include <QRect>
#include <QString>

struct _XDisplay;

namespace zarvo::test {

struct RecordedKey {
    QString keysym;      // the key's first-level keysym, by name ("a", "F13", "Return")
    QString text;        // what the key typed, with the modifiers held
    unsigned int state;  // modifier bits held
};

// A small X window on its own connection that takes the keyboard focus and records the key presses and
// button presses it receives, as a desktop application would see them.
class RecordingWindow {
public:
    RecordingWindow(const QString &display, const QRect &geometry);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow &) = delete;
    RecordingWindow &operator=(const RecordingWindow &) = delete;

    // Reads the events that have arrived; keymap changes are followed in order.
    void pump();
    // Pumps until `count` key presses are recorded (or a few seconds pass).
    bool waitForKeys(int count);
    bool waitForButtons(int count);
    // Pumps until the keys have typed `text` (or a few seconds pass).
    bool waitForText(const QString &text);

    const QList<RecordedKey> &keys() const { return m_keys; }
    const QList<unsigned int> &buttons() const { return m_buttons; }
    QString typedText() const;
    void clear();

    _XDisplay *display() const { return m_display; }
    unsigned long window() const { return m_window; }

private:
    _XDisplay *m_display = nullptr;
    unsigned long m_window = 0;
    QList<RecordedKey> m_keys;
    QList<unsigned int> m_buttons;
};

}  // namespace zarvo::test
