// Settings of dUserCfg, the counters of dIDInfo and the login secrets of dSysCfg.
#include "TestDataFile.h"
#include "store/ConfigStore.h"
#include "store/PasswordHash.h"

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

class ConfigStoreTest : public DataFileTest {
protected:
    int settingRows(const QString& group, const QString& item) {
        return scalar(db(), QStringLiteral("SELECT count(*) FROM dUserCfg WHERE CfgGroup = ? AND CfgItem = ?"),
                      {group, item})
            .toInt();
    }
};

} // namespace

TEST_F(ConfigStoreTest, ReadingAMissingSettingStoresItsDefault) {
    const QString group = QStringLiteral("Param"), item = QStringLiteral("WaitInputTime");
    EXPECT_EQ(settingRows(group, item), 0);
    EXPECT_EQ(readSetting(db(), group, item, QStringLiteral("120")), QStringLiteral("120"));
    EXPECT_EQ(settingRows(group, item), 1);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT CfgText FROM dUserCfg WHERE CfgGroup = ? AND CfgItem = ?"),
                     {group, item})
                  .toString(),
              QStringLiteral("120"));
    // The stored value wins over a later default, and no second row appears.
    EXPECT_EQ(readSetting(db(), group, item, QStringLiteral("300")), QStringLiteral("120"));
    EXPECT_EQ(settingRows(group, item), 1);
}

TEST_F(ConfigStoreTest, WrittenSettingsReadBackAfterReopening) {
    const QString footer = QStringLiteral("保留此据做换货凭证（7天内有效）\n   谢谢惠顾!");
    writeSetting(db(), QStringLiteral("Pos"), QStringLiteral("printFooter"), footer);
    writeSetting(db(), QStringLiteral("Param"), QStringLiteral("NeedCheckInput"), QStringLiteral("0"));
    writeSetting(db(), QStringLiteral("Param"), QStringLiteral("NeedCheckInput"), QStringLiteral("-1"));
    writeSetting(db(), QStringLiteral("Report"), QStringLiteral("BuyPrintDef"), QStringLiteral("it's 100%"));
    closeDb();

    EXPECT_EQ(readSetting(db(), QStringLiteral("Pos"), QStringLiteral("printFooter"), {}), footer);
    EXPECT_EQ(readSetting(db(), QStringLiteral("Param"), QStringLiteral("NeedCheckInput"), QStringLiteral("0")),
              QStringLiteral("-1"));
    EXPECT_EQ(settingRows(QStringLiteral("Param"), QStringLiteral("NeedCheckInput")), 1);
    EXPECT_EQ(readSetting(db(), QStringLiteral("Report"), QStringLiteral("BuyPrintDef"), {}),
              QStringLiteral("it's 100%"));
}

TEST(SettingIsTrue, BooleanTexts) {
    const std::pair<const char*, bool> cases[] = {
        {"true", true},   {"TRUE", true}, {" True ", true}, {"-1", true},  {"1", true},
        {"false", false}, {"0", false},   {"", false},     {"yes", false}, {"2", false},
    };
    for (const auto& [text, wanted] : cases)
        EXPECT_EQ(settingIsTrue(QString::fromLatin1(text)), wanted) << "'" << text << "'";
}

TEST_F(ConfigStoreTest, MissingCounterStartsAtOne) {
    EXPECT_EQ(nextId(db(), QStringLiteral("WarnInfo")), 1);
    EXPECT_EQ(nextId(db(), QStringLiteral("WarnInfo")), 2);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT count(*) FROM dIDInfo WHERE IDType = 'WarnInfo'")).toInt(), 1);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT IDValue FROM dIDInfo WHERE IDType = 'WarnInfo'")).toInt(), 2);
    // Counters are independent of each other.
    EXPECT_EQ(nextId(db(), QStringLiteral("goodsBatchID")), 1);
}

TEST_F(ConfigStoreTest, AccountNumbersContinueAfterTheCounterpartsAndAreNeverReused) {
    const int first = nextId(db(), QStringLiteral("FinaID"));
    EXPECT_EQ(first, 1001);
    exec(db(), QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaName, Status) VALUES(?, 1, '现金', 0)"),
         {first});
    exec(db(), QStringLiteral("DELETE FROM dFinaInfo WHERE FinaID = ?"), {first});
    closeDb();
    EXPECT_EQ(nextId(db(), QStringLiteral("FinaID")), 1002);
}

