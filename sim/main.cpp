// norvane-sim: the Norvane training server. See sim/README.md.

#include "core/faults.h"
#include "core/journal.h"
#include "core/server.h"
#include "core/settings.h"
#include "core/signon.h"
#include "core/store.h"
#include "core/users.h"
#include "kalveraversion.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {
// The application side (sim/app), or the core's stand-ins when it is not built.
void CreateDemoSite(Store& store);
// RunAdmin calls this with n above 0 only; history is the K of --scale NxK and is at least 1.
void AddScalePatients(Store& store, int n, int history);
void AddScaleUsers(Store& store, int n);
void RegisterApplicationProcedures();
// The patient's notes (with their lines) and lab orders, one JSON object a line.
void PrintNotes(Store& store, const QString& dfn, QTextStream& out);
void PrintOrders(Store& store, const QString& dfn, QTextStream& out);
} // namespace sim

namespace {

// The defaults quoted in this text are typed by hand and come from the initialisers in Args, so a
// changed default has to be changed in both places.
const char* const kUsage = R"(Usage: norvane-sim --db FILE [options]

The Norvane training server: speaks the broker protocol over TCP, keeps its data in the SQLite
database FILE.

Serving options (the server runs until it is stopped):
  --listen ADDRESS        address to listen on (default 127.0.0.1)
  --port N                listener port; 0 takes any free port (default 9200)
  --port-file FILE        write the port number to FILE once listening
  --faults FILE           fault rules, one a line, read again whenever FILE changes
  --fault RULE            a fault rule "PROC:kind[:arg][:count]" (repeatable)
  --request-timeout MS    drop a connection whose request is not complete this long after
                          its first byte (default 30000)
  --signon-timeout MS     close a connection that has not signed on and sent nothing for
                          this long (default 300000)
  --max-connections N     connections served at once; more are refused (default 200)
  --max-per-address N     of them from one workstation address (default 32)

Administration (run and exit unless a serving option is also given):
  --init-demo             create the database with the demo site; FILE must be new or empty
  --scale N[xK]           add N synthetic patients with ten years of history each, or K
                          times that history (1x10: 5,000 visits, 20,000 INR results)
  --scale-users N         add N synthetic pharmacists, access code LOAD<number> and verify
                          code LOAD<number>VC, numbered from 1000
  --set KEY=VALUE         write a site setting (repeatable)
  --select-patient USER DFN
                          the patient selected for USER (a duz or an access code)
  --known-account ACCOUNT USER
                          sign-on setup reports that the workstation account ACCOUNT is USER
  --expire-verify USER    USER must change the verify code at the next sign-on
  --refuse-signon USER    the server refuses USER's sign-on
  --allow-signon USER     undoes --refuse-signon
  --list-users            print the users (number, name, title, keys, flags; never codes)
  --journal               print the journal as JSON lines
  --notes DFN             print the patient's progress notes as JSON lines
  --orders DFN            print the patient's lab orders as JSON lines

  --help                  show this text
  --version               show the version
)";

// The parsed command line. ParseArgs fills it without opening the database, so users stay here as
// typed and are looked up later by ResolveUser.
struct Args {
    QString db;
    QString listen = "127.0.0.1";
    int port = 9200;
    QString portFile;
    QString faultsFile;
    QStringList faultRules;
    int requestTimeoutMs = 30000;
    int signonTimeoutMs = 300000;
    int maxConnections = 200;
    int maxPerAddress = 32;
    // Serving options set this and administration options set admin. It decides something only
    // when admin is set too: "--db FILE" alone sets neither and still starts the server.
    bool serving = false;
    bool initDemo = false;
    int scale = 0;
    int scaleHistory = 1;
    int scaleUsers = 0;
    bool journal = false;
    bool listUsers = false;
    QString notesOf, ordersOf;
    QStringList sets;
    // Pairs of (user, dfn), while accounts below holds (account, user): the user is on opposite
    // sides, as in the order of the options' arguments.
    QList<QPair<QString, QString>> selections;
    QList<QPair<QString, QString>> accounts;
    // The first half is the option as typed, such as "--expire-verify"; RunAdmin compares that
    // text to choose the column to update.
    QList<QPair<QString, QString>> flags; // (column, user)
    bool admin = false;
};

// Ends the process with status 2. Since it never returns, callers go on without a return of their
// own, as ResolveUser does after an empty duz.
[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "norvane-sim: %s\n", qPrintable(message));
    std::exit(2);
}

