/*
 * A share-trade fee calculator and its display formatting. computeStockCalc turns the Money inputs
 * into long doubles, derives the commission, transfer fee and stamp duty, and fills the nine
 * result strings in the order that stockCalcTitles lists them. Every figure goes through
 * calcNumberText, so only the shown text is rounded and the intermediate values stay exact.
 */
#include "StockCalc.h"

#include <cmath>

namespace tavenor::invest {

const QStringList& stockCalcTypes() {
    static const QStringList types{QStringLiteral("  上海A股"), QStringLiteral("  深圳A股"), QStringLiteral("  权证A股")};
    return types;
}

const QStringList& stockCalcTitles() {
    static const QStringList titles{QStringLiteral("成本价"), QStringLiteral("保本价"), QStringLiteral("抛接价"),
                                    QStringLiteral("止损位"), QStringLiteral("止盈位"), QStringLiteral("净利润"),
                                    QStringLiteral("净利率"), QStringLiteral("买入总成本"), QStringLiteral("可回收资金")};
    return titles;
}

QString calcNumberText(long double value) {
    // Rounds to three places, half away from zero. For example 10.0405 × 1000 = 10040.5 rounds to
    // 10041, giving 10.041. A tiny negative such as −0.0001 rounds to −0, which the next step
    // turns into plain 0.
    long double rounded = std::round(value * 1000.0L) / 1000.0L;
    if (rounded == 0)
        rounded = 0; // no "-0"
    QString text = QString::number(double(rounded), 'f', 3);
    // Strips trailing zeros and then a bare point, so "918.000" becomes "918" and "0.000" becomes
    // "0". The loop only runs while a point remains, so the integer digits are never chopped.
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

StockCalcResult computeStockCalc(const StockCalcInput& in) {
    // Converts a Money value from its fixed-point units to a plain number.
    auto v = [](Money m) { return static_cast<long double>(m.units()) / Money::kScale; };
    const long double pb = v(in.buy), ps = v(in.sell), q = v(in.lots) * 100;
    StockCalcResult r;
    // Both later formulas divide by q, and the fees scale by pb. With either input zero, every
    // result stays blank except the two totals, which show "0".
    if (pb == 0 || q == 0) {
        r.values = QStringList(stockCalcTitles().size(), QString());
        r.values[7] = r.values[8] = QStringLiteral("0");
        r.buyExplain = QStringLiteral("买入市值 + 税费合计");
        r.sellExplain = QStringLiteral("卖出市值 - 税费合计");
        return r;
    }
    // With the defaults (3‰, minimum 5), buy 10 and 10 lots, q = 1000. The commission is max(3 ×
    // 10 × 1000 / 1000, 5) = 30, the transfer fee is max(1, 1) = 1 and the stamp duty is 10, so
    // fees = 41.
    const long double k = std::max(v(in.commission) * pb * q / 1000, v(in.commissionMin));
    const long double f = std::max(v(in.transfer) * q / 1000, v(in.transferMin));
    const long double m = v(in.stamp) * pb * q / 1000;
    const long double fees = k + m + f;
    // Only 上海A股 includes the transfer fee in the cost price. In the example that gives C = 41 /
    // 1000 + 10 = 10.041, while 深圳A股 gives 10.04.
    const long double c = (in.type == StockCalcType::ShanghaiA ? fees : k + m) / q + pb;
    const long double e = 2 * fees / q + pb;
    r.values = {calcNumberText(c),
                calcNumberText(e),
                calcNumberText(ps - 2 * fees / q),
                calcNumberText(fees / q + (1 - v(in.stopLoss) / 100) * pb),
                calcNumberText(fees / q + (1 + v(in.takeProfit) / 100) * pb),
                calcNumberText((ps - e) * q),
                ps == 0 ? QString() : calcNumberText((ps - e) / ps * 100),
                calcNumberText(c * q),
                calcNumberText((ps - (c - pb)) * q)};
    r.buyExplain = QStringLiteral("%1 + %2").arg(calcNumberText(pb * q), calcNumberText((c - pb) * q));
    r.sellExplain = QStringLiteral("%1 - %2").arg(calcNumberText(ps * q), calcNumberText((c - pb) * q));
    return r;
}

} // namespace tavenor::invest
