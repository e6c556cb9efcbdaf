#include "uFunc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QThread>
#include <array>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavenor::store {

// ---- Amount in capitals -------------------------------------------------------------------

namespace {

const QString kCapitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// The unit of each digit, from the second decimal upwards.
const QString kCapitalUnits = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");

// The raw conversion of a whole number of fen: digit and unit pairs, then the zeros folded.
QString capitalsBySteps(std::int64_t fen) {
    // At least three digits, so amounts below one yuan read as "0.05" would: 零元零角伍分.
    const QString digits = QString::number(fen).rightJustified(3, QLatin1Char('0'));
    QStringList pairs; // most significant first
    int k = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        pairs.prepend(QString(kCapitalDigits[digits[i].digitValue()]) + kCapitalUnits[k]);
        ++k;
    }
    // A zero keeps its unit only where the unit marks a group (元, 万, 亿), and always in the
    // leading pair.
    static const QStringList silentUnits = {QStringLiteral("零仟"), QStringLiteral("零佰"),
                                            QStringLiteral("零拾"), QStringLiteral("零角"),
                                            QStringLiteral("零分")};
    for (qsizetype i = pairs.size() - 1; i >= 1; --i)
        if (silentUnits.contains(pairs[i]))
            pairs[i] = QStringLiteral("零");
    QString text = pairs.join(QString());

    const QString twoZeros = QStringLiteral("零零");
    for (qsizetype at = text.indexOf(twoZeros); at >= 0; at = text.indexOf(twoZeros))
        text.replace(at, 2, QStringLiteral("零"));
    for (const QString group : {QStringLiteral("亿"), QStringLiteral("万"), QStringLiteral("元")}) {
        const qsizetype at = text.indexOf(QStringLiteral("零") + group);
        if (at >= 0)
            text.remove(at, 1);
    }
    if (text.endsWith(QStringLiteral("零")))
        text.chop(1);
    if (text.endsWith(QStringLiteral("元")))
        text += QStringLiteral("整");
    else if (!text.endsWith(QStringLiteral("分")) && !text.endsWith(QStringLiteral("角")))
        text += QStringLiteral("元整");
    return text;
}

// The folding above leaves two shapes that no bank form shows: amounts below one yuan start
// with "元" (元零伍分), and an empty wan group under a non-zero yi group leaves "亿万".
QString tidyCapitals(QString text) {
    if (text.startsWith(QStringLiteral("元"))) {
        qsizetype skip = 1;
        while (skip < text.size() && text[skip] == QStringLiteral("零")[0])
            ++skip;
        text.remove(0, skip);
    }
    const qsizetype at = text.indexOf(QStringLiteral("亿万"));
    if (at >= 0) {
        const QChar next = at + 2 < text.size() ? text[at + 2] : QChar();
        // Before 元 nothing is missing; before 零 the zero is written already.
        const bool zeroNeeded = next != QStringLiteral("元")[0] && next != QStringLiteral("零")[0];
        text.replace(at, 2, zeroNeeded ? QStringLiteral("亿零") : QStringLiteral("亿"));
    }
    return text;
}

} // namespace

QString amountInCapitals(Money amount) {
    // Whole fen, half a fen rounding away from zero; only positive amounts have capitals.
    if (amount.units() <= 0)
        return {};
    const std::int64_t fen = (amount.units() + 50) / 100;
    constexpr std::int64_t kLargestFen = 99'999'999'999'999; // 999999999999.99
    if (fen < 1 || fen > kLargestFen)
        return {};
    return tidyCapitals(capitalsBySteps(fen));
}

QString amountInCapitals(double amount) {
    // Written so that NaN is refused too.
    if (!(amount >= 0.01 && amount <= 999999999999.99))
        return {};
    return amountInCapitals(Money::fromDouble(amount));
}

// ---- Name initials ------------------------------------------------------------------------

