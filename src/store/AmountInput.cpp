/*
 * Turns typed text into exact Money and checks it against an AmountRules. normalizedNumberText
 * folds full-width characters and the ideographic space to ASCII and trims the ends. parseAmount
 * then checks the sign, the thousands groups and the fraction, and builds the value in
 * ten-thousandths without floating point before passing it to checkAmount for the range, sign,
 * zero and decimals rules. amountProblemText turns a problem into a message, using the rules'
 * label when one is set. The rule factories fix the decimals, sign, zero and limit for each kind
 * of field.
 */
#include "AmountInput.h"

#include <algorithm>

namespace tavenor::store {

namespace {

// Full-width forms (U+FF01…U+FF5E) sit at a fixed distance from their ASCII forms.
constexpr char16_t kFullWidthFirst = 0xFF01;
constexpr char16_t kFullWidthLast = 0xFF5E;
// Subtracting this offset maps a full-width character to its ASCII form: U+FF11 becomes '1'
// (0x31).
constexpr char16_t kFullWidthOffset = 0xFF01 - 0x21;
constexpr char16_t kIdeographicSpace = 0x3000;

bool isBlank(QChar c) { return c.isSpace() || c.unicode() == kIdeographicSpace; }
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The whole part with its thousands separators: either no separator at all, or a first group
// of one to three digits followed by groups of exactly three.
bool wholePartWellFormed(QStringView whole) {
    if (!whole.contains(QLatin1Char(',')))
        return std::all_of(whole.begin(), whole.end(), isAsciiDigit);
    const QList<QStringView> groups = whole.split(QLatin1Char(','));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView g = groups[i];
        if (!std::all_of(g.begin(), g.end(), isAsciiDigit))
            return false;
        // "1,234,567" passes. ",123" fails on its empty first group, "1234,567" on a first group
        // of four digits and "1,23" on a short group.
        if (i == 0 ? (g.isEmpty() || g.size() > 3) : g.size() != 3)
            return false;
    }
    return true;
}

} // namespace

QString normalizedNumberText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == kIdeographicSpace)
            out += QLatin1Char(' ');
        else if (u >= kFullWidthFirst && u <= kFullWidthLast)
            out += QChar(char16_t(u - kFullWidthOffset));
        else
            out += c;
    }
    qsizetype begin = 0, end = out.size();
    // isBlank trims other Unicode spaces too, not only the ideographic space converted above.
    while (begin < end && isBlank(out[begin]))
        ++begin;
    while (end > begin && isBlank(out[end - 1]))
        --end;
    return out.mid(begin, end - begin);
}

ParsedAmount parseAmount(QStringView text, const AmountRules& rules) {
    const QString s = normalizedNumberText(text);
    if (s.isEmpty())
        return {Money(), AmountProblem::Empty};
    qsizetype i = 0;
    bool negative = false;
    // Only one leading sign is taken: "--5" leaves "-5" as the whole part, which fails the digit
    // check.
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        negative = s[0] == QLatin1Char('-');
        i = 1;
    }
    const QStringView body = QStringView(s).mid(i);
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? body : body.left(point);
    const QStringView fraction = point < 0 ? QStringView() : body.mid(point + 1);
    // A lone sign or point, such as "-" or ".", is NotNumber, while ".5" passes with an empty
    // whole part.
    if (whole.isEmpty() && fraction.isEmpty())
        return {Money(), AmountProblem::NotNumber};
    if (!whole.isEmpty() && !wholePartWellFormed(whole))
        return {Money(), AmountProblem::NotNumber};
    if (!std::all_of(fraction.begin(), fraction.end(), isAsciiDigit))
        return {Money(), AmountProblem::NotNumber};

    // Exact: the digits are gathered into whole ten-thousandths; any overflow is out of range.
    const int decimals = std::clamp(rules.decimals, 0, 4);
    // Trailing zeros beyond the field's decimals change nothing ("5.000" in a 2-decimal field).
    qsizetype significant = fraction.size();
    // Trailing fraction zeros do not count against decimals: "5.000" with 2 decimals has 0
    // significant digits.
    while (significant > 0 && fraction[significant - 1] == QLatin1Char('0'))
        --significant;
    if (significant > decimals)
        return {Money(), AmountProblem::TooManyDecimals};
    std::int64_t units = 0;
    for (QChar c : whole) {
        if (c == QLatin1Char(','))
            continue;
        // The check before multiplying keeps units*10 from overflowing int64, and the check after
        // it keeps the later multiplication by kScale within kMaxUnits.
        if (units > Money::kMaxUnits / 10)
            return {Money(), AmountProblem::OutOfRange};
        units = units * 10 + c.digitValue();
        if (units > Money::kMaxUnits / Money::kScale)
            return {Money(), AmountProblem::OutOfRange};
    }
    // With ten-thousandths as units, "12.34" becomes 120000, then 3000 and 400 are added, giving
    // 123400.
    units *= Money::kScale;
    std::int64_t place = Money::kScale / 10;
    // significant is at most 4 at this point, so place is still at least 1 for every digit read.
    for (qsizetype d = 0; d < significant; ++d, place /= 10)
        units += fraction[d].digitValue() * place;
    if (units > Money::kMaxUnits)
        return {Money(), AmountProblem::OutOfRange};
    const Money value = Money::fromUnits(negative ? -units : units);
    const AmountProblem problem = checkAmount(value, rules);
    // On any problem the value returned is a zero Money, never the rejected amount.
    return {problem == AmountProblem::None ? value : Money(), problem};
}