// Accepts 0 and up. Empty text, "12abc", "-1" and a number too large for an int all end the
// program; a caller that needs a higher minimum or an upper limit applies it to the result.
int Number(const QString& text, const QString& option) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0) Fail(QStringLiteral("%1 needs a number, not \"%2\"").arg(option, text));
    return n;
}

// Reads the options from left to right. A single-valued option given twice keeps the last value,
// while the list options collect each one.
Args ParseArgs(const QStringList& argv) {
    Args a;
    for (int i = 1; i < argv.size(); ++i) {
        const QString opt = argv[i];
        // Takes the next argument and moves i past it, so the loop doesn't read the value as an
        // option. Each call consumes one argument, so call it once per value.
        auto value = [&]() -> QString {
            if (i + 1 >= argv.size()) Fail(opt + " needs a value");
            return argv[++i];
        };
        if (opt == "--help" || opt == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (opt == "--version") {
            std::fputs("norvane-sim " KALVERA_VERSION "\n", stdout);
            std::exit(0);
        } else if (opt == "--db") {
            a.db = value();
        } else if (opt == "--listen") {
            a.listen = value();
            a.serving = true;
        } else if (opt == "--port") {
            a.port = Number(value(), opt);
            // Number has already refused negatives, so the port is within 0 to 65535 and main can
            // narrow it to quint16 without loss.
            if (a.port > 65535) Fail("--port must be below 65536");
            a.serving = true;
        } else if (opt == "--port-file") {
            a.portFile = value();
            a.serving = true;
        } else if (opt == "--faults") {
            a.faultsFile = value();
            a.serving = true;
        } else if (opt == "--fault") {
            a.faultRules << value();
            a.serving = true;
        } else if (opt == "--request-timeout") {
            // A 0 is raised to 1 here and in the three limits below, so it doesn't mean "no
            // limit".
            a.requestTimeoutMs = qMax(1, Number(value(), opt));
            a.serving = true;
        } else if (opt == "--signon-timeout") {
            a.signonTimeoutMs = qMax(1, Number(value(), opt));
            a.serving = true;
        } else if (opt == "--max-connections") {
            a.maxConnections = qMax(1, Number(value(), opt));
            a.serving = true;
        } else if (opt == "--max-per-address") {
            a.maxPerAddress = qMax(1, Number(value(), opt));
            a.serving = true;
        } else if (opt == "--init-demo") {
            a.initDemo = a.admin = true;
        } else if (opt == "--scale") {
            const QString v = value();
            // "1x10" splits into 1 and 10, and a plain "5" leaves the history at 1. With "2x" the
            // part after the x is empty, which Number refuses; "2x0" is raised to a history of 1.
            a.scale = Number(v.section('x', 0, 0), opt);
            if (v.contains('x')) a.scaleHistory = qMax(1, Number(v.section('x', 1), opt));
            a.admin = true;
        } else if (opt == "--scale-users") {
            a.scaleUsers = Number(value(), opt);
            a.admin = true;
        } else if (opt == "--list-users") {
            a.listUsers = a.admin = true;
        } else if (opt == "--journal") {
            a.journal = a.admin = true;
        } else if (opt == "--notes") {
            a.notesOf = value();
            a.admin = true;
        } else if (opt == "--orders") {
            a.ordersOf = value();
            a.admin = true;
        } else if (opt == "--set") {
            const QString kv = value();
            // The key must not be empty, but the value may be: "KEY=" passes.
            if (!kv.contains('=') || kv.startsWith('=')) Fail("--set needs KEY=VALUE");
            a.sets << kv;
            a.admin = true;
        } else if (opt == "--select-patient") {
            // The user is read in a statement of its own, before the second value() call, so the
            // two arguments are taken in the order they were typed.
            const QString user = value();
            a.selections.append({user, value()});
            a.admin = true;
        } else if (opt == "--expire-verify" || opt == "--refuse-signon" ||
                   opt == "--allow-signon") {
            a.flags.append({opt, value()});
            a.admin = true;
        } else if (opt == "--known-account") {
            const QString account = value();
            a.accounts.append({account, value()});
            a.admin = true;
        } else {
            Fail(QStringLiteral("unknown option \"%1\" (see --help)").arg(opt));
        }
    }
    // Checked after the loop, so --help and --version, which exit inside it, work without a
    // database.
    if (a.db.isEmpty()) Fail("--db FILE is required (see --help)");
    return a;
}

// A connected socket pair that carries a signal into the event loop: OnSignal writes to the first
// end and the notifier watches the second.
int g_signalFds[2] = {-1, -1};

// Runs in signal context, where Qt calls are not allowed, so it does no more than write one byte;
// write() is async-signal-safe. The quitting itself happens in the notifier's slot.
void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFds[0], &c, 1);
}

