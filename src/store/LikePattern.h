#pragma once
// Searches typed by the user go into LIKE conditions as bound patterns, never as SQL text. The
// typed text is taken literally: its "%", "_" and "\" are escaped with "\", so the condition
// must carry `ESCAPE '\'` (kLikeEscape). SQLite's LIKE compares ASCII letters without regard to
// case, as the old engine did, and compares any other character (Chinese, emoji) exactly.

#include <QString>

namespace tavenor::store {

// The ESCAPE clause that goes with likeContains(): " ESCAPE '\'".
inline const QString kLikeEscape = QStringLiteral(" ESCAPE '\\'");

// "%" + text with its wildcards escaped + "%": the rows whose column contains `text`.
inline QString likeContains(const QString& text) {
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

} // namespace tavenor::store
