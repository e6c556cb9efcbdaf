#pragma once
// Window tests answer the modal windows the code under test opens: `answer` runs on the next
// one, from the event loop that its exec() starts.

#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace tavenor::testing {

inline void answerModal(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        answer(modal);
    });
}

} // namespace tavenor::testing
