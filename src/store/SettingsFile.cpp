/*
 * Wraps an INI-format QSettings and addresses each value as "section/key". The typed readers all
 * go through text() and give the caller's default when the key is absent or its text does not read
 * as the type. Changes stay in QSettings until sync() writes them and reports whether that failed.
 * siteUrl and contactMail read System settings and fall back to built-in defaults when no settings
 * object or only blank text is given.
 */
#include "SettingsFile.h"

namespace tavenor::store {

namespace {
QString keyOf(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }
} // namespace

SettingsFile::SettingsFile(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

QString SettingsFile::path() const { return settings_->fileName(); }

QString SettingsFile::text(const QString& section, const QString& key, const QString& fallback) const {
    // An invalid QVariant means the key is absent; a key that is present but empty yields empty
    // text, not the fallback.
    const QVariant v = settings_->value(keyOf(section, key));
    return v.isValid() ? v.toString() : fallback;
}

int SettingsFile::integer(const QString& section, const QString& key, int fallback) const {
    bool ok = false;
    // Trimmed, so " 12 " reads as 12; an absent key gives empty text, which fails toInt and yields
    // the fallback.
    const int v = text(section, key).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool SettingsFile::boolean(const QString& section, const QString& key, bool fallback) const {
    const QString v = text(section, key).trimmed().toLower();
    // Compared after toLower, so "TRUE" reads true and "-1" counts as true too; anything else,
    // such as "yes", yields the fallback.
    if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("-1"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("0"))
        return false;
    return fallback;
}

QDate SettingsFile::date(const QString& section, const QString& key, const QDate& fallback) const {
    // Only the ISO form YYYY-MM-DD reads; any other text gives an invalid date and so the
    // fallback.
    const QDate d = QDate::fromString(text(section, key).trimmed(), Qt::ISODate);
    return d.isValid() ? d : fallback;
}

bool SettingsFile::contains(const QString& section, const QString& key) const {
    return settings_->contains(keyOf(section, key));
}

void SettingsFile::setValue(const QString& section, const QString& key, const QVariant& value) {
    settings_->setValue(keyOf(section, key), value);
}

bool SettingsFile::sync() {
    settings_->sync();
    // Only AccessError counts as failure; a FormatError status still returns true.
    return settings_->status() != QSettings::AccessError;
}

QString siteUrl(const SettingsFile* settings, const QString& page) {
    QString base = QStringLiteral("https://www.tavenor.example/");
    if (settings) {
        const QString configured = settings->text(QStringLiteral("System"), QStringLiteral("SiteUrl")).trimmed();
        if (!configured.isEmpty())
            base = configured;
    }
    // Guarantees exactly one slash between a configured base without one and the page.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + page;
}

QString contactMail(const SettingsFile* settings) {
    const QString configured =
        settings ? settings->text(QStringLiteral("System"), QStringLiteral("ContactMail")).trimmed() : QString();
    return configured.isEmpty() ? QStringLiteral("tibbe@tavenor.example") : configured;
}

} // namespace tavenor::store