TEST_F(ConfigStoreTest, ProtectStoredSecretsHashesWhatAnOlderProgramLeftInTheClear) {
    exec(db(), QStringLiteral("UPDATE dSysCfg SET LoginPwd = 'abc123', PwdAnswer = '我的小学'"));
    EXPECT_TRUE(protectStoredSecrets(db()));
    SysConfig cfg = readSysConfig(db());
    EXPECT_TRUE(isSecretHash(cfg.loginPwd));
    EXPECT_TRUE(isSecretHash(cfg.pwdAnswer));
    EXPECT_TRUE(verifySecret(cfg.loginPwd, QStringLiteral("abc123")));
    EXPECT_TRUE(verifySecret(cfg.pwdAnswer, QStringLiteral("我的小学")));
    EXPECT_FALSE(verifySecret(cfg.loginPwd, QStringLiteral("abc1234")));
    // A second run finds nothing left to hash and does not hash the hashes again.
    EXPECT_FALSE(protectStoredSecrets(db()));
    EXPECT_EQ(readSysConfig(db()).loginPwd, cfg.loginPwd);
}

// The login trims what is typed; an old clear password with blanks around it must be hashed
// trimmed, or its owner could never log in again. The recovery answer is compared exactly.
TEST_F(ConfigStoreTest, ProtectStoredSecretsHashesThePasswordTrimmedAndTheAnswerAsStored) {
    struct Row {
        const char* storedPassword;
        const char* loginTyped; // what the login compares: the typed text, trimmed
        const char* storedAnswer;
    };
    for (const Row& r : {Row{" abc123  ", "abc123", " 我的小学 "}, Row{"\tpass word\t", "pass word", "x"},
                         Row{"   ", "", "答案"}}) {
        SCOPED_TRACE(r.storedPassword);
        exec(db(), QStringLiteral("UPDATE dSysCfg SET LoginPwd = ?, PwdAnswer = ?"),
             {QString::fromUtf8(r.storedPassword), QString::fromUtf8(r.storedAnswer)});
        EXPECT_TRUE(protectStoredSecrets(db()));
        const SysConfig cfg = readSysConfig(db());
        EXPECT_TRUE(verifySecret(cfg.loginPwd, QString::fromUtf8(r.loginTyped)));
        EXPECT_TRUE(cfg.loginPwd.isEmpty() || isSecretHash(cfg.loginPwd));
        EXPECT_TRUE(verifySecret(cfg.pwdAnswer, QString::fromUtf8(r.storedAnswer)));
        EXPECT_FALSE(verifySecret(cfg.pwdAnswer, QString::fromUtf8(r.storedAnswer).trimmed()) &&
                     QString::fromUtf8(r.storedAnswer) != QString::fromUtf8(r.storedAnswer).trimmed());
    }
}

TEST_F(ConfigStoreTest, ProtectStoredSecretsKeepsEmptySecretsEmpty) {
    exec(db(), QStringLiteral("UPDATE dSysCfg SET LoginPwd = '', PwdAnswer = ''"));
    EXPECT_FALSE(protectStoredSecrets(db()));
    const SysConfig cfg = readSysConfig(db());
    EXPECT_TRUE(cfg.loginPwd.isEmpty());
    EXPECT_TRUE(cfg.pwdAnswer.isEmpty());
    EXPECT_TRUE(verifySecret(cfg.loginPwd, QString()));
}

TEST_F(ConfigStoreTest, BusiDateAndAppVerAreWritten) {
    writeBusiDate(db(), Moment::of(QDate(2024, 2, 29), QTime(8, 30, 5)));
    writeAppVer(db(), QStringLiteral("2.2.0.4"));
    const SysConfig cfg = readSysConfig(db());
    EXPECT_EQ(cfg.busiDate.toString(), QStringLiteral("2024-02-29 08:30:05"));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT BusiDate FROM dSysCfg")).toString(),
              QStringLiteral("2024-02-29 08:30:05"));
    EXPECT_EQ(cfg.appVer, QStringLiteral("2.2.0.4"));
}

