#pragma once
// Types text key by key into a widget, Chinese characters included (QTest::keyClicks takes
// Latin-1 only): each character is one key press with that text, as an input method commits it.

#include <QString>
#include <QTest>
#include <QWidget>

namespace tavenor::testing {

inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace tavenor::testing
