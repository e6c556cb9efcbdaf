// Stored times inside an hour the machine's time zone skipped or repeated: every posting, edit,
// correction, deletion, schedule run and journal range keeps the wall-clock text as stored and
// every balance as verify sums it.
#include "../store/TestDataFile.h"
#include "../support/ZoneGuard.h"
#include "CliRun.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/FinaBatchPosting.h"
#include "ledger/Schedules.h"
#include "store/Moment.h"
#include "store/PickLists.h"

namespace tavenor::store::test {
namespace {

struct ZoneDay {
    const char* zone;
    const char* day;
    const char* odd;        // a time of `day` inside the skipped or repeated hour
    const char* correction; // where a correction after the batch at `odd` goes: 2 s later
};

class CliInZones : public DataFileTest, public ::testing::WithParamInterface<ZoneDay> {
protected:
    int account(int type, const char* name, const char* balance) {
        ledger::AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        return int(ledger::saveAccount(db(), d).key);
    }
    CliRun cli(const QStringList& args) {
        closeDb();
        return runCliOn(dataPath(), args);
    }
    // verify's answer on the file as it is now.
    QString verify() { return cli({QStringLiteral("verify")}).out; }
    Money balance(int finaId) {
        return Money::fromVariant(scalar(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {finaId}));
    }
    QVariant busiDateOf(int batchNo) {
        return scalar(db(), "SELECT BusiDate FROM tFinaBatch WHERE BatchNo = ?", {batchNo});
    }
    static Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }
};

TEST_P(CliInZones, KeepTheStoredMomentAndEveryBalance) {
    const ZoneDay& z = GetParam();
    const tavenor::test::ZoneGuard zone(z.zone);
    const QString day = QString::fromLatin1(z.day);
    const QString odd = day + QLatin1Char(' ') + QString::fromLatin1(z.odd);
    const QString ok = QStringLiteral("ok\n");
    const int cash = account(ledger::kFinaTypeMoney, "钱包", "0");
    const int bank = account(ledger::kFinaTypeBank, "工商银行", "0");
    const QString salary = scalar(db(), "SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemName = '工资'").toString();
    const QString c = QString::number(cash), b = QString::number(bank);

    // Postings at the odd moment: an income and a deposit from the wallet.
    const CliRun income = cli({"income", "--account", c, "--line", salary + ":100", "--date", odd});
    ASSERT_EQ(income.status, 0) << income.err.toStdString();
    const int incomeNo = income.out.trimmed().toInt();
    EXPECT_EQ(busiDateOf(incomeNo).toString(), odd);
    const CliRun deposit = cli({"business", "1", "--first", b, "--second", c, "--amount", "50", "--date", odd});
    ASSERT_EQ(deposit.status, 0) << deposit.err.toStdString();
    const int speciId = deposit.out.trimmed().toInt();
    EXPECT_EQ(scalar(db(), "SELECT group_concat(BusiDate, '|') FROM tFinaBatch WHERE SpeciID = ?", {speciId}).toString(),
              odd + QLatin1Char('|') + odd);
    EXPECT_EQ(verify(), ok);

    // A correction of the day lands 2 s after its last batch, on the wall clock.
    const CliRun adjust = cli({"adjust", "--account", c, "--date", day, "--balance", "2000"});
    ASSERT_EQ(adjust.status, 0) << adjust.err.toStdString();
    const int correctionNo = adjust.out.trimmed().toInt();
    ASSERT_GT(correctionNo, 0);
    EXPECT_EQ(busiDateOf(correctionNo).toString(), day + QLatin1Char(' ') + QString::fromLatin1(z.correction));
    EXPECT_EQ(ledger::GetDayEndBal(db(), cash, QDate::fromString(day, Qt::ISODate)), m("2000"));
    EXPECT_EQ(balance(cash), m("2000"));
    EXPECT_EQ(verify(), ok);

    // Its edit changes it, not adds it again.
    const CliRun edit = cli({"adjust", "--batch", QString::number(correctionNo), "--balance", "1500"});
    ASSERT_EQ(edit.status, 0) << edit.err.toStdString();
    EXPECT_EQ(balance(cash), m("1500"));
    EXPECT_EQ(verify(), ok);

    // The income edited as the window does: loaded at its moment, saved with a new amount.
    std::optional<ledger::FinaBatchDraft> draft = ledger::loadFinaBatch(db(), incomeNo);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->busiDate.toString(), odd);
    draft->lines[0].amount = m("300");
    PickLists lists;
    ASSERT_TRUE(ledger::postFinaBatch(db(), *draft, lists).ok());
    EXPECT_EQ(busiDateOf(incomeNo).toString(), odd);
    EXPECT_EQ(balance(cash), m("1700"));
    EXPECT_EQ(verify(), ok);

    // The journal's range of the day holds the odd moment's rows.
    const CliRun journal = cli({"journal", "--from", day, "--to", day});
    ASSERT_EQ(journal.status, 0) << journal.err.toStdString();
    EXPECT_TRUE(journal.out.contains(QStringLiteral("收入:300元"))) << journal.out.toStdString();
    EXPECT_EQ(journal.out.count(day), 4) << journal.out.toStdString(); // income, correction, deposit's two

    // Deletions give back exactly what the batches held.
    ASSERT_EQ(cli({"delete", "--batch", QString::number(incomeNo)}).status, 0);
    ASSERT_EQ(cli({"delete", "--business", QString::number(speciId)}).status, 0);
    EXPECT_EQ(balance(cash), m("1450"));
    EXPECT_EQ(balance(bank), Money());
    EXPECT_EQ(verify(), ok);

    // A schedule last run at the odd moment posts every day since, and moves on.
    ledger::ScheduleDraft s = ledger::newScheduleDraft(2, cash, salary.toInt());
    s.finaItemType = 1;
    s.amount = m("3");
    s.timing.busiType = ledger::kDaily;
    const Moment lastRun = Moment::fromStored(odd);
    ASSERT_TRUE(ledger::saveSchedule(db(), s, lastRun).ok());
    EXPECT_EQ(scalar(db(), "SELECT LastDate FROM dFinaTimer").toString(), odd);
    const QString twoDaysOn = lastRun.addDays(2).dateText();
    const CliRun run = cli({"run-schedules", "--today", twoDaysOn});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("postings\t2"))) << run.out.toStdString();
    EXPECT_TRUE(scalar(db(), "SELECT LastDate FROM dFinaTimer").toString().startsWith(twoDaysOn));
    EXPECT_EQ(balance(cash), m("1456"));
    EXPECT_EQ(verify(), ok);
}

INSTANTIATE_TEST_SUITE_P(
    SkippedAndRepeatedHours, CliInZones,
    ::testing::Values(ZoneDay{"Asia/Shanghai", "1988-04-17", "02:30:00", "02:30:02"},    // skipped
                      ZoneDay{"Asia/Shanghai", "1988-09-11", "01:59:59", "02:00:01"},    // repeated
                      ZoneDay{"America/New_York", "2026-03-08", "02:30:00", "02:30:02"}, // skipped
                      ZoneDay{"America/New_York", "2026-11-01", "01:59:59", "02:00:01"}  // repeated
                      ),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace tavenor::store::test
