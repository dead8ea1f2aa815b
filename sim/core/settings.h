#pragma once

#include <QString>

namespace sim {

class Store;

// Site-wide switches of the training server, a key/value table. Keys used by the core:
//   server.name, server.volume, server.uci     the sign-on setup lines
//   broker.keepalive                           seconds answered by "KRP GET BROKER INFO"
//   signon.intro                               the introductory text, lines separated by "|"
//   signon.message                             post-sign-on message lines, separated by "|"
//   signon.timeout                             the user's time-out seconds (user information)
//   signon.account.<account id>                the duz of a workstation account the server
//                                              knows already (setup line 6 "1")
namespace settings {

QString Get(Store& store, const QString& key, const QString& defaultValue = {});
void Set(Store& store, const QString& key, const QString& value);
void Remove(Store& store, const QString& key);

} // namespace settings
} // namespace sim