AmountProblem checkAmount(Money value, const AmountRules& rules) {
    // A field limit above Money::max() is capped to it, and the same bound applies to negative
    // values.
    const Money limit = std::min(rules.max, Money::max());
    if (value > limit || value < -limit)
        return AmountProblem::OutOfRange;
    if (value < Money() && !rules.allowNegative)
        return AmountProblem::Negative;
    if (value.isZero() && !rules.allowZero)
        return AmountProblem::Zero;
    std::int64_t step = 1;
    // step is the smallest allowed unit: with 2 decimals it is 100, so 1.2345 (12345 units) gives
    // TooManyDecimals.
    for (int d = std::clamp(rules.decimals, 0, 4); d < 4; ++d)
        step *= 10;
    if (value.units() % step != 0)
        return AmountProblem::TooManyDecimals;
    return AmountProblem::None;
}

QString editableAmount(Money value) {
    QString text = value.toString(4);
    // Trailing zeros beyond the second decimal say nothing; the value stays exact.
    while (text.endsWith(QLatin1Char('0')) && text.size() - text.indexOf(QLatin1Char('.')) > 3)
        text.chop(1);
    return text;
}

ParsedAmount ShownAmount::read(QStringView typed, const AmountRules& rules) const {
    // While the typed text still equals the shown text, the stored value is returned unparsed, so
    // a value shown shorter keeps its full precision.
    if (!text.isEmpty() && normalizedNumberText(typed) == text)
        return {value, AmountProblem::None};
    return parseAmount(typed, rules);
}

AmountRules entryAmountRules() {
    AmountRules r;
    r.decimals = kMoneyDecimals;
    r.allowNegative = false;
    return r;
}

AmountRules speciAmountRules() { return entryAmountRules(); }

AmountRules balanceRules(const QString& label) {
    AmountRules r;
    r.decimals = kMoneyDecimals;
    r.label = label;
    return r;
}

AmountRules ratePer100Rules() {
    AmountRules r;
    r.decimals = 4;
    r.allowNegative = false;
    r.allowZero = false;
    // The cap is kMaxRate per 100, expressed in ten-thousandths.
    r.max = Money::fromUnits(std::int64_t(kMaxRate) * 100 * Money::kScale);
    r.label = QStringLiteral("汇率");
    return r;
}

AmountRules priceRules() {
    AmountRules r;
    r.decimals = 4;
    r.allowNegative = false;
    r.label = QStringLiteral("价格");
    return r;
}

AmountRules quantityRules(int decimals) {
    AmountRules r;
    r.decimals = decimals;
    r.allowNegative = false;
    r.label = QStringLiteral("数量");
    return r;
}

QString amountProblemText(AmountProblem problem, const AmountRules& rules) {
    const int decimals = std::clamp(rules.decimals, 0, 4);
    const Money limit = std::min(rules.max, Money::max());
    if (!rules.label.isEmpty()) {
        switch (problem) {
        case AmountProblem::None: return {};
        case AmountProblem::Empty: return kMsgFieldEmpty.arg(rules.label);
        case AmountProblem::NotNumber: return kMsgFieldNotNumber.arg(rules.label);
        case AmountProblem::TooManyDecimals:
            // With 0 decimals the message asks for a whole number, not for fewer decimals.
            return decimals == 0 ? kMsgFieldWhole.arg(rules.label)
                                 : kMsgFieldTooManyDecimals.arg(rules.label).arg(decimals);
        case AmountProblem::Negative: return kMsgFieldNegative.arg(rules.label);
        case AmountProblem::OutOfRange: return kMsgFieldOutOfRange.arg(rules.label, limit.toString(0));
        case AmountProblem::Zero: return kMsgFieldZero.arg(rules.label);
        }
        return {};
    }
    // Without a label, only a limit below Money::max() gets the message that names the limit,
    // under "金额"; otherwise the generic range message is used.
    if (problem == AmountProblem::OutOfRange && limit != Money::max())
        return kMsgFieldOutOfRange.arg(QStringLiteral("金额"), limit.toString(0));
    switch (problem) {
    case AmountProblem::None: return {};
    case AmountProblem::Empty: return kMsgAmountEmpty;
    case AmountProblem::NotNumber: return kMsgAmountNotNumber;
    case AmountProblem::TooManyDecimals:
        return kMsgAmountTooManyDecimals.arg(decimals);
    case AmountProblem::Negative: return kMsgAmountNegative;
    case AmountProblem::OutOfRange: return kMsgAmountOutOfRange;
    case AmountProblem::Zero: return kMsgAmountZero;
    }
    return {};
}

} // namespace tavenor::store
