#pragma once
// Small helpers shared by every part of the program: amounts in Chinese capital numerals, the
// pinyin initials of a name, day numbers, URL encoding, the kinds of file dialogs, where a
// pop-up list opens, the process-wide date formats and the waits that keep the window alive
// during long operations. No windows here (see store/forms/uFuncForms.h); JPEG pictures are in
// store/pictures/Pictures.h.

#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavenor::store {

// Date and time formats of the whole program (what the user sees and types).
inline constexpr char kShortDateFormat[] = "yyyy-MM-dd";
inline constexpr char kShortTimeFormat[] = "HH:mm:ss";
inline constexpr char kLongTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
inline constexpr char kDateSeparator = '-';
inline constexpr char kTimeSeparator = ':';

// The amount as written on a cheque or bill: 1234.50 → 壹仟贰佰叁拾肆元伍角. Covers 0.01 to
// 999999999999.99; anything else (zero and negative amounts included) gives the empty text.
// Amounts below one yuan start with the jiao or fen (0.05 → 伍分), and a zero wan group under a
// non-zero yi group reads as on a bank form (1000000000.00 → 壹拾亿元整).
// The digits come from the exact money type; the double form rounds to four decimals first.
QString amountInCapitals(Money amount);
QString amountInCapitals(double amount);

// The initials of a name for quick search ("苹果汁500ml" → "PGZ500ML"), read from the GBK
// bytes of the text: a GB2312 level-1 character gives its pinyin initial; digits and letters
// stay (letters upper-cased); everything else, other Chinese characters included, gives one
// "_" per character.
QString nameInitials(const QString& text);

// A quantity or any stored double as a field shows it: up to fifteen significant digits, without
// trailing zeros or an exponent ("12.5", "-3", "0", "6901234567890").
QString numberText(double value);

// The text's GBK bytes (a Chinese character takes two), for rules that count them. Without a GBK
// codec in this Qt every non-ASCII character becomes one "?".
QByteArray gbkBytes(const QString& text);

// 2024-03-05 → 20240305.
int dayNumber(const QDate& day);

// Every byte of the UTF-8 text as "%" and two upper-case hexadecimal digits ("a" → "%61").
QString urlEncode(const QString& text);

// Hands the freed heap back to the system (glibc's malloc_trim), then processes pending
// events.
void trimMemory();

// Keeps the program responsive during a pause: processes events until `ms` milliseconds have
// passed or `closing` is set. Once `started` is set the loop sleeps 5 ms between rounds, so it
// does not spin. The flags belong to the data module and may change while waiting.
void waitProcessingEvents(int ms, const bool& closing, const bool& started);
// The same pause in rounds of 50 ms (sleep, then process events), ms / 50 + 1 rounds, ending
// early when `closing` is set.
void waitInRounds(int ms, const bool& closing);

// What the file dialog of a kind offers: its default extension (without dot) and its filters
// in Qt's form ("文本文件 (*.txt)").
struct FileDialogSpec {
    QString defaultExtension;
    QStringList filters;
};
// The kinds are "TXT", "PIC", "BACKUP", "EXCEL", "EXE" and "REPORT" for opening (the last three
// in any letter case) and "TXT", "PIC", "BACKUP", "EXCEL" in any letter case for saving.
// Nothing for any other kind.
std::optional<FileDialogSpec> fileDialogSpec(const QString& kind, bool save);

// Where a pop-up list opens for a control (all rectangles in global coordinates): below the
// control with left edges aligned, no wider than the work area, shifted to stay inside it,
// above the control when it does not fit below and there is more room above, and finally cut
// to the work area's height.
QRect placePopup(const QRect& control, const QSize& popup, const QRect& workArea);

} // namespace tavenor::store