// SIGTERM and SIGINT end the event loop, so the database is closed in order.
void QuitOnSignals(QCoreApplication& app) {
    // Without the pair no handler is installed, and the signals keep their default action of
    // ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        // The byte is taken out so that the notifier, which fires as long as data is waiting,
        // doesn't fire again for the same signal.
        char c;
        [[maybe_unused]] const auto n = ::read(g_signalFds[1], &c, 1);
        app.quit();
    });
    // Installed last, when the pair and the notifier are ready. A signal that comes before
    // app.exec() isn't lost: its byte waits in the socket until the loop runs.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
}

// As many open files as the system lets this process have, for the connections.
void RaiseFileLimit() {
    rlimit limit{};
    // Raises the soft limit to the hard one, which needs no privilege. If either call fails, the
    // server goes on with the limit it has.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The text is tried as a duz first and as an access code second, so a text that is both means the
// user with that duz. An unknown user ends the program.
QString ResolveUser(sim::Store& store, const QString& user) {
    if (sim::users::Exists(store, user)) return user;
    const QString duz = sim::users::FindByAccess(store, user);
    if (duz.isEmpty()) Fail(QStringLiteral("no user \"%1\"").arg(user));
    return duz;
}

// Carries out the administration options in a fixed order, whatever their order on the command
// line: settings, demo site, synthetic data, changes to users, then the printed lists. So
// --list-users already shows what the same run changed.
void RunAdmin(sim::Store& store, const Args& a) {
    // Checked before anything is written, so a refused --init-demo leaves the settings as they
    // were too.
    if (a.initDemo && store.Scalar("SELECT COUNT(*) FROM users").toInt() > 0)
        Fail(a.db + " already holds a site; remove it to create the demo again");
    // Settings first, so that the demo site is made with them (signon.hash-cost).
    store.Transaction([&] {
        // Only the first "=" separates: "a=b=c" sets the key "a" to "b=c".
        for (const QString& kv : a.sets)
            sim::settings::Set(store, kv.section('=', 0, 0), kv.section('=', 1));
    });
    if (a.initDemo) store.Transaction([&] { sim::CreateDemoSite(store); });
    if (a.scale > 0) sim::AddScalePatients(store, a.scale, a.scaleHistory);
    if (a.scaleUsers > 0) sim::AddScaleUsers(store, a.scaleUsers);
    // Comes after the demo site and the synthetic users are made, so these options can name users
    // created in the same run.
    store.Transaction([&] {
        for (const auto& [user, dfn] : a.selections)
            sim::users::SetSelectedPatient(store, ResolveUser(store, user), dfn);
        // Applied in the order typed, so of --refuse-signon and --allow-signon for the same user
        // the later one holds.
        for (const auto& [flag, user] : a.flags) {
            const QString duz = ResolveUser(store, user);
            if (flag == "--expire-verify")
                store.Exec("UPDATE users SET verify_expired = 1 WHERE duz = ?", {duz});
            else
                store.Exec("UPDATE users SET signon_refused = ? WHERE duz = ?",
                           {flag == "--refuse-signon" ? 1 : 0, duz});
        }
        // Stores the duz even when the user was given by access code, so no access code ends up in
        // the settings.
        for (const auto& [account, user] : a.accounts)
            sim::settings::Set(store, "signon.account." + account, ResolveUser(store, user));
    });
    // Each list has a stream of its own that is flushed at the end of its block, so the output of
    // several lists in one run doesn't mix.
    if (a.listUsers) {
        QTextStream out(stdout);
        QSqlQuery q = store.Exec(
            "SELECT u.duz, u.name, u.title, u.selected_patient, u.verify_expired, "
            "u.signon_refused, (SELECT group_concat(key, ',') FROM user_keys k WHERE "
            "k.duz = u.duz), "
            "(SELECT COUNT(*) FROM user_divisions d WHERE d.duz = u.duz), u.failed_signons "
            "FROM users u "
            "ORDER BY u.name");
        // Columns are read by position, so a change to the SELECT list must be followed here: 3 is
        // the patient, 6 the keys, 7 the number of divisions and 8 the failed sign-ons.
        while (q.next()) {
            QStringList flags;
            // The flags are joined with commas: a user with three failed sign-ons who is also
            // refused shows "3-failed-signons,refused". Divisions are mentioned only when there
            // are two or more.
            if (q.value(8).toInt()) flags << q.value(8).toString() + "-failed-signons";
            if (q.value(4).toInt()) flags << "verify-expired";
            if (q.value(5).toInt()) flags << "refused";
            if (q.value(7).toInt() > 1) flags << q.value(7).toString() + "-divisions";
            out << q.value(0).toString() << '\t' << q.value(1).toString() << '\t'
                << q.value(2).toString() << "\tpatient " << q.value(3).toString() << "\tkeys "
                << q.value(6).toString() << '\t' << flags.join(',') << '\n';
        }
    }
    if (a.journal) {
        QTextStream out(stdout);
        sim::journal::Print(store, out);
    }
    if (!a.notesOf.isEmpty()) {
        QTextStream out(stdout);
        sim::PrintNotes(store, a.notesOf, out);
    }
    if (!a.ordersOf.isEmpty()) {
        QTextStream out(stdout);
        sim::PrintOrders(store, a.ordersOf, out);
    }
}

} // namespace

