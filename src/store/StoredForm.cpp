/*
 * Implements the stored form: a SQLite VFS that wraps the process default VFS and rewrites the
 * first bytes of the main database file on their way to and from disk, plus helpers that inspect
 * or rewrite those bytes in a closed file. registerStoredFormVfs fills g_vfs and g_methods once
 * and has to run before any connection opens. After that, xOpen decides for each file whether to
 * transform it, and xRead and xWrite call transformHeader for any access that starts below
 * kHeaderSpan. The remaining methods forward to the wrapped file or VFS, apart from the memory-map
 * file control. detectFileForm, isWalModeFile and switchHeader work on paths directly, without
 * SQLite.
 */
#include "StoredForm.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace tavenor::store {

namespace {

// Both signatures are compared whole, all 16 bytes, so a file counts as one form only when its
// first 16 bytes match exactly.
constexpr std::array<unsigned char, 16> kStored = {'T', 'a', 'v', 'e', 'n', 'o', 'r', ' ',
                                                   'B', 'o', 'o', 'k', 's', 0x1a, 0x07, 0x01};
constexpr std::array<unsigned char, 16> kPlain = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                  'o', 'r', 'm', 'a', 't', ' ', '3', 0};

// Two XOR blocks of 100 bytes, at offsets 16 and 136, cover bytes 16..115 and 136..235. Bytes
// 116..135 pass unchanged, and 136 + 100 = 236 is kHeaderSpan.
constexpr int kBlockLength = 100;
constexpr long long kBlockStarts[2] = {16, 136};

// Fixed key bytes, one per position inside a block (a small multiplicative sequence).
constexpr std::array<unsigned char, kBlockLength> makeKey() {
    std::array<unsigned char, kBlockLength> key{};
    unsigned int x = 0x5eed1234u;
    for (int i = 0; i < kBlockLength; ++i) {
        // A linear congruential step with 32-bit unsigned wraparound; bits 16..23 give each byte.
        // Because the table is constexpr, it is identical in every build and run, which reading an
        // existing file depends on.
        x = x * 1103515245u + 12345u;
        key[i] = static_cast<unsigned char>((x >> 16) & 0xffu);
        if (key[i] == 0)
            key[i] = 0xa5; // every byte changes
    }
    return key;
}
constexpr std::array<unsigned char, kBlockLength> kKey = makeKey();

// ---- the VFS: a thin wrapper over the default one ----

struct StoredFile {
    // SQLite hands xOpen a block of g_vfs.szOsFile bytes, and casting that block to StoredFile
    // relies on base sitting at offset zero.
    sqlite3_file base; // must come first
    sqlite3_file* real; // the underlying file, allocated right after this struct
    bool transform;     // main database file in stored form
};

// Captured by registerStoredFormVfs before this VFS becomes the default, so it holds the previous
// default and forwarding never loops back here.
sqlite3_vfs* g_realVfs = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<StoredFile*>(f)->real; }

// Only the wrapped file is closed. It lives inside the block SQLite allocated for this file, so
// nothing is freed here. A wrapped file without methods is skipped.
int xClose(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    return rc;
}

// Reads through the wrapped file, then turns stored bytes back into plain ones for any read
// starting below kHeaderSpan, so SQLite always sees its own header. Example: a 4096-byte read at
// offset 0 untransforms bytes 0..235 and leaves the rest as read.
int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    auto* sf = reinterpret_cast<StoredFile*>(f);
    int rc = sf->real->pMethods->xRead(sf->real, buf, amount, offset);
    // A read starting below 236 that runs past it is still fine, because transformHeader touches
    // only the signature and the two blocks.
    if (!sf->transform || offset >= kHeaderSpan)
        return rc;
    int valid = amount;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // Bytes past the end were zero-filled by the real VFS; leave them zero.
        sqlite3_int64 size = 0;
        sf->real->pMethods->xFileSize(sf->real, &size);
        // valid counts only the bytes the file really has: a 100-byte read at offset 0 of a
        // 40-byte file gives 40, so the zero fill is not XORed with nonzero key bytes. If
        // xFileSize fails, size stays 0 and valid becomes 0.
        valid = int(std::max<sqlite3_int64>(0, std::min<sqlite3_int64>(amount, size - offset)));
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    // false means stored to plain; the signature bytes are replaced, not XORed.
    transformHeader(static_cast<unsigned char*>(buf), offset, valid, false);
    return rc;
}

