#include "IntegrityCheck.h"

#include "store/Database.h"

#include <QElapsedTimer>
#include <QThread>
#include <sqlite3.h>

namespace tavenor::app {

using namespace tavenor::store;

namespace {

// Raised by the writer's busy handler, read by the progress handler of every check.
std::atomic<bool> g_writeWaiting{false};

constexpr int kWriterWaitRounds = 400; // × 5 ms: the two seconds of the usual busy timeout
constexpr int kMaxFindings = 20;

int onWriterBusy(void*, int rounds) {
    g_writeWaiting.store(true);
    if (rounds >= kWriterWaitRounds)
        return 0;
    sqlite3_sleep(5);
    return 1;
}

struct ProgressContext {
    const std::atomic<bool>* cancel;
};

int onCheckProgress(void* p) {
    const auto* ctx = static_cast<ProgressContext*>(p);
    return (ctx->cancel && ctx->cancel->load()) || g_writeWaiting.load() ? 1 : 0;
}

bool isBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

enum class Pass { Done, Interrupted, Busy };

// One run of the check; findings are filled when it ran to the end or failed for good.
Pass runOnce(const QString& path, ProgressContext& progress, QStringList& findings) {
    QSqlDatabase db;
    try {
        db = openDatabase(path, OpenMode::ReadOnly);
    } catch (const DbError& e) {
        if (isBusy(e.nativeCode()))
            return Pass::Busy;
        findings << e.message();
        return Pass::Done;
    }
    sqlite3* handle = nativeHandle(db);
    g_writeWaiting.store(false);
    sqlite3_progress_handler(handle, 4000, onCheckProgress, &progress);
    sqlite3_stmt* stmt = nullptr;
    Pass pass = Pass::Done;
    int rc = sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW)
            break;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const QString line = QString::fromUtf8(text ? text : "");
        if (line != QLatin1String("ok") && findings.size() < kMaxFindings)
            findings << line;
    }
    if (rc == SQLITE_INTERRUPT) {
        pass = Pass::Interrupted;
        findings.clear();
    } else if (isBusy(rc)) {
        pass = Pass::Busy;
        findings.clear();
    } else if (rc != SQLITE_DONE) {
        findings << QString::fromUtf8(sqlite3_errmsg(handle));
    }
    sqlite3_finalize(stmt);
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    closeDatabase(db);
    return pass;
}

} // namespace

IntegrityResult checkIntegrity(const QString& path, const std::atomic<bool>* cancel) {
    IntegrityResult result;
    QElapsedTimer timer;
    timer.start();
    ProgressContext progress{cancel};
    for (;;) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        QStringList findings;
        const Pass pass = runOnce(path, progress, findings);
        if (pass == Pass::Done) {
            result.findings = findings;
            result.passed = findings.isEmpty();
            break;
        }
        if (pass == Pass::Interrupted && !(cancel && cancel->load()))
            ++result.restarts;
        // Let the write (or whoever holds the lock) finish before reading again.
        QThread::msleep(pass == Pass::Busy ? 20 : 50);
    }
    result.elapsedMs = timer.elapsed();
    return result;
}

void giveWayToWrites(const QSqlDatabase& writer) {
    if (sqlite3* handle = nativeHandle(writer))
        sqlite3_busy_handler(handle, onWriterBusy, nullptr);
}

} // namespace tavenor::app
