#pragma once
// The fee calculator of a share trade ("股票计算器"): from the buy price Pb, the lots N (100
// shares each, Q = 100 N) and the sell price Ps, with the rates in ‰ and the minimum fees in 元:
//   commission K = max(c × Pb × Q / 1000, cmin); transfer fee F = max(t × Q / 1000, tmin);
//   stamp duty M = s × Pb × Q / 1000;
//   成本价 C = (K + M + F) / Q + Pb for 上海A股, (K + M) / Q + Pb otherwise;
//   保本价 E = 2 (K + M + F) / Q + Pb; 抛接价 = Ps − 2 (K + M + F) / Q;
//   止损位 / 止盈位 = (K + M + F) / Q + (1 ∓ L or G / 100) × Pb;
//   净利润 = (Ps − E) × Q; 净利率 = (Ps − E) / Ps × 100; 买入总成本 = C × Q;
//   可回收资金 = (Ps − (C − Pb)) × Q.
// Results are computed from the unrounded C and E; only the display rounds, to "0.###".

#include "store/Money.h"

#include <QString>
#include <QStringList>

namespace tavenor::invest {

enum class StockCalcType { ShanghaiA, ShenzhenA, WarrantA };
// The trade types as the calculator lists them ("  上海A股", …).
const QStringList& stockCalcTypes();

struct StockCalcInput {
    Money buy, lots, sell;
    Money stamp = Money::fromUnits(1 * Money::kScale);      // ‰
    Money commission = Money::fromUnits(3 * Money::kScale); // ‰
    Money commissionMin = Money::fromUnits(5 * Money::kScale);
    Money transfer = Money::fromUnits(1 * Money::kScale);   // ‰ of the share count
    Money transferMin = Money::fromUnits(1 * Money::kScale);
    Money stopLoss = Money::fromUnits(5 * Money::kScale);   // %
    Money takeProfit = Money::fromUnits(5 * Money::kScale); // %
    StockCalcType type = StockCalcType::ShanghaiA;
};

struct StockCalcResult {
    // 成本价 保本价 抛接价 止损位 止盈位 净利润 净利率 买入总成本 可回收资金, as shown.
    QStringList values;
    QString buyExplain, sellExplain;
};

// The titles of the nine results, in the order of StockCalcResult::values.
const QStringList& stockCalcTitles();

StockCalcResult computeStockCalc(const StockCalcInput& in);

// A number as the calculator shows it: at most three decimals, half away from zero, no
// trailing zeros ("10.041", "918", "0").
QString calcNumberText(long double value);

} // namespace tavenor::invest
