#pragma once
// Messages to the main window. Dialogs and the data module ask the main window to refresh or
// act by posting it a numbered message; it is delivered later on the event loop, so the sender
// finishes its own work first. The numbers are those of the user range (1024 + offset) that
// every sender knows.

#include <QCoreApplication>
#include <QEvent>
#include <QString>

namespace tavenor::app {

enum class MainMessage : int {
    FinaItemGroup = 1125,   // a finance item was saved
    CustType = 1126,        // the contact groups changed
    WebType = 1127,         // the bookmark groups changed
    RefreshFinaBatch = 1128, // the change hub heard batches change (never posted by a writer)
    RefreshFinaInfo = 1129, // the change hub heard accounts change (never posted by a writer)
    LogInfoQuery = 1130,    // the diary list moved to another row
    TopicType = 1131,       // the topic groups changed
    FinaItemSet = 1132,     // the finance item selection window
    GetWebText = 1133,
    WebNavigate = 1134,
    GoodsInfoAdd = 1135,    // the goods selection window
    FuncRight = 1137,       // open the function-rights window
    FinaInputChange = 1225, // the entry mode switched between simple and business
    CopyData = 74,          // a text with a tag (see kCopyDataShowText)
};

// Tag of a copy-data message whose text is shown in the information box.
inline constexpr int kCopyDataShowText = 8200;

class MainMessageEvent : public QEvent {
public:
    MainMessageEvent(MainMessage message, qintptr wParam, qintptr lParam, QString text = {})
        : QEvent(type()), message(message), wParam(wParam), lParam(lParam),
          text(std::move(text)) {}
    static QEvent::Type type() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }

    const MainMessage message;
    const qintptr wParam;
    const qintptr lParam;
    const QString text; // copy-data messages only
};

inline void postMainMessage(QObject* mainWindow, MainMessage message, qintptr wParam = 0,
                            qintptr lParam = 0) {
    if (mainWindow)
        QCoreApplication::postEvent(mainWindow, new MainMessageEvent(message, wParam, lParam));
}

// A text for the main window; with the tag kCopyDataShowText it is shown in the information box.
inline void postCopyData(QObject* mainWindow, int tag, const QString& text) {
    if (mainWindow)
        QCoreApplication::postEvent(
            mainWindow, new MainMessageEvent(MainMessage::CopyData, tag, 0, text));
}

} // namespace tavenor::app
