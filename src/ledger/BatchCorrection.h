#pragma once
// Correcting an account's balance on a day (a "修改余额" batch), and editing such a correction
// or an opening. Every correction is one transaction: it lands whole or not at all, and the
// running balances afterwards are those a full recomputation writes.

#include "Posting.h"
#include "store/AmountInput.h"
#include "store/Moment.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavenor::ledger {

inline const QString kMsgCorrectionAccountGone = QStringLiteral("账户已不存在，可能已被删除！");
inline const QString kMsgCorrectionAccountClosed = QStringLiteral("账户已销户，不能调整余额！");
inline const QString kMsgCorrectionNotNumber = QStringLiteral("调整后余额必须是数字！");
inline const QString kMsgCorrectionRange = QStringLiteral("调整后余额超出范围，不能超过%1！");
inline const QString kMsgCorrectionBadDate = QStringLiteral("日期不对！");
inline const QString kMsgNotCorrection = QStringLiteral("只有管理类账务（开户、修改余额）才能这样修改！");

// ---- Balance corrections ----------------------------------------------------------------

inline const QTime kEmptyDayCorrectionTime{0, 2, 0};

// What the correction dialog shows when it opens.
struct CorrectionStart {
    int batchNo = 0; // 0: a new correction
    int finaId = 0;
    QString finaName;
    store::Moment busiDate; // the batch's moment, or the chosen day at midnight
    Money current;      // 当前余额
    Money target;       // 调整后余额, first equal to current
    QString memo;
};
// A new correction on the account and day: both balances are the day's closing balance.
std::optional<CorrectionStart> newCorrection(const QSqlDatabase& db, int finaId, const QDate& day);
// An existing type-0 batch ("开户", "修改余额", ...): its balance and note.
std::optional<CorrectionStart> loadCorrection(const QSqlDatabase& db, int batchNo);

// 当前余额 for `day`: the batch's own balance on its own day; on another day the closing
// balance with the edited batch moved there at its present amount, so target − 当前余额 is
// exactly what its amount changes by.
Money correctionCurrentBalance(const QSqlDatabase& db, int finaId, const QDate& day,
                               int editedBatchNo = 0);
// Where a new correction on `day` goes: 2 s after the day's latest batch on any account, else
// 00:02:00 of the day.
store::Moment correctionMoment(const QSqlDatabase& db, const QDate& day, int exceptBatchNo = 0);

struct CorrectionDraft {
    int batchNo = 0; // 0: new; else the type-0 batch to change
    int finaId = 0;  // the account of a new correction
    QDate day;
    Money target;
    QString memo;
};
// A new correction books target − the day's closing balance; an edit changes the batch so its
// own balance becomes the target (its time of day kept when the day stays, else placed as a
// new correction on the new day). Less than 0.001 on the same day writes no balance.
// key: the BatchNo written or changed; 0 when nothing needed writing.
PostingOutcome postCorrection(const QSqlDatabase& db, const CorrectionDraft& draft,
                              store::Moment now = store::Moment::now());
// The target as typed, by the rule of a balance the user sets (store::balanceRules: negative
// allowed, three decimals, within range), else the message. A text equal to what the dialog
// showed gives back the value shown, exactly.
struct ParsedTarget {
    std::optional<Money> value;
    QString refusal;
};
inline const QString kCorrectionTargetLabel = QStringLiteral("调整后余额");
store::AmountRules correctionTargetRules();
ParsedTarget parseCorrectionTarget(const QString& text, const store::ShownAmount& shown = {});

} // namespace tavenor::ledger