int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    auto* sf = reinterpret_cast<StoredFile*>(f);
    if (!sf->transform || offset >= kHeaderSpan)
        return sf->real->pMethods->xWrite(sf->real, buf, amount, offset);
    // Only the header bytes need a private copy; pages are written whole, so copy the part
    // that overlaps the header and write the rest straight from the caller's buffer.
    const int headLength = int(std::min<sqlite3_int64>(amount, kHeaderSpan - offset));
    // Worked case: SQLite writes page 1 as 4096 bytes at offset 0. headLength is 236, so 236
    // transformed bytes go out first and the other 3860 follow at offset 236. A 28-byte write at
    // offset 24 lies inside the span and needs only the first write.
    unsigned char head[kHeaderSpan];
    std::memcpy(head, buf, size_t(headLength));
    transformHeader(head, offset, headLength, true);
    int rc = sf->real->pMethods->xWrite(sf->real, head, headLength, offset);
    // Stops when the first write failed or already covered the whole request.
    if (rc != SQLITE_OK || headLength == amount)
        return rc;
    return sf->real->pMethods->xWrite(sf->real, static_cast<const unsigned char*>(buf) + headLength,
                                      amount - headLength, offset + headLength);
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); }
int xUnlock(sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        // No memory mapping: a mapped page would skip the transformation.
        if (arg)
            *static_cast<sqlite3_int64*>(arg) = 0;
        // Reporting success with a size of 0 keeps SQLite from mapping the file at all.
        return SQLITE_OK;
    }
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

