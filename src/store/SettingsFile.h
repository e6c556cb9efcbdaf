#pragma once
// The settings file ini/finaDataCfg.ini in the safety folder: settings that belong to this
// computer rather than to the books (reminders, grid layouts, the last program version).
// Values that do not read as their type give the default.

#include <QDate>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

namespace tavenor::store {

class SettingsFile {
public:
    explicit SettingsFile(const QString& path);
    QString path() const;

    QString text(const QString& section, const QString& key, const QString& fallback = {}) const;
    int integer(const QString& section, const QString& key, int fallback) const;
    bool boolean(const QString& section, const QString& key, bool fallback) const;
    QDate date(const QString& section, const QString& key, const QDate& fallback) const;
    bool contains(const QString& section, const QString& key) const;

    void setValue(const QString& section, const QString& key, const QVariant& value);
    // Writes pending changes; false when the file could not be written.
    bool sync();

private:
    std::unique_ptr<QSettings> settings_;
};

// A page of the program's web site. The site's address is the setting System/SiteUrl, with a
// neutral default, so no address is built into the program.
QString siteUrl(const SettingsFile* settings, const QString& page = {});
// Where users send remarks: the setting System/ContactMail, with a neutral default.
QString contactMail(const SettingsFile* settings);

} // namespace tavenor::store
