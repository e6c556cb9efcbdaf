// The settings file of this computer: defaults, bad content and persistence.
#include "TestDataFile.h"
#include "store/SettingsFile.h"

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// Each test gets its own temporary directory. The ini file lives in its ini subfolder, made only
// by tests that need it.
class SettingsFileTest : public ::testing::Test {
protected:
    // The ini folder may not exist yet, which MissingFileGivesDefaults relies on.
    QString iniPath() const { return dir_.filePath(QStringLiteral("ini/finaDataCfg.ini")); }
    // An ASSERT failing inside this void helper returns only from the helper, and the calling test
    // goes on.
    void writeIni(const QByteArray& content) {
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("ini"))));
        ASSERT_TRUE(writeFileBytes(iniPath(), content));
    }
    QTemporaryDir dir_;
};

// The fallback passed to date, returned when the value is missing or unreadable.
const QDate kFallbackDay(2000, 1, 1);

} // namespace

// With no file, each getter returns its fallback and contains is false, and the file still does
// not exist afterwards.
TEST_F(SettingsFileTest, MissingFileGivesDefaults) {
    SettingsFile settings(iniPath());
    EXPECT_EQ(settings.text(QStringLiteral("System"), QStringLiteral("AppVer")), QString());
    EXPECT_EQ(settings.integer(QStringLiteral("System"), QStringLiteral("BakTipDay"), 15), 15);
    EXPECT_FALSE(settings.boolean(QStringLiteral("System"), QStringLiteral("BakTip"), false));
    EXPECT_EQ(settings.date(QStringLiteral("System"), QStringLiteral("BakTipLastDate"), kFallbackDay),
              kFallbackDay);
    EXPECT_FALSE(settings.contains(QStringLiteral("System"), QStringLiteral("BakTip")));
    EXPECT_FALSE(QFile::exists(iniPath())); // reading alone writes nothing
}

// A line with no '=', an empty key, an unclosed section and control bytes must not stop AppVer
// from being read. "maybe" is not a boolean, so BakTip gives whichever fallback is passed, shown
// by asking with true and with false.
TEST_F(SettingsFileTest, GarbageAndValuesOfTheWrongTypeGiveDefaults) {
    writeIni("this line is not a setting\n"
             "[System]\n"
             "BakTipDay=abc\n"
             "BakTip=maybe\n"
             "=no key\n"
             "BakTipLastDate=yesterday\n"
             "AppVer=2.2.0.4\n"
             "[broken section\n"
             "\x01\x02\xff\n");
    SettingsFile settings(iniPath());
    EXPECT_EQ(settings.integer(QStringLiteral("System"), QStringLiteral("BakTipDay"), 15), 15);
    EXPECT_TRUE(settings.boolean(QStringLiteral("System"), QStringLiteral("BakTip"), true));
    EXPECT_FALSE(settings.boolean(QStringLiteral("System"), QStringLiteral("BakTip"), false));
    EXPECT_EQ(settings.date(QStringLiteral("System"), QStringLiteral("BakTipLastDate"), kFallbackDay),
              kFallbackDay);
    EXPECT_EQ(settings.text(QStringLiteral("System"), QStringLiteral("AppVer")), QStringLiteral("2.2.0.4"));
}

// "-1" counts as true, and letter case and surrounding blanks are ignored. "yes" and the empty
// text are not booleans and give the fallback.
TEST_F(SettingsFileTest, BooleanTexts) {
    const struct {
        const char* text;
        int value; // 1 true, 0 false, -1 the fallback
    } cases[] = {
        {"true", 1}, {"TRUE", 1}, {"1", 1},     {"-1", 1},    {" true ", 1},
        {"false", 0}, {"False", 0}, {"0", 0},   {"yes", -1},  {"", -1},
    };
    // Every case goes into one file as key B0, B1 and so on under [System].
    QByteArray ini = "[System]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        ini += "B" + QByteArray::number(qulonglong(i)) + "=" + cases[i].text + "\n";
    writeIni(ini);
    SettingsFile settings(iniPath());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString key = QStringLiteral("B%1").arg(i);
        for (bool fallback : {false, true}) {
            // For a -1 case the fallback is expected, otherwise the case's own value.
            const bool wanted = cases[i].value < 0 ? fallback : cases[i].value == 1;
            EXPECT_EQ(settings.boolean(QStringLiteral("System"), key, fallback), wanted)
                << "'" << cases[i].text << "' with fallback " << fallback;
        }
    }
}

// A text, a bool, an int and a date given as text are written, along with a non-ASCII key and a
// value holding ':', ',', ';' and '='. All must read back the same after sync.
TEST_F(SettingsFileTest, ValuesSurviveSyncAndReopening) {
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("ini"))));
    const QString layout = QStringLiteral("发生日期:80,收支项目:120;备注=隐藏");
    {
        SettingsFile settings(iniPath());
        settings.setValue(QStringLiteral("System"), QStringLiteral("AppVer"), QStringLiteral("2.2.0.4"));
        settings.setValue(QStringLiteral("System"), QStringLiteral("BakTip"), true);
        settings.setValue(QStringLiteral("System"), QStringLiteral("BakTipDay"), 30);
        settings.setValue(QStringLiteral("System"), QStringLiteral("BakTipLastDate"), QStringLiteral("2024-02-29"));
        settings.setValue(QStringLiteral("gridFinaBatch"), QStringLiteral("Columns"), layout);
        settings.setValue(QStringLiteral("gridFinaBatch"), QStringLiteral("标题"), QStringLiteral("账户 流水"));
        ASSERT_TRUE(settings.sync());
    }
    ASSERT_TRUE(QFile::exists(iniPath()));
    SettingsFile settings(iniPath());
    EXPECT_EQ(settings.text(QStringLiteral("System"), QStringLiteral("AppVer")), QStringLiteral("2.2.0.4"));
    EXPECT_TRUE(settings.boolean(QStringLiteral("System"), QStringLiteral("BakTip"), false));
    EXPECT_EQ(settings.integer(QStringLiteral("System"), QStringLiteral("BakTipDay"), 15), 30);
    // The date was written as the text "2024-02-29" and must read back as a QDate, leap day
    // included.
    EXPECT_EQ(settings.date(QStringLiteral("System"), QStringLiteral("BakTipLastDate"), kFallbackDay),
              QDate(2024, 2, 29));
    EXPECT_EQ(settings.text(QStringLiteral("gridFinaBatch"), QStringLiteral("Columns")), layout);
    EXPECT_EQ(settings.text(QStringLiteral("gridFinaBatch"), QStringLiteral("标题")), QStringLiteral("账户 流水"));
    EXPECT_TRUE(settings.contains(QStringLiteral("gridFinaBatch"), QStringLiteral("Columns")));
}