// Opens the store, runs the administration options and then, unless those were all that was asked
// for, serves until a signal ends the event loop. The store, the faults and the server are locals
// in that order, so they are destroyed in reverse and the server goes before what it refers to.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Args args = ParseArgs(app.arguments());

    sim::RegisterCoreProcedures();
    sim::RegisterApplicationProcedures();

    try {
        sim::Store store(args.db);
        if (args.admin) RunAdmin(store, args);
        // Status 0 for a run of administration options alone; nothing below, from the fault rules
        // to the listener, is set up for it.
        if (args.admin && !args.serving) return 0;

        sim::Faults faults;
        for (const QString& rule : args.faultRules) {
            QString error;
            if (!faults.Add(rule, &error)) Fail(error);
        }
        if (!args.faultsFile.isEmpty()) faults.SetControlFile(args.faultsFile);

        sim::Server::Options options;
        options.listen = QHostAddress(args.listen);
        // QHostAddress parses numeric addresses only and looks up no names, so "localhost" is
        // refused here.
        if (options.listen.isNull())
            Fail(QStringLiteral("--listen needs an IP address, not \"%1\"").arg(args.listen));
        options.port = static_cast<quint16>(args.port);
        options.requestTimeoutMs = args.requestTimeoutMs;
        options.signonTimeoutMs = args.signonTimeoutMs;
        options.maxConnections = args.maxConnections;
        options.maxPerAddress = args.maxPerAddress;
        RaiseFileLimit();
        // This and the next call come after RunAdmin, so the administration steps run without
        // them.
        store.CheckpointInBackground();
        store.DeferSyncs(); // the server syncs each storing call before answering it
        sim::Server server(store, faults, options);
        QString error;
        if (!server.Start(&error))
            Fail(QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(args.listen)
                     .arg(args.port)
                     .arg(error));
        // Written only after Start has succeeded, so with --port 0 it holds the port really taken.
        // QSaveFile puts the file in place on commit, so a script waiting for it never reads half
        // a number.
        if (!args.portFile.isEmpty()) {
            QSaveFile f(args.portFile);
            if (!f.open(QIODevice::WriteOnly)) Fail("cannot write " + args.portFile);
            f.write(QByteArray::number(server.Port()) + '\n');
            if (!f.commit()) Fail("cannot write " + args.portFile);
        }
        std::fprintf(stderr, "norvane-sim: listening on %s:%u (database %s)\n",
                     qPrintable(args.listen), server.Port(), qPrintable(args.db));
        QuitOnSignals(app);
        // Blocks until the notifier's slot calls quit(). Returning from here, rather than exiting,
        // lets the destructors of the server and the store run.
        const int rc = app.exec();
        std::fprintf(stderr, "norvane-sim: stopped\n");
        return rc;
    } catch (const sim::StoreError& e) {
        // Store errors from opening, administration or serving setup end up here, as one line on
        // stderr and status 2.
        Fail(QString::fromLocal8Bit(e.what()));
    }
}