// The wrapped file is placed in the bytes right after StoredFile, which szOsFile reserves.
// pMethods stays null until the wrapped open succeeds, so SQLite does not call xClose on a file
// that never opened.
int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* sf = reinterpret_cast<StoredFile*>(f);
    sf->real = reinterpret_cast<sqlite3_file*>(sf + 1);
    sf->transform = false;
    sf->base.pMethods = nullptr;
    int rc = g_realVfs->xOpen(g_realVfs, name, sf->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // Only the main database file can be transformed; journals, WAL and temporary files stay as
    // the wrapped VFS writes them. A file of 1..15 bytes, a failed read, or a plain or unknown
    // header leaves transform false.
    if (flags & SQLITE_OPEN_MAIN_DB) {
        unsigned char head[16];
        sqlite3_int64 size = 0;
        sf->real->pMethods->xFileSize(sf->real, &size);
        if (size == 0) {
            sf->transform = true; // a new database is born in stored form
        } else if (size >= 16 && sf->real->pMethods->xRead(sf->real, head, 16, 0) == SQLITE_OK) {
            sf->transform = std::memcmp(head, kStored.data(), 16) == 0;
        }
    }
    // Set for pass-through files too, so every open file goes through these methods and the
    // memory-map refusal.
    sf->base.pMethods = &g_methods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_realVfs->xDelete(g_realVfs, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_realVfs->xAccess(g_realVfs, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_realVfs->xFullPathname(g_realVfs, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_realVfs->xDlOpen(g_realVfs, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { g_realVfs->xDlError(g_realVfs, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return g_realVfs->xDlSym(g_realVfs, h, sym);
}
void xDlClose(sqlite3_vfs*, void* h) { g_realVfs->xDlClose(g_realVfs, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_realVfs->xRandomness(g_realVfs, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_realVfs->xSleep(g_realVfs, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return g_realVfs->xCurrentTime(g_realVfs, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    // A wrapped VFS without xGetLastError reports 0.
    return g_realVfs->xGetLastError ? g_realVfs->xGetLastError(g_realVfs, n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_realVfs->xCurrentTimeInt64(g_realVfs, out);
}

} // namespace

const std::array<unsigned char, 16>& storedSignature() { return kStored; }
const std::array<unsigned char, 16>& plainSignature() { return kPlain; }

// Bytes 0..15 are overwritten with the target signature, so the direction flag matters only there;
// the XOR of the two blocks undoes itself. Example: offset 100, length 50 covers bytes 100..149.
// That means no signature bytes, key positions 84..99 for bytes 100..115, nothing for 116..135,
// and key positions 0..13 for 136..149.
void transformHeader(unsigned char* bytes, long long offset, int length, bool toStored) {
    const long long end = offset + length;
    for (long long p = offset; p < std::min<long long>(end, 16); ++p)
        bytes[p - offset] = toStored ? kStored[size_t(p)] : kPlain[size_t(p)];
    for (long long start : kBlockStarts) {
        // from and to clip the block to the buffer; when they do not overlap, from >= to and the
        // loop does nothing.
        const long long from = std::max(offset, start);
        const long long to = std::min(end, start + kBlockLength);
        for (long long p = from; p < to; ++p)
            bytes[p - offset] ^= kKey[size_t(p - start)];
    }
}

void registerStoredFormVfs() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Initialization has to come before sqlite3_vfs_find. The default is fetched before this
        // VFS is registered, so g_realVfs is never the wrapper itself.
        sqlite3_initialize();
        g_realVfs = sqlite3_vfs_find(nullptr);
        g_vfs = sqlite3_vfs{};
        g_vfs.iVersion = 2;
        // SQLite allocates this many bytes per open file: room for StoredFile followed by the
        // wrapped file's own structure.
        g_vfs.szOsFile = int(sizeof(StoredFile)) + g_realVfs->szOsFile;
        g_vfs.mxPathname = g_realVfs->mxPathname;
        g_vfs.zName = kVfsName;
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xDlOpen = xDlOpen;
        g_vfs.xDlError = xDlError;
        g_vfs.xDlSym = xDlSym;
        g_vfs.xDlClose = xDlClose;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;

        g_methods = sqlite3_io_methods{};
        g_methods.iVersion = 2; // version 3 would add memory mapping
        g_methods.xClose = xClose;
        g_methods.xRead = xRead;
        g_methods.xWrite = xWrite;
        g_methods.xTruncate = xTruncate;
        g_methods.xSync = xSync;
        g_methods.xFileSize = xFileSize;
        g_methods.xLock = xLock;
        g_methods.xUnlock = xUnlock;
        g_methods.xCheckReservedLock = xCheckReservedLock;
        g_methods.xFileControl = xFileControl;
        g_methods.xSectorSize = xSectorSize;
        g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
        g_methods.xShmMap = xShmMap;
        g_methods.xShmLock = xShmLock;
        g_methods.xShmBarrier = xShmBarrier;
        g_methods.xShmUnmap = xShmUnmap;
        // Passing 1 makes this VFS the default, so connections opened without naming a VFS use it.
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

FileForm detectFileForm(const QString& path) {
    // Opened without waiting and checked on the open file itself, so a pipe swapped in under
    // the name cannot block the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Open errors other than a missing file count as Foreign, not Missing.
    if (fd < 0)
        return errno == ENOENT ? FileForm::Missing : FileForm::Foreign;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileForm::NotRegular;
    }
    QFile file;
    // With AutoCloseHandle the QFile owns fd and closes it when it goes out of scope; only a
    // failed adoption needs the explicit close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileForm::Foreign;
    }
    // A file of 1..15 bytes matches neither signature and falls through to Foreign.
    const QByteArray head = file.read(16);
    if (head.isEmpty())
        return FileForm::Empty;
    if (head.size() == 16 && std::memcmp(head.constData(), kStored.data(), 16) == 0)
        return FileForm::Stored;
    if (head.size() == 16 && std::memcmp(head.constData(), kPlain.data(), 16) == 0)
        return FileForm::Plain;
    return FileForm::Foreign;
}

// For a stored file, untransforming the 20 bytes undoes the XOR at key positions 2 and 3, which
// restores the real bytes 18 and 19. Files of other forms, and files shorter than 20 bytes, answer
// false.
bool isWalModeFile(const QString& path) {
    const FileForm form = detectFileForm(path);
    if (form != FileForm::Stored && form != FileForm::Plain)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray head = file.read(20);
    if (head.size() < 20)
        return false;
    if (form == FileForm::Stored)
        transformHeader(reinterpret_cast<unsigned char*>(head.data()), 0, int(head.size()), false);
    // Bytes 18 and 19: the write and read format versions, 2 for WAL.
    return head[18] == 2 || head[19] == 2;
}

// Works in both directions, since the signature is replaced and the blocks are XORed. A file
// shorter than 236 bytes has only the bytes it holds rewritten and is not extended. Because
// current == wanted is tested first, a request matching the current form, Missing included,
// returns true without touching the file.
bool switchHeader(const QString& path, FileForm wanted) {
    const FileForm current = detectFileForm(path);
    if (current == wanted)
        return true;
    if ((current != FileForm::Stored && current != FileForm::Plain) ||
        (wanted != FileForm::Stored && wanted != FileForm::Plain))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray head = file.read(kHeaderSpan);
    transformHeader(reinterpret_cast<unsigned char*>(head.data()), 0, int(head.size()),
                    wanted == FileForm::Stored);
    // The buffer goes back at offset 0 in one write; success needs the whole buffer written and
    // flushed.
    return file.seek(0) && file.write(head) == head.size() && file.flush();
}

} // namespace tavenor::store
