/*
 * Reads, writes and deletes single rows of the settings table, one statement a call, with keys and
 * values bound as parameters.
 */
#include "settings.h"

#include "store.h"

namespace sim::settings {

QString Get(Store& store, const QString& key, const QString& defaultValue) {
    const QVariant v = store.Scalar("SELECT value FROM settings WHERE key = ?", {key});
    // An empty value that is valid is returned as it stands; the default does not replace it.
    return v.isValid() ? v.toString() : defaultValue;
}

void Set(Store& store, const QString& key, const QString& value) {
    store.Exec("INSERT INTO settings(key, value) VALUES(?, ?) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               {key, value});
}

void Remove(Store& store, const QString& key) {
    store.Exec("DELETE FROM settings WHERE key = ?", {key});
}

} // namespace sim::settings
