#include "IntegrityCheck.h"

#include "store/Database.h"

#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <sqlite3.h>

namespace tavenor::app {

using namespace tavenor::store;

namespace {

// When the writer's busy handler last ran (steady clock, ms): a writer waited for the check's
// read lock then. A moment rather than a flag, so a check that starts again cannot clear the
// sign of a writer that is still waiting (it would then read on and the write would time out).
std::atomic<qint64> g_writerWaitedAtMs{-1};
constexpr qint64 kWriterQuietMs = 30; // the handler runs every 5 ms while a writer waits

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool writerWaiting() {
    const qint64 at = g_writerWaitedAtMs.load();
    return at >= 0 && steadyMs() - at < kWriterQuietMs;
}

constexpr int kWriterWaitRounds = 400; // × 5 ms: the two seconds of the usual busy timeout
constexpr int kMaxFindings = 20;

int onWriterBusy(void*, int rounds) {
    g_writerWaitedAtMs.store(steadyMs());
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
    return (ctx->cancel && ctx->cancel->load()) || writerWaiting() ? 1 : 0;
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
        do
            QThread::msleep(pass == Pass::Busy ? 20 : 50);
        while (writerWaiting() && !(cancel && cancel->load()));
    }
    result.elapsedMs = timer.elapsed();
    return result;
}

void giveWayToWrites(const QSqlDatabase& writer) {
    if (sqlite3* handle = nativeHandle(writer))
        sqlite3_busy_handler(handle, onWriterBusy, nullptr);
}

} // namespace tavenor::app
