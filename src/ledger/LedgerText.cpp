/*
 * Checks typed names against their column widths and turns amounts into short plain text.
 */
#include "LedgerText.h"

#include "store/Schema.h"

namespace tavenor::ledger {

int characterCount(const QString& text) {
    // This counts code points, not UTF-16 units. A surrogate pair such as an emoji gives 1, where
    // text.size() would give 2.
    return int(text.toUcs4().size());
}

QString checkName(QString& name, const QString& table, const QString& column,
                  const QString& emptyMessage, const QString& tooLongMessage) {
    // The name is trimmed in place, so the caller keeps the trimmed name even when a message comes
    // back.
    name = name.trimmed();
    if (name.isEmpty() && !emptyMessage.isEmpty())
        return emptyMessage;
    // A width of 0 or less skips the length check.
    const int width = store::columnWidth(table, column);
    // Refused rather than cut: a silently shortened name is a different name.
    if (width > 0 && characterCount(name) > width)
        return tooLongMessage.arg(width);
    return {};
}

QString plainAmount(Money amount) {
    // When a point is present, trailing zeros and then the point itself are dropped: "120.5000"
    // becomes "120.5" and "-20.0000" becomes "-20".
    QString text = amount.toString(4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // Trimming "-0.0000" leaves "-0", which is shown as plain 0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace tavenor::ledger
