#pragma once
// Scratch files that a run makes outside the books folder, where the start's clean-up of
// working files does not look (the working copy of an .xlsx export, beside the file the user
// chose). While one lives it is noted in a list in the safety folder and held flock()ed; the
// start removes those a killed run left: only files on the list (so only ours), only with a
// name of ours, and none that a live process still holds.

#include <QString>

namespace tavenor::store {

struct AppPaths;

// The list file; nothing is noted until one is set (the program and tavenor-cli set the one of
// the safety folder, scratchListOf()).
void setScratchList(const QString& listFile);
QString scratchList();
QString scratchListOf(const AppPaths& paths);

// Notes and holds an existing scratch file for its lifetime; the owner removes or renames the
// file itself.
class ScratchFile {
public:
    explicit ScratchFile(const QString& path);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

private:
    QString path_;
    int fd_ = -1;
};

// Removes the noted scratch files that nobody holds; returns how many went.
int removeStaleScratchFiles();

} // namespace tavenor::store