TEST(VerifySecret, MatchesOnlyTheExactSecret) {
    const QString hashed = hashSecret(QStringLiteral("abc"));
    const QString hashedBlank = hashSecret(QStringLiteral(" "));
    ASSERT_TRUE(isSecretHash(hashed));
    ASSERT_TRUE(isSecretHash(hashedBlank));
    EXPECT_TRUE(hashSecret(QString()).isEmpty());
    const struct {
        QString stored;
        const char* secret;
        bool matches;
    } cases[] = {
        {QString(), "", true},       // no password: only the empty field logs in
        {QString(), " ", false},
        {QString(), "abc", false},
        {hashed, "abc", true},
        {hashed, "abc ", false},     // blanks matter
        {hashed, " abc", false},
        {hashed, "ABC", false},
        {hashed, "", false},
        {hashedBlank, " ", true},
        {hashedBlank, "", false},
        {QStringLiteral("abc"), "abc", false}, // a secret in the clear is no hash
    };
    for (const auto& c : cases)
        EXPECT_EQ(verifySecret(c.stored, QString::fromLatin1(c.secret)), c.matches)
            << "stored '" << c.stored.left(12).toStdString() << "' secret '" << c.secret << "'";
}

// A counter never goes back and never hands out a number in use: without its row it starts
// past the largest number in use (a file upgraded through 1.552 keeps no "FinaID" row), behind
// the numbers in use it jumps past them, ahead of them (numbers of purged rows) it goes on.
struct CounterInUse {
    const char* counter;
    const char* insertInUse; // puts number ? into the place the counter's numbers go
};

void PrintTo(const CounterInUse& c, std::ostream* os) { *os << c.counter; }

class CounterInUseTest : public DataFileTest, public ::testing::WithParamInterface<CounterInUse> {};

TEST_P(CounterInUseTest, StartsPastTheLargestNumberInUseAndNeverGoesBack) {
    const CounterInUse& c = GetParam();
    const QString counter = QString::fromLatin1(c.counter);
    constexpr int kInUse = 5057; // below the built-in items of fixed number (999998, 999999)
    exec(db(), QString::fromUtf8(c.insertInUse), {kInUse});
    auto setCounter = [&](const QVariant& value) {
        exec(db(), QStringLiteral("DELETE FROM dIDInfo WHERE IDType = ?"), {counter});
        if (value.isValid())
            exec(db(), QStringLiteral("INSERT INTO dIDInfo(IDType, IDValue) VALUES(?, ?)"), {counter, value});
    };
    setCounter(QVariant()); // no row
    EXPECT_EQ(nextId(db(), counter), kInUse + 1);
    EXPECT_EQ(nextId(db(), counter), kInUse + 2);
    setCounter(3); // behind the numbers in use
    EXPECT_EQ(nextId(db(), counter), kInUse + 1);
    setCounter(9000); // ahead: the numbers of purged rows are not handed out again
    EXPECT_EQ(nextId(db(), counter), 9001);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT count(*) FROM dIDInfo WHERE IDType = ?"), {counter}).toInt(), 1);
}

const CounterInUse kCountersInUse[] = {
    {"FinaID", "INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaName, Status) VALUES(?, 1, '现金', 0)"},
    {"FinaItemID", "INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, FinaItemGroup, FinaItemName, "
                   "FinaItemLevel) VALUES(?, 2, 0, '餐饮', 1)"},
    // A detail whose batch is gone still holds its number.
    {"BatchNo", "INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal) VALUES(1, ?, 1, 5)"},
    {"SpeciID", "INSERT INTO tSpeciBusi(SpeciID, BusiProp, FinaID, FinaID2, OccurBal) VALUES(?, 1, 1001, 1002, 5)"},
    {"goodsBatchID", "INSERT INTO tGoodsBatch(GoodsBatchID) VALUES(?)"},
    {"GoodsID", "INSERT INTO dGoodsInfo(GoodsID, GoodsName) VALUES(?, '牛奶')"},
    {"ImgID", "INSERT INTO dImageInfo(ImgID, ImgGroup) VALUES(?, 'CustImage')"},
    {"WarnInfo", "INSERT INTO dWarnInfo(ID, WarnTitle) VALUES(?, '交电费')"},
};

INSTANTIATE_TEST_SUITE_P(Counters, CounterInUseTest, ::testing::ValuesIn(kCountersInUse),
                         [](const auto& info) { return std::string(info.param.counter); });
