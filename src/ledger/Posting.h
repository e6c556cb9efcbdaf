#pragma once
// What every posting function answers (income and expense, special businesses, corrections,
// deletions, scheduled postings, and later goods bills and securities trades).
//
// A posting takes a draft, checks it in a fixed order and commits it in one transaction. When a
// check fails, nothing is written and the answer carries that check's exact message; otherwise
// it carries the new key (BatchNo, SpeciID, ...) and the accounts whose balances changed, which
// the windows turn into their refresh messages.

#include <QList>
#include <QString>
#include <utility>

namespace tavenor::ledger {

// A posting that edits or removes a batch found it gone (another window or the CLI got there first).
inline const QString kMsgBatchGone = QStringLiteral("这笔账务已不存在，可能已被删除！");

// A memo holds at most what a memo field takes in the old data files; every posting checks it.
inline constexpr int kMemoMaxChars = 65535;
inline const QString kMsgMemoTooLong = QStringLiteral("备注不能超过%1个字！");

struct PostingOutcome {
    QString refusal;           // the failing check's message; empty when posted
    int key = 0;               // the business key written or changed
    QList<int> accountsTouched; // FinaIDs, each once

    bool ok() const { return refusal.isEmpty(); }
    static PostingOutcome refused(QString message) {
        PostingOutcome o;
        o.refusal = std::move(message);
        return o;
    }
    static PostingOutcome posted(int key, QList<int> accounts) {
        PostingOutcome o;
        o.key = key;
        o.accountsTouched = std::move(accounts);
        return o;
    }
};

} // namespace tavenor::ledger
