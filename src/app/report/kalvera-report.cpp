// Renders a letter template with parameters to a PDF file or a preview, without the clinic
// program: for the site that writes or checks its templates.
//
//   kalvera-report TEMPLATE (OUTPUT.pdf | --preview) [PARAMS.json] [NAME=VALUE ...]
//
// PARAMS.json is an object of names to texts; NAME=VALUE arguments are set after it. Faults are
// written to standard error and the exit status is 1.

#include "reportproject.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

int Usage(const QString& why) {
    QTextStream(stderr) << why << "\n"
                        << "usage: kalvera-report TEMPLATE (OUTPUT.pdf | --preview) [PARAMS.json] "
                           "[NAME=VALUE ...]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kalvera-report"));
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() < 2) return Usage(QStringLiteral("A template and an output are needed."));

    ReportParams params;
    for (const QString& arg : args.mid(2)) {
        if (arg.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) && !arg.contains('=')) {
            QFile file(arg);
            if (!file.open(QIODevice::ReadOnly))
                return Usage(
                    QStringLiteral("\"%1\" could not be read: %2").arg(arg, file.errorString()));
            QJsonParseError error;
            const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
            if (!json.isObject())
                return Usage(QStringLiteral("\"%1\" is not a JSON object of names and texts: %2")
                                 .arg(arg, error.errorString()));
            const QJsonObject object = json.object();
            for (auto it = object.begin(); it != object.end(); ++it) {
                if (!it.value().isString())
                    return Usage(QStringLiteral("\"%1\": the value of \"%2\" is not a text")
                                     .arg(arg, it.key()));
                params.insert(it.key(), it.value().toString());
            }
        } else if (const qsizetype eq = arg.indexOf('='); eq > 0) {
            params.insert(arg.left(eq), arg.mid(eq + 1));
        } else {
            return Usage(QStringLiteral("\"%1\" is neither a .json file nor NAME=VALUE.").arg(arg));
        }
    }

    OutputTarget target;
    if (args[1] == QLatin1String("--preview")) {
        target.destination = ReportDestination::Preview;
    } else {
        target = OutputTarget::Pdf(args[1]);
    }
    const ReportOutcome outcome = RunReport(args[0], params, target);
    if (!outcome.output) return 1;
    if (!outcome.file.isEmpty())
        QTextStream(stdout) << outcome.file << ": " << outcome.pages << " page(s)\n";
    return 0;
}
