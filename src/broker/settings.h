#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Registry access of the connection settings.
//
// Storage: each registry root is one INI file of QSettings,
//   local machine  -> QSettings(QSettings::IniFormat, QSettings::SystemScope, "Norvane",
//   "Registry") current user   -> QSettings(QSettings::IniFormat, QSettings::UserScope, "Norvane",
//   "Registry")
// and a registry key is the QSettings group of the same path with "\" written as "/"
// ("Software\Norvane\Broker" -> group "Software/Norvane/Broker"); a registry value is a key of
// that group. Value names that contain "/" cannot be stored. SetSettingsFolder moves both roots
// into one folder (tests, demo runs, the command-line tool).
namespace Registry {

// Keeps the local-machine root in folder + "/system" and the current user's in folder + "/user"
// for the rest of the process.
void SetSettingsFolder(const QString& folder);

enum Root { LocalMachine, CurrentUser };

inline constexpr const char* kBrokerKey = "Software\\Norvane\\Broker";
inline constexpr const char* kServersKey = "Software\\Norvane\\Broker\\Servers";
inline constexpr const char* kSignonKey = "Software\\Norvane\\Signon";
inline constexpr const char* kAppearanceKey = "Control Panel\\Appearance";

// Empty when the key or the value is missing.
QString ReadString(Root root, const QString& key, const QString& name);
// When the text read is empty, the default is written (when the storage is writable) and
// returned.
QString ReadStringDefault(Root root, const QString& key, const QString& name,
                          const QString& defaultValue);
// Creates the key when missing; a storage that cannot be written is skipped silently.
void WriteString(Root root, const QString& key, const QString& name, const QString& value);
void DeleteValue(Root root, const QString& key, const QString& name);
// The value names of a key (not those of its subkeys), in storage order.
QStringList ValueNames(Root root, const QString& key);

} // namespace Registry

// The server host name used when the registry names none.
inline constexpr const char* kDefaultServerName = "localhost";
inline constexpr int kDefaultListenerPort = 9200;

// The known servers: the value names of the local-machine "Servers" key, then those of the
// current user's key not yet listed (compared without regard to case). When both are empty the
// entry kDefaultServerName + ",9200" is written under the local-machine key and returned.
QStringList KnownServerEntries();

// The server choice used by OpenSession when the command line names no server and port:
// returns 1 with server and port filled (chosen) or 2 (cancelled; server and port untouched).
using TServerChoice = std::function<int(QString& server, QString& port)>;

// Non-interactive choice: the first known entry; server := its first piece, port := its second
// (pieces separated by ","). Always 1.
int SelectFirstKnownServer(QString& server, QString& port);

// The process-wide choice; the default is SelectFirstKnownServer. The windowed program installs
// the "Connect To" window. An empty function restores the default.
void SetServerChoice(TServerChoice choice);
int SelectServerDialog(QString& server, QString& port);
