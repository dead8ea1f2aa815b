/*
 * Turns the words of the command line into a remote procedure call. ParseCallCommand sorts them
 * into switches, context, procedure and raw parameter words, and reports a bad line in its error
 * field. ResolveSecretParams then swaps env: and ask: words for their values, and ApplyCallParam
 * sets one parameter from each word. The order matters: ApplyCallParam knows no env: or ask: and
 * would take such a word as plain text. These two report failure by throwing Exception.
 */
#include "callargs.h"

#include "exceptions.h"

#include <QFile>

namespace {

// The name may be in either case, so s=host counts. The = is required: section() returns the whole
// word when there is none, and a procedure named S would otherwise be taken for a switch.
bool IsSessionSwitch(const QString& argument) {
    const QString name = argument.section(QLatin1Char('='), 0, 0).toUpper();
    return argument.contains(QLatin1Char('=')) &&
           (name == QLatin1String("S") || name == QLatin1String("SERVER") ||
            name == QLatin1String("P") || name == QLatin1String("PORT"));
}

void AddEntry(TMult& mult, const QString& entry, const QString& where) {
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    // Refuses both a missing = (-1) and an empty subscript (0). Only the first = divides: A=b=c
    // sets A to b=c, and A= sets an empty value.
    if (eq <= 0) throw Exception("List entry \"" + entry + "\"" + where + " is not SUB=VALUE.");
    mult.Set(entry.left(eq), entry.mid(eq + 1));
}

} // namespace

// Reads options from the left and stops at the first word that is none; that word is the procedure
// and the rest are its parameters, untouched, so a --help after the procedure is a parameter. The
// first help, version or error found ends the parse with the other fields only partly filled.
TCallCommand ParseCallCommand(const QStringList& arguments) {
    TCallCommand command;
    int i = 0;
    for (; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            command.help = true;
            return command;
        }
        if (argument == QLatin1String("--version")) {
            command.version = true;
            return command;
        }
        if (argument == QLatin1String("--context")) {
            if (i + 1 >= arguments.size()) {
                command.error = QStringLiteral("--context needs a name (\"\" for none).");
                return command;
            }
            // Takes the next word whatever it looks like; the increment keeps the loop from
            // reading it again as an option.
            command.context = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--context="))) {
            command.context = argument.mid(10);
        } else if (argument == QLatin1String("--")) {
            // break skips the loop's own increment, so -- is stepped over here. The word after it
            // becomes the procedure even if it reads like an option or switch.
            ++i;
            break;
        } else if (argument.startsWith(QLatin1String("--"))) {
            command.error = "Unknown option " + argument + ".";
            return command;
        } else if (IsSessionSwitch(argument)) {
            command.switches << argument;
        } else {
            break;
        }
    }
    if (i >= arguments.size()) {
        command.error = QStringLiteral("No remote procedure named.");
        return command;
    }
    command.procedure = arguments[i];
    command.params = arguments.mid(i + 1);
    return command;
}

// Prefixes are matched in lower case, and just one is removed: lit:ref:x is the literal ref:x.
void ApplyCallParam(TParams& params, int index, const QString& word) {
    TParamRecord& param = params.Param(index);
    if (word.startsWith(QLatin1String("lit:"))) {
        param.Kind = literal;
        param.Value = word.mid(4);
    } else if (word.startsWith(QLatin1String("ref:"))) {
        param.Kind = reference;
        param.Value = word.mid(4);
    } else if (word.startsWith(QLatin1String("list:"))) {
        param.Kind = list;
        const QString body = word.mid(5);
        // split() turns an empty text into one empty entry, which AddEntry refuses, so a bare
        // list: is kept as a list to which nothing is added. An empty entry between commas, as in
        // A=1,,B=2, does throw.
        if (!body.isEmpty())
            for (const QString& entry : body.split(QLatin1Char(',')))
                AddEntry(param.Mult, entry, QString());
    } else if (word.startsWith(QLatin1String("list@"))) {
        param.Kind = list;
        const QString path = word.mid(5);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception("Cannot read the list file " + path + ".");
        // Lines end at LF, with or without CR; a CR elsewhere is part of the text (the
        // device's text mode would drop some of those and keep others).
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            while (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // trimmed() serves the test alone; spaces around subscript and value are kept. The
            // empty item after a final LF is skipped here too, and skipped lines still count in
            // the line number of a message.
            if (line.trimmed().isEmpty()) continue;
            AddEntry(param.Mult, line, " (" + path + " line " + QString::number(i + 1) + ")");
        }
    } else {
        param.Kind = literal;
        param.Value = word;
    }
}