namespace {

// GB2312 level-1 characters are ordered by pinyin, so a code range gives the initial.
struct InitialRange {
    int first;
    int last;
    char initial;
};
constexpr std::array<InitialRange, 24> kInitialRanges = {{
    {40960, 45216, '_'}, {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'},
    {46318, 46825, 'D'}, {46826, 47009, 'E'}, {47010, 47296, 'F'}, {47297, 47613, 'G'},
    {47614, 48118, 'H'}, {48119, 49061, 'J'}, {49062, 49323, 'K'}, {49324, 49895, 'L'},
    {49896, 50370, 'M'}, {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'},
    {50906, 51386, 'Q'}, {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'},
    {52698, 52979, 'W'}, {52980, 53688, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
}};

char initialOfCode(int code) {
    for (const InitialRange& r : kInitialRanges)
        if (code >= r.first && code <= r.last)
            return r.initial;
    return 0;
}

char initialOfByte(unsigned char b) {
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z'))
        return char(b);
    if (b >= 'a' && b <= 'z')
        return char(b - 'a' + 'A');
    return '_';
}

} // namespace

QByteArray gbkBytes(const QString& text) {
    QStringEncoder encoder("GBK");
    if (encoder.isValid())
        return encoder.encode(text);
    // Without a GBK codec in this Qt every non-ASCII character counts as one byte that is
    // neither digit nor letter, i.e. "_".
    QByteArray bytes;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? char(c.unicode()) : '?';
    return bytes;
}

QString nameInitials(const QString& text) {
    const QByteArray bytes = gbkBytes(text);
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b1 = static_cast<unsigned char>(bytes[i]);
        if (b1 >= 0x81 && i + 1 < bytes.size()) {
            // A double-byte character: its initial, or "_" for one outside level 1.
            const auto b2 = static_cast<unsigned char>(bytes[i + 1]);
            const char initial = initialOfCode(b1 * 256 + b2);
            out += initial ? initial : '_';
            i += 2;
        } else {
            out += initialOfByte(b1);
            ++i;
        }
    }
    return QString::fromLatin1(out);
}

// ---- Small conversions --------------------------------------------------------------------

int dayNumber(const QDate& day) {
    return day.year() * 10000 + day.month() * 100 + day.day();
}

QString urlEncode(const QString& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += QLatin1Char('%');
        out += QLatin1Char(hex[b >> 4]);
        out += QLatin1Char(hex[b & 0x0f]);
    }
    return out;
}

void trimMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QCoreApplication::processEvents();
}

// ---- Waits --------------------------------------------------------------------------------

void waitProcessingEvents(int ms, const bool& closing, const bool& started) {
    QElapsedTimer clock; // monotonic: it does not wrap as a 32-bit tick counter would
    clock.start();
    while (clock.elapsed() < ms && !closing) {
        QCoreApplication::processEvents();
        if (started)
            QThread::msleep(5);
    }
}

void waitInRounds(int ms, const bool& closing) {
    const int rounds = ms / 50 + 1;
    for (int i = 0; i < rounds && !closing; ++i) {
        QThread::msleep(50);
        QCoreApplication::processEvents();
    }
}

// ---- File dialog kinds --------------------------------------------------------------------

namespace {

// "desc(*.a;*.b)|*.a;*.b|…" → {"desc (*.a *.b)", …}: the pairs of a Windows filter in Qt's form.
// "All files" is "*" here: on Linux many files have no dot in their name.
QStringList qtFilters(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].section(QLatin1Char('('), 0, 0).trimmed();
        QString patterns = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

struct FileKind {
    const char* kind;
    const char* extension;
    const char* openFilter;
    const char* saveFilter; // nullptr: the kind cannot be saved
    bool openNeedsExactCase;
};

// The open dialog has always compared the first three kinds exactly.
const FileKind kFileKinds[] = {
    {"TXT", "txt", "文本文件(*.txt)|*.txt|格式文件(*.rtf)|*.rtf|所有文件(*.*)|*.*",
     "文本文件(*.txt)|*.txt|格式文件(*.rtf)|*.rtf|所有文件(*.*)|*.*", true},
    {"PIC", "jpg", "图片文件(*.jpg;*.bmp)|*.jpg;*.bmp|所有文件(*.*)|*.*",
     "图片文件(*.jpg;*.bmp)|*.jpg;*.bmp", true},
    {"BACKUP", "dat", "理财数据文件(*.dat)|*.dat|所有文件(*.*)|*.*", "理财数据文件(*.dat)|*.dat",
     true},
    // Imports read .xlsx workbooks and CSV text too; templates and exports are written as .xls.
    {"EXCEL", "xls", "EXCEL(*.xls;*.xlsx;*.csv)|*.xls;*.xlsx;*.csv", "EXCEL(*.xls)|*.xls", false},
    // "exe" is the first pattern its own filter lists.
    {"EXE", "exe", "执行程序(*.exe)|*.exe|批处理程序(*.bat)|*.bat", nullptr, false},
    {"REPORT", "fr3", "报表文件(*.fr3)|*.fr3|所有文件(*.*)|*.*", nullptr, false},
    {"PDF", "pdf", "PDF文件(*.pdf)|*.pdf", "PDF文件(*.pdf)|*.pdf", false},
};

} // namespace

std::optional<FileDialogSpec> fileDialogSpec(const QString& kind, bool save) {
    const QString upper = kind.toUpper();
    for (const FileKind& k : kFileKinds) {
        const QString name = QString::fromLatin1(k.kind);
        if (save) {
            if (k.saveFilter && upper == name)
                return FileDialogSpec{QString::fromLatin1(k.extension),
                                      qtFilters(QString::fromUtf8(k.saveFilter))};
        } else if ((k.openNeedsExactCase ? kind : upper) == name) {
            return FileDialogSpec{QString::fromLatin1(k.extension),
                                  qtFilters(QString::fromUtf8(k.openFilter))};
        }
    }
    return std::nullopt;
}

QString numberText(double value) {
    // Up to fifteen significant digits: what a double holds of a typed number, without the
    // binary noise of its last digits.
    QString text = QString::number(QString::number(value, 'g', 15).toDouble(), 'f', 10);
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// ---- Pop-up placement ---------------------------------------------------------------------

QRect placePopup(const QRect& control, const QSize& popup, const QRect& workArea) {
    QRect r(QPoint(control.left(), control.bottom() + 1), popup);
    if (r.width() > workArea.width())
        r.setWidth(workArea.width());
    if (r.right() > workArea.right())
        r.moveRight(workArea.right());
    if (r.left() < workArea.left())
        r.moveLeft(workArea.left());
    const int roomAbove = control.top() - workArea.top();
    const int roomBelow = workArea.bottom() - control.bottom();
    if (r.bottom() > workArea.bottom() && roomAbove > roomBelow)
        r.moveBottom(control.top() - 1);
    if (r.top() < workArea.top())
        r.setTop(workArea.top());
    if (r.bottom() > workArea.bottom())
        r.setBottom(workArea.bottom());
    return r;
}

} // namespace tavenor::store
