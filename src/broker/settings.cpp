/*
 * Keeps registry-style settings in INI files and finds the server to connect to from them. Each
 * read or write opens its own QSettings, so a change of folder applies from the next access. The
 * server functions build on this: the names of the stored values are the "host,port" entries, and
 * the choice falls to an installed function or, without one, to the first entry.
 */
#include "settings.h"

#include "pieces.h"

#include <QSettings>
#include <memory>

namespace Registry {
namespace {

std::unique_ptr<QSettings> Open(Root root) {
    return std::make_unique<QSettings>(
        QSettings::IniFormat, root == LocalMachine ? QSettings::SystemScope : QSettings::UserScope,
        QStringLiteral("Norvane"), QStringLiteral("Registry"));
}

QString Group(const QString& key) {
    QString group = key;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group;
}

// QSettings takes "/" as the group separator, and an empty name given to remove would delete the
// whole group.
bool ValidName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/'));
}

} // namespace

void SetSettingsFolder(const QString& folder) {
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder + "/system");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder + "/user");
}

QString ReadString(Root root, const QString& key, const QString& name) {
    if (!ValidName(name)) return {};
    auto settings = Open(root);
    settings->beginGroup(Group(key));
    return settings->value(name).toString();
}

QString ReadStringDefault(Root root, const QString& key, const QString& name,
                          const QString& defaultValue) {
    QString text = ReadString(root, key, name);
    // A stored empty text counts as missing and is overwritten. The default is returned even when
    // the write is skipped.
    if (!text.isEmpty()) return text;
    WriteString(root, key, name, defaultValue);
    return defaultValue;
}

void WriteString(Root root, const QString& key, const QString& name, const QString& value) {
    if (!ValidName(name)) return;
    auto settings = Open(root);
    if (!settings->isWritable()) return;
    settings->beginGroup(Group(key));
    settings->setValue(name, value);
    settings->endGroup();
    settings->sync();
}

void DeleteValue(Root root, const QString& key, const QString& name) {
    if (!ValidName(name)) return;
    auto settings = Open(root);
    if (!settings->isWritable()) return;
    settings->beginGroup(Group(key));
    settings->remove(name);
    settings->endGroup();
    settings->sync();
}

QStringList ValueNames(Root root, const QString& key) {
    auto settings = Open(root);
    settings->beginGroup(Group(key));
    return settings->childKeys();
}

} // namespace Registry

QStringList KnownServerEntries() {
    QStringList entries = Registry::ValueNames(Registry::LocalMachine, Registry::kServersKey);
    // The local-machine names come first, so their spelling wins over one that differs just in
    // case.
    for (const QString& name : Registry::ValueNames(Registry::CurrentUser, Registry::kServersKey))
        if (!entries.contains(name, Qt::CaseInsensitive)) entries << name;
    if (entries.isEmpty()) {
        const QString entry = QString::fromLatin1(kDefaultServerName) + ",9200";
        // The entry is the name of the value and the value itself stays empty, so ValueNames finds
        // it on the next call once it is written.
        Registry::WriteString(Registry::LocalMachine, Registry::kServersKey, entry, QString());
        entries << entry;
    }
    return entries;
}

int SelectFirstKnownServer(QString& server, QString& port) {
    const QString entry = KnownServerEntries().value(0);
    // The entry "localhost,9200" gives the server localhost and the port 9200.
    server = GetPiece(entry, QLatin1Char(','), 1);
    port = GetPiece(entry, QLatin1Char(','), 2);
    return 1;
}

namespace {
// The static is built on first use, so it exists even for a call made while other globals are
// still being set up.
TServerChoice& ChoiceSlot() {
    static TServerChoice choice;
    return choice;
}
} // namespace

void SetServerChoice(TServerChoice choice) {
    ChoiceSlot() = std::move(choice);
}

int SelectServerDialog(QString& server, QString& port) {
    if (ChoiceSlot()) return ChoiceSlot()(server, port);
    return SelectFirstKnownServer(server, port);
}