void ResolveSecretParams(QStringList& words, const TCallSecrets& secrets) {
    for (int i = 0; i < words.size(); ++i) {
        QString& word = words[i];
        const QString where = QStringLiteral(" (parameter %1)").arg(i + 1);
        if (word.startsWith(QLatin1String("env:"))) {
            const QString name = word.mid(4);
            // A missing Env function or an empty name counts as not set. An empty value is still a
            // value and gives an empty literal.
            const std::optional<QString> value =
                name.isEmpty() || !secrets.Env ? std::nullopt : secrets.Env(name);
            if (!value)
                throw Exception("The environment variable \"" + name + "\"" + where +
                                " is not set.");
            // With lit: in front, a value that itself begins with ref: or list@ is still taken as
            // text by ApplyCallParam.
            word = "lit:" + *value;
        } else if (word.startsWith(QLatin1String("ask:"))) {
            // ask: alone as the third word asks for "Parameter 3".
            const QString label =
                word.size() > 4 ? word.mid(4) : QStringLiteral("Parameter %1").arg(i + 1);
            const std::optional<QString> value = secrets.Ask ? secrets.Ask(label) : std::nullopt;
            if (!value)
                throw Exception("No terminal to ask for \"" + label + "\"" + where +
                                "; use env:NAME instead.");
            word = "lit:" + *value;
        }
    }
}

// Repeats what other code decides: the prefixes above, the default context in TCallCommand and the
// exit codes of main. A change there has to be made here as well.
QString CallUsage() {
    return QStringLiteral(
        "Usage: kalvera-call [S=host] [P=port] [--context NAME] PROCEDURE [PARAM ...]\n"
        "\n"
        "Signs on to a Norvane server, selects the application context and runs one remote\n"
        "procedure. The result lines are printed to standard output as UTF-8, one per line.\n"
        "\n"
        "Options (before PROCEDURE):\n"
        "  S=host, SERVER=host   server to connect to\n"
        "  P=port, PORT=port     listener port (a port that is not a number means 9200)\n"
        "                        Without both, the first known server of the settings is used.\n"
        "  --context NAME        application context (default \"QVZT ANTICOAGULATION CONTEXT\");\n"
        "                        --context \"\" selects none\n"
        "  --                    ends the options\n"
        "  --help                this text\n"
        "  --version             the version\n"
        "\n"
        "PARAM:\n"
        "  TEXT                  a literal parameter\n"
        "  lit:TEXT              a literal (for texts beginning with lit:, ref:, list, env:\n"
        "                        or ask:)\n"
        "  ref:TEXT              a reference parameter\n"
        "  list:SUB=VAL,SUB=VAL  a list parameter; each entry splits at its first \"=\";\n"
        "                        values cannot contain \",\" here (use list@FILE)\n"
        "  list@FILE             a list parameter read from FILE: one SUB=VAL per line,\n"
        "                        blank lines skipped, UTF-8\n"
        "  env:NAME              a literal from the environment variable NAME\n"
        "  ask:LABEL             a literal asked on the terminal without echo, after LABEL\n"
        "\n"
        "A command line can be read by every user of the machine (ps): give a secret such as\n"
        "an electronic signature code as env:NAME or ask:LABEL, never as TEXT. Likewise the\n"
        "tunnel switch SSHPW=password of kalvera puts the tunnel password where everyone can\n"
        "read it: leave it out and kalvera asks for the password without showing it.\n"
        "\n"
        "Sign-on codes are never taken from the command line:\n"
        "  KALVERA_ACCESS, KALVERA_VERIFY   access and verify codes; when unset they are asked\n"
        "                                   on the terminal without echo\n"
        "  KALVERA_NEW_VERIFY               new verify code, used only when the server says the\n"
        "                                   verify code has expired\n"
        "  KALVERA_DIVISION                 division code to sign on to (default: the server's\n"
        "                                   default division)\n"
        "\n"
        "Other environment:\n"
        "  KALVERA_SETTINGS_DIR             folder for the connection settings instead of the\n"
        "                                   system's and the user's (system/ and user/ in it)\n"
        "\n"
        "Exit status: 0 success; 1 the connection, sign-on, context or call failed (the reason\n"
        "is printed to standard error); 2 the command line is wrong.\n");
}
