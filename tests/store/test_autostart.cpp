// The autostart entry, read back the way a desktop session reads it.
#include "TestDataFile.h"
#include "store/Autostart.h"

#include <QTextStream>

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// The value of a key of a desktop entry, with the escapes of string values undone.
QString entryValue(const QString& path, const QString& key) {
    // Returns the first line starting with "key=". "\s", "\n", "\t" and "\r" are decoded and any
    // other escaped character stands for itself, so "\\" gives "\". A backslash at the very end is
    // kept as it is. A missing file or key gives an empty QString.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        const QString raw = line.mid(key.size() + 1);
        QString out;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // Example: "a\sb" reads as "a b".
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                out += raw[i];
                continue;
            }
            const QChar next = raw[++i];
            out += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
                   : next == u'r' ? QChar(u'\r') : next;
        }
        return out;
    }
    return {};
}

// The arguments of an Exec value: quoting and escapes inside quotes undone, "%%" read as "%".
QStringList execArguments(const QString& exec) {
    // Splits on spaces outside quotes. Inside quotes a backslash escapes only ", `, $ and \. A run
    // of spaces yields no empty arguments.
    QStringList args;
    QString current;
    bool inQuotes = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'\\' && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1]))
                current += exec[++i];
            else if (c == u'"')
                inQuotes = false;
            else
                current += c;
        } else if (c == u'"') {
            // The quote alone marks an argument as begun, so "" still yields an empty argument.
            inQuotes = any = true;
        } else if (c == u' ') {
            if (any)
                args << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args << current;
    // "%%" is undone after unquoting, one argument at a time. A quoted "/opt/100%% sure/tavenor"
    // therefore becomes "/opt/100% sure/tavenor".
    for (QString& a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

class AutostartTest : public ::testing::TestWithParam<const char*> {
protected:
    // A fresh config folder for each run, so the entry starts out absent.
    QTemporaryDir configHome_;
};

} // namespace

TEST_P(AutostartTest, EntryStartsTheProgramAndIsRemovedAgain) {
    const QString home = configHome_.path();
    const QString program = QString::fromUtf8(GetParam());
    EXPECT_FALSE(isAutostartEnabled(home));

    ASSERT_TRUE(setAutostart(true, program, home));
    const QString entry = autostartEntryPath(home);
    EXPECT_EQ(entry, home + QStringLiteral("/autostart/orlisk.desktop"));
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(isAutostartEnabled(home));
    EXPECT_EQ(entryValue(entry, QStringLiteral("Type")), QStringLiteral("Application"));
    const QString exec = entryValue(entry, QStringLiteral("Exec"));
    // The whole program path must come back as exactly one argument, whatever spaces, quotes, $,
    // backticks, backslashes or percent signs it holds.
    EXPECT_EQ(execArguments(exec), QStringList{program}) << "Exec=" << exec.toStdString();

    // Enabling twice keeps one entry for the latest program.
    ASSERT_TRUE(setAutostart(true, program, home));
    EXPECT_TRUE(isAutostartEnabled(home));

    ASSERT_TRUE(setAutostart(false, program, home));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(isAutostartEnabled(home));
    // Disabling when there is no entry still reports success.
    EXPECT_TRUE(setAutostart(false, program, home)); // nothing left to remove
}

// Each path exercises one kind of quoting or escaping that the Exec value must carry.
INSTANTIATE_TEST_SUITE_P(Programs, AutostartTest,
                         ::testing::Values("/usr/bin/tavenor",
                                           "/opt/my apps/tavenor",
                                           "/home/王/账本 \"家用\"/tavenor",
                                           "/opt/$HOME/`date`/tavenor",
                                           "/opt/back\\slash/tavenor",
                                           "/opt/100% sure/tavenor"));
