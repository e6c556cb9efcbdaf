#pragma once
// The stored form of the data file. On disk the first 16 bytes of data.dat are our own
// signature instead of SQLite's header text, and bytes 16-115 and 136-235 are combined by
// exclusive-or with key bytes that depend only on a byte's position inside its block. Other
// SQLite tools therefore do not open the file by accident, and the transformation is its own
// inverse.
//
// The VFS registered here (as the process default) applies the transformation on every read and
// write of those bytes, so the file is in stored form on disk at every moment: while open,
// after a clean close and after a crash. A file that starts with SQLite's own header (the
// plain form) is read and written as it is; any new database file is written in stored form.
// Memory-mapped I/O is not offered, so no page bypasses the transformation.

#include <QByteArray>
#include <QString>
#include <array>

namespace tavenor::store {

inline constexpr char kVfsName[] = "tavenor";
inline constexpr int kHeaderSpan = 236; // bytes 0..235 are touched by the transformation

// NotRegular: a pipe, device, socket or folder under the name; never opened, since reading a
// pipe would wait for ever.
enum class FileForm { Stored, Plain, Missing, Empty, Foreign, NotRegular };

const std::array<unsigned char, 16>& storedSignature();
const std::array<unsigned char, 16>& plainSignature(); // "SQLite format 3\0"

// Registers the VFS once per process as the default, before the first database is opened.
void registerStoredFormVfs();

// Which form a file on disk has, judged by its first 16 bytes.
FileForm detectFileForm(const QString& path);

// Whether the file's header asks for a write-ahead log (SQLite's WAL mode), in either form.
bool isWalModeFile(const QString& path);

// Applies the transformation to `bytes`, which start at file offset `offset`.
// toStored = true turns plain bytes into stored ones, false the other way.
void transformHeader(unsigned char* bytes, long long offset, int length, bool toStored);

// The header switch of a closed file in place: writes the wanted 16 bytes and combines the two
// blocks, unless the file already starts with them. Returns false when the file cannot be
// opened for writing or has neither header.
bool switchHeader(const QString& path, FileForm wanted);

} // namespace tavenor::store
